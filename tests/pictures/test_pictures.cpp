#include "Universe.h"
#include "UniversePicture.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QTest>
#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <random>

using Cells = QList<QPoint>;
Q_DECLARE_METATYPE(Cells)

namespace {

struct Fixture {
    universe::Universe u;

    Fixture(const Cells &cells, universe::Mode mode)
    {
        u.InitUniverse();
        u.SetBorderMode(mode);
        for (const QPoint &p : cells)
            u.CopiaEspanso(true, p.x(), p.y());
    }
};

const QRgb Blue = qRgb(0, 0, 255), Red = qRgb(255, 0, 0);

// The first pixel that is not what the engine's cell shows, as text; empty
// when every pixel is. pixel(px, py) reads the decoded picture.
template <typename Pixel>
QString firstWrongPixel(const universe::Universe &u, QRgb background, Pixel pixel)
{
    for (int py = 0; py < picture::Size; ++py)
        for (int px = 0; px < picture::Size; ++px) {
            const int x = px / 3, y = py / 3;
            const QRgb expected = u.Orlo() == universe::Mode::Open && universe::onFrame(x, y) ? Red
                                  : u.Grid(x, y)                                              ? Blue
                                                                                              : background;
            const QRgb got = pixel(px, py) | 0xff000000;
            if (got != expected)
                return QStringLiteral("pixel %1,%2 of cell %3,%4 is %5, not %6")
                    .arg(px).arg(py).arg(x).arg(y).arg(got, 8, 16).arg(expected, 8, 16);
        }
    return {};
}

struct GifCloser {
    void operator()(GifFileType *gif) const { DGifCloseFile(gif, nullptr); }
};

// The GIF decoded whole by giflib.
std::unique_ptr<GifFileType, GifCloser> decodeGif(const std::string &bytes)
{
    struct Source {
        const std::string &bytes;
        std::size_t at = 0;
    } source{bytes};
    const auto read = [](GifFileType *gif, GifByteType *into, int size) {
        auto *s = static_cast<Source *>(gif->UserData);
        const std::size_t n = std::min(std::size_t(size), s->bytes.size() - s->at);
        std::memcpy(into, s->bytes.data() + s->at, n);
        s->at += n;
        return int(n);
    };
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, read, &error));
    if (gif && DGifSlurp(gif.get()) != GIF_OK)
        gif.reset();
    return gif;
}

Cells soup()
{
    std::mt19937 random(42);
    std::bernoulli_distribution live(0.3);
    Cells cells;
    for (int x = 0; x <= 180; ++x)
        for (int y = 0; y <= 180; ++y)
            if (live(random))
                cells.append(QPoint(x, y));
    return cells;
}

}  // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void png_data();
    void png();
    void gif_data() { png_data(); }
    void gif();
};

void TestPictures::png_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<universe::Mode>("mode");
    QTest::addColumn<QColor>("background");
    const Cells glider{{90, 89}, {91, 90}, {89, 91}, {90, 91}, {91, 91}};
    const Cells corners{{0, 0}, {180, 0}, {0, 180}, {180, 180}, {1, 1}, {179, 179}};
    QTest::newRow("empty") << Cells{} << universe::Mode::Cyclic << QColor(239, 239, 239);
    QTest::newRow("glider") << glider << universe::Mode::Cyclic << QColor(239, 239, 239);
    QTest::newRow("glider open") << glider << universe::Mode::Open << QColor(239, 239, 239);
    QTest::newRow("corners") << corners << universe::Mode::Cyclic << QColor(255, 255, 224);
    QTest::newRow("corners open") << corners << universe::Mode::Open << QColor(255, 255, 224);
    QTest::newRow("soup") << soup() << universe::Mode::Cyclic << QColor(239, 239, 239);
    QTest::newRow("soup open") << soup() << universe::Mode::Open << QColor(200, 220, 240);
}

void TestPictures::png()
{
    QFETCH(Cells, cells);
    QFETCH(universe::Mode, mode);
    QFETCH(QColor, background);
    const Fixture f(cells, mode);

    const std::string file =
        picture::pngFile(picture::universePicture(f.u.state().cells, mode, {background, f.u.Color()}));
    QImage decoded;
    QVERIFY(decoded.loadFromData(reinterpret_cast<const uchar *>(file.data()), int(file.size()), "PNG"));
    QCOMPARE(decoded.size(), QSize(543, 543));
    QCOMPARE(firstWrongPixel(f.u, background.rgb(), [&](int x, int y) { return decoded.pixel(x, y); }), QString());
}

// Every frame is the next generation, shown for 50 ms.
void TestPictures::gif()
{
    QFETCH(Cells, cells);
    QFETCH(universe::Mode, mode);
    QFETCH(QColor, background);
    Fixture f(cells, mode);
    const int generations = 6;

    picture::Animation animation({background, f.u.Color()});
    Fixture engine(cells, mode);
    animation.addFrame(engine.u.state().cells, mode);
    for (int g = 0; g < generations; ++g) {
        engine.u.NextGeneration();
        animation.addFrame(engine.u.state().cells, mode);
    }
    const auto gif = decodeGif(animation.finish());
    QVERIFY(gif);
    QCOMPARE(gif->SWidth, 543);
    QCOMPARE(gif->SHeight, 543);
    QCOMPARE(gif->ImageCount, generations + 1);
    for (int g = 0; g <= generations; ++g) {
        const SavedImage &frame = gif->SavedImages[g];
        QCOMPARE(frame.ImageDesc.Left, 0);
        QCOMPARE(frame.ImageDesc.Top, 0);
        QCOMPARE(frame.ImageDesc.Width, 543);
        QCOMPARE(frame.ImageDesc.Height, 543);
        GraphicsControlBlock control;
        QCOMPARE(DGifSavedExtensionToGCB(gif.get(), g, &control), GIF_OK);
        QCOMPARE(control.DelayTime, 5);  // hundredths of a second
        const ColorMapObject *map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        const QString wrong = firstWrongPixel(f.u, background.rgb(), [&](int x, int y) {
            const GifColorType c = map->Colors[frame.RasterBits[y * 543 + x]];
            return qRgb(c.Red, c.Green, c.Blue);
        });
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("generation %1: %2").arg(g).arg(wrong)));
        f.u.NextGeneration();
    }
}

QTEST_GUILESS_MAIN(TestPictures)
#include "test_pictures.moc"
