/*
 * Carries out --identify and --generations without a window. runWithoutWindow() builds a Universe,
 * has ReadPattern() fill it through the EditableUniverse interface, then either prints what the
 * pattern becomes or lets evolveAndWrite() run it and write the result. Errors travel as messages,
 * empty meaning success, until failed() prints them and turns them into exit code 1.
 */
#include "Headless.h"

#include "Identify.h"
#include "Legibility.h"
#include "PatternTransfer.h"
#include "EditableUniverse.h"
#include "FileName.h"
#include "UniversePicture.h"

#include <cstdio>
#include <optional>

namespace {

// The universe as the main window holds it, with nothing to draw and no
// undo to keep.
class Universe final : public universe::EditableUniverse, universe::MarkerSink {
public:
    // Runs before ReadPattern() sees the object, so the border mode is already chosen when cells
    // are loaded.
    explicit Universe(bool open)
    {
        universe_.InitUniverse();
        universe_.SetBorderMode(open ? 1 : 0);
    }

    universe::Universe &engine() { return universe_; }

    int Orlo() const override { return universe_.Orlo(); }
    universe::Rgb Color() const override { return universe_.Color(); }
    bool isLive(int x, int y) const override { return universe_.Grid(x, y); }
    bool markerShown(int x, int y) const override { return universe_.markerShown(x, y); }
    void CopiaEspanso(bool flag, int x, int y) override { universe_.CopiaEspanso(flag, x, y); }
    void willChange() override {}

private:
    void createMarker(int, int, int, universe::Rgb) override {}
    void setMarkerVisible(int, bool) override {}
    void setMarkerColor(int, universe::Rgb) override {}

    // The engine is given this object as its marker sink; the empty overrides above swallow what
    // it reports.
    universe::Universe universe_{*this};
};

// Returns the exit code, so that a caller can report and return in one statement.
int failed(const std::string &program, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.toLocal8Bit().constData());
    return 1;
}

// Reads the engine's colour at the moment of the call: before the first generation for a GIF,
// after the last for a PNG.
picture::Colours colours(const universe::Universe &u) { return {lightFace(), u.Color()}; }

// Runs the request's generations and writes the output: empty, or why not.
QString evolveAndWrite(Universe &universe, const commandline::Request &request)
{
    using commandline::Output;
    universe::Universe &u = universe.engine();
    std::optional<picture::Animation> animation;
    // The starting state is a frame of its own, so 3 generations give 4 frames. Other outputs keep
    // no frames and use only the final state.
    if (request.outputType == Output::Gif) {
        animation.emplace(colours(u));
        animation->addFrame(u.state().cells, u.Orlo());
    }
    for (std::int64_t g = 0; g < request.generations; ++g) {
        u.NextGeneration();
        if (animation)
            animation->addFrame(u.state().cells, u.Orlo());
    }

    const QString output = pathFromBytes(QByteArray::fromStdString(request.output));
    std::string bytes;
    // WritePattern() writes the file itself and its message is passed on; the other types only
    // fill bytes, which are written in one place below.
    switch (request.outputType) {
    case Output::Own:
        return WritePattern(universe, output);
    case Output::Rle:
        bytes = copyPatternAsRle(universe).toStdString();
        break;
    case Output::Plaintext:
        bytes = copyPatternAsPlaintext(universe).toStdString();
        break;
    case Output::Png:
        bytes = picture::pngFile(picture::universePicture(u.state().cells, u.Orlo(), colours(u)));
        break;
    case Output::Gif:
        bytes = animation->finish();
        break;
    case Output::None:
        break;
    }
    // Returns before writeFile(), so an output that could not be made does not replace a file with
    // an empty one.
    if (bytes.empty())
        return QStringLiteral("Cannot save \"%1\": the picture could not be made.").arg(output);
    return writeFile(output, bytes);
}

}  // namespace

// Expects a request that parse() has accepted: any action other than Identify is run as
// Generations, with its output type already set.
int runWithoutWindow(const commandline::Request &request, const std::string &program)
{
    Universe universe(request.open);
    const QString message = ReadPattern(universe, pathFromBytes(QByteArray::fromStdString(request.file)));
    if (!message.isEmpty())
        return failed(program, message);

    if (request.action == commandline::Request::Identify) {
        const universe::Universe &u = universe.engine();
        const std::optional<universe::Identity> identity = universe::identify(u.state().cells, u.Orlo());
        std::printf("%s\n", universe::describe(*identity).c_str());
        // Output is buffered, so a full disk or closed pipe may show only at the flush; it then
        // counts as a failure.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    const QString why = evolveAndWrite(universe, request);
    return why.isEmpty() ? 0 : failed(program, why);
}
