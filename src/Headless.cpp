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

// The universe as the main window holds it, with nothing to draw: the
// undo step a loaded pattern records is never used.
struct HeadlessUniverse {
    universe::Universe engine;
    universe::History history;
    universe::UndoableUniverse edits{engine, history};

    explicit HeadlessUniverse(bool open)
    {
        engine.InitUniverse();
        engine.SetBorderMode(open ? 1 : 0);
    }
};

int failed(const std::string &program, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.toLocal8Bit().constData());
    return 1;
}

picture::Colours colours(const universe::Universe &u) { return {lightFace(), u.Color()}; }

// Runs the request's generations and writes the output: empty, or why not.
QString evolveAndWrite(HeadlessUniverse &universe, const commandline::Request &request)
{
    using commandline::Output;
    universe::Universe &u = universe.engine;
    std::optional<picture::Animation> animation;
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
    switch (request.outputType) {
    case Output::Own:
        return WritePattern(universe.edits, output);
    case Output::Rle:
        bytes = copyPatternAsRle(universe.edits).toStdString();
        break;
    case Output::Plaintext:
        bytes = copyPatternAsPlaintext(universe.edits).toStdString();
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
    if (bytes.empty())
        return QStringLiteral("Cannot save \"%1\": the picture could not be made.").arg(output);
    return writeFile(output, bytes);
}

}  // namespace

int runWithoutWindow(const commandline::Request &request, const std::string &program)
{
    HeadlessUniverse universe(request.open);
    const QString message = ReadPattern(universe.edits, pathFromBytes(QByteArray::fromStdString(request.file)));
    if (!message.isEmpty())
        return failed(program, message);

    if (request.action == commandline::Request::Identify) {
        const universe::Universe &u = universe.engine;
        const std::optional<universe::Identity> identity = universe::identify(u.state().cells, u.Orlo());
        std::printf("%s\n", universe::describe(*identity).c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    const QString why = evolveAndWrite(universe, request);
    return why.isEmpty() ? 0 : failed(program, why);
}
