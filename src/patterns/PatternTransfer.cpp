#include "PatternTransfer.h"

#include "EditableUniverse.h"
#include "FileName.h"
#include "PatternFile.h"
#include "PatternFormat.h"

#include <QDir>

namespace {

static_assert(int(universe::Last) <= int(pattern::MaxBound), "the reader stages the whole universe");


// A name too long to read in a message keeps its start and its end, where
// the folder and the file are.
QString shownName(const QString &path)
{
    enum { Longest = 100, KeptEachSide = 48 };
    const QString name = readablePath(path);
    if (name.size() <= Longest)
        return name;
    return name.left(KeptEachSide) + QChar(0x2026) + name.right(KeptEachSide);
}

QString cannotLoad(const QString &path, const QString &why)
{
    return QStringLiteral("Cannot load \"%1\": %2.").arg(shownName(path), why);
}

QString cannotSave(const QString &path, const QString &why)
{
    return QStringLiteral("Cannot save \"%1\": %2.").arg(shownName(path), why);
}

// CopiaEspanso keeps the frame of the open universe as it is, both when
// clearing and for frame cells of the pattern.
void replaceUniverse(universe::EditableUniverse &universe, const std::vector<pattern::Cell> &cells)
{
    universe.willChange();
    for (int x = 0; x <= universe::Last; ++x)
        for (int y = 0; y <= universe::Last; ++y)
            universe.CopiaEspanso(false, x, y);
    for (const pattern::Cell &cell : cells)
        universe.CopiaEspanso(true, cell.x, cell.y);
}

// The processed square: the frame of the open universe stays out.
int firstCell(const universe::EditableUniverse &universe) { return universe.Orlo(); }
int lastCell(const universe::EditableUniverse &universe) { return universe::Last - universe.Orlo(); }

// Reads a pasted text whole; the message to show when it is refused.
QString readText(const QByteArray &text, pattern::Reader &reader)
{
    reader.feed(text.constData(), std::size_t(text.size()));
    if (!reader.finish())
        return QStringLiteral("Cannot load the clipboard: %1.").arg(QString::fromStdString(reader.error()));
    return {};
}

}  // namespace

PatternRead readPatternCells(const QString &path, Progress *progress)
{
    PatternRead read;
    pattern::Reader reader(universe::Last);
    const ReadOutcome outcome = readPatternFile(path, reader, progress);
    switch (outcome.status) {
    case ReadOutcome::Refused:
        read.message = cannotLoad(path, outcome.reason);
        break;
    case ReadOutcome::Cancelled:
        read.cancelled = true;
        break;
    case ReadOutcome::Read:
        read.cells = reader.cells();
        break;
    }
    return read;
}

QString putPattern(universe::EditableUniverse &universe, const PatternRead &read)
{
    if (read.message.isEmpty() && !read.cancelled)
        replaceUniverse(universe, read.cells);
    return read.message;
}

QString ReadPattern(universe::EditableUniverse &universe, const QString &path, Progress *progress,
                    bool *cancelled)
{
    // The whole file is read and checked before the universe is touched, so a
    // refused or cancelled file loses nothing.
    const PatternRead read = readPatternCells(path, progress);
    if (cancelled)
        *cancelled = read.cancelled;
    return putPattern(universe, read);
}

QString readPatternText(universe::EditableUniverse &universe, const QByteArray &text)
{
    pattern::Reader reader(universe::Last, pattern::Source::Clipboard);
    const QString refusal = readText(text, reader);
    if (!refusal.isEmpty())
        return refusal;
    replaceUniverse(universe, reader.cells());
    return {};
}

QString readPatternTextCells(const QByteArray &text, std::vector<pattern::Cell> &cells)
{
    pattern::Reader reader(universe::Last, pattern::Source::Clipboard);
    const QString refusal = readText(text, reader);
    cells = refusal.isEmpty() ? reader.cells() : std::vector<pattern::Cell>();
    return refusal;
}

// The live cells of the processed square in a text format of other
// programs: format(first, last, centre, live).
template <typename Format>
QByteArray copyPattern(const universe::EditableUniverse &universe, Format format)
{
    const std::string text = format(firstCell(universe), lastCell(universe), universe::Last / 2,
                                    [&](int x, int y) { return universe.isLive(x, y); });
    return QByteArray::fromStdString(text);
}

QByteArray copyPatternAsRle(const universe::EditableUniverse &universe)
{
    return copyPattern(universe, [](int first, int last, int centre, const auto &live) {
        return pattern::formatRle(first, last, centre, live);
    });
}

QByteArray copyPatternAsPlaintext(const universe::EditableUniverse &universe)
{
    return copyPattern(universe, pattern::formatPlaintext);
}

QString writeFile(const QString &path, const std::string &bytes)
{
    QString note;
    const QString why = savePatternFile(path, bytes, 0666, &note);
    if (!why.isEmpty())
        return cannotSave(path, why);
    return note.isEmpty() ? QString() : QStringLiteral("\"%1\": %2.").arg(readablePath(fileNameOf(path)), note);
}

QString WritePattern(const universe::EditableUniverse &universe, const QString &path)
{
    const std::string bytes = pattern::formatPattern(firstCell(universe), lastCell(universe),
                                                     [&](int x, int y) { return universe.isLive(x, y); });
    return writeFile(path, bytes);
}
