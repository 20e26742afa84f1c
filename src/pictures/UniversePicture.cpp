#include "UniversePicture.h"

#include <QBuffer>
#include <QImageWriter>
#include <gif_lib.h>

#include <array>
#include <cstring>

namespace picture {

namespace {

// What a cell shows: the background, a live cell or the open frame; also the
// cell's entry in the GIF's colour table.
enum Shown : std::uint8_t { Background, Live, Frame, TableSize = 4 };

Shown shown(const universe::Bits &cells, universe::Mode mode, int x, int y)
{
    if (mode == universe::Mode::Open && universe::onFrame(x, y))
        return Frame;
    return cells.test(x, y) ? Live : Background;
}

std::array<QRgb, TableSize> colourTable(const Colours &colours)
{
    const auto toQRgb = [](universe::Rgb c) { return qRgb(c & 0xff, c >> 8 & 0xff, c >> 16 & 0xff); };
    return {colours.background.rgb(), toQRgb(colours.live), toQRgb(universe::FrameColor), qRgb(0, 0, 0)};
}

}  // namespace

QImage universePicture(const universe::Bits &cells, universe::Mode mode, const Colours &colours)
{
    const std::array<QRgb, TableSize> table = colourTable(colours);
    QImage image(Size, Size, QImage::Format_RGB32);
    for (int y = 0; y < universe::Side; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y * Pitch));
        for (int x = 0; x < universe::Side; ++x)
            std::fill_n(row + x * Pitch, int(Pitch), table[shown(cells, mode, x, y)]);
        for (int line = 1; line < Pitch; ++line)
            std::memcpy(image.scanLine(y * Pitch + line), row, std::size_t(image.bytesPerLine()));
    }
    return image;
}

std::string pngFile(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture))
        return {};
    return bytes.toStdString();
}

// giflib's encoder writing into a string.
class Animation::Encoder {
public:
    Encoder(const Colours &colours, int delayMilliseconds) : delay_((delayMilliseconds + 5) / 10)
    {
        int error = 0;
        gif_ = EGifOpen(&bytes_, &Encoder::write, &error);
        if (!gif_)
            return;
        EGifSetGifVersion(gif_, true);
        GifColorType entries[TableSize];
        const std::array<QRgb, TableSize> table = colourTable(colours);
        for (int i = 0; i < TableSize; ++i)
            entries[i] = {GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};
        ColorMapObject *map = GifMakeMapObject(TableSize, entries);
        ok_ = map && EGifPutScreenDesc(gif_, Size, Size, 8, Background, map) == GIF_OK;
        GifFreeMapObject(map);
        // Played in a loop, for ever.
        static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};
        ok_ = ok_ && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
              EGifPutExtensionBlock(gif_, sizeof application, application) == GIF_OK &&
              EGifPutExtensionBlock(gif_, sizeof loop, loop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
    }

    ~Encoder()
    {
        if (gif_)
            EGifCloseFile(gif_, nullptr);
    }

    void addFrame(const universe::Bits &cells, universe::Mode mode)
    {
        if (!ok_)
            return;
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, delay_, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok_ = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, 0, 0, Size, Size, false, nullptr) == GIF_OK;
        GifPixelType line[Size];
        for (int y = 0; y < universe::Side && ok_; ++y) {
            for (int x = 0; x < universe::Side; ++x)
                std::fill_n(line + x * Pitch, int(Pitch), GifPixelType(shown(cells, mode, x, y)));
            for (int i = 0; i < Pitch && ok_; ++i)
                ok_ = EGifPutLine(gif_, line, Size) == GIF_OK;
        }
    }

    std::string finish()
    {
        const bool closed = gif_ && EGifCloseFile(gif_, nullptr) == GIF_OK;
        gif_ = nullptr;
        return ok_ && closed ? std::move(bytes_) : std::string();
    }

private:
    static int write(GifFileType *gif, const GifByteType *data, int size)
    {
        static_cast<std::string *>(gif->UserData)->append(reinterpret_cast<const char *>(data), std::size_t(size));
        return size;
    }

    std::string bytes_;
    GifFileType *gif_ = nullptr;
    int delay_;
    bool ok_ = false;
};

Animation::Animation(const Colours &colours, int delayMilliseconds)
    : encoder_(std::make_unique<Encoder>(colours, delayMilliseconds))
{
}

Animation::~Animation() = default;

void Animation::addFrame(const universe::Bits &cells, universe::Mode mode) { encoder_->addFrame(cells, mode); }

std::string Animation::finish() { return encoder_->finish(); }

}  // namespace picture
