#include "PatternTransfer.h"

#include "PatternFile.h"
#include "PatternFormat.h"
#include "UniverseLink.h"

#include <QDir>

namespace {

QString shownName(const QString &path) { return QDir::toNativeSeparators(path); }

QString cannotLoad(const QString &path, const QString &why)
{
    return QStringLiteral("Cannot load \"%1\": %2.").arg(shownName(path), why);
}

QString cannotSave(const QString &path, const QString &why)
{
    return QStringLiteral("Cannot save \"%1\": %2.").arg(shownName(path), why);
}

bool usableBound(int bound) { return bound >= 0 && bound <= pattern::MaxBound; }


// CopiaEspanso keeps the frame of the open universe as it is, both when
// clearing and for frame cells of the pattern.
void replaceUniverse(UniverseLink &universe, int bound, const pattern::Reader &reader)
{
    universe.universeWillChange();
    for (int x = 0; x <= bound; ++x)
        for (int y = 0; y <= bound; ++y)
            universe.CopiaEspanso(false, x, y);
    for (const pattern::Cell &cell : reader.cells())
        universe.CopiaEspanso(true, cell.x, cell.y);
}

// Reads a pasted text whole; the message to show when it is refused.
QString readText(int bound, const QByteArray &text, pattern::Reader &reader)
{
    const auto refused = [](const QString &why) {
        return QStringLiteral("Cannot load the clipboard: %1.").arg(why);
    };
    if (!usableBound(bound))
        return refused(QStringLiteral("the universe bound %1 is not usable").arg(bound));
    reader.feed(text.constData(), std::size_t(text.size()));
    if (!reader.finish())
        return refused(QString::fromStdString(reader.error()));
    return {};
}

}  // namespace

QString ReadPattern(UniverseLink &universe, const QString &path, ReadProgress *progress, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    const int bound = universe.universeBound();
    if (!usableBound(bound))
        return cannotLoad(path, QStringLiteral("the universe bound %1 is not usable").arg(bound));

    // The whole file is read and checked before the universe is touched, so a
    // refused or cancelled file loses nothing.
    pattern::Reader reader(bound);
    const ReadOutcome outcome = readPatternFile(path, reader, progress);
    switch (outcome.status) {
    case ReadOutcome::Refused:
        return cannotLoad(path, outcome.reason);
    case ReadOutcome::Cancelled:
        if (cancelled)
            *cancelled = true;
        return {};
    case ReadOutcome::Read:
        break;
    }
    replaceUniverse(universe, bound, reader);
    return {};
}

QString ReadPatternText(UniverseLink &universe, const QByteArray &text)
{
    const int bound = universe.universeBound();
    pattern::Reader reader(usableBound(bound) ? bound : 0);
    const QString refusal = readText(bound, text, reader);
    if (!refusal.isEmpty())
        return refusal;
    replaceUniverse(universe, bound, reader);
    return {};
}

QString ReadPatternTextCells(const UniverseLink &universe, const QByteArray &text, std::vector<pattern::Cell> &cells)
{
    const int bound = universe.universeBound();
    pattern::Reader reader(usableBound(bound) ? bound : 0);
    const QString refusal = readText(bound, text, reader);
    cells = refusal.isEmpty() ? reader.cells() : std::vector<pattern::Cell>();
    return refusal;
}

QByteArray CopyPatternAsRle(const UniverseLink &universe)
{
    const int bound = universe.universeBound();
    if (!usableBound(bound))
        return {};
    const int orlo = universe.Orlo();
    const std::string text = pattern::formatRle(orlo, bound - orlo, bound / 2, [&](int x, int y) {
        return universe.markerVisible(x * (bound + 1) + y + 1);
    });
    return QByteArray::fromStdString(text);
}

QString WritePattern(const UniverseLink &universe, const QString &path)
{
    const int bound = universe.universeBound();
    if (!usableBound(bound))
        return cannotSave(path, QStringLiteral("the universe bound %1 is not usable").arg(bound));

    // The processed square, read from the markers: the red frame of the open
    // universe stays out of the file.
    const int orlo = universe.Orlo();
    const std::string bytes = pattern::formatPattern(orlo, bound - orlo, [&](int x, int y) {
        return universe.markerVisible(x * (bound + 1) + y + 1);
    });

    const QString why = savePatternFile(path, bytes);
    return why.isEmpty() ? QString() : cannotSave(path, why);
}
