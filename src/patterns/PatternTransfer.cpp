#include "PatternTransfer.h"

#include "PatternFormat.h"
#include "UniverseLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace {

enum { ChunkSize = 64 * 1024 };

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

}  // namespace

QString ReadPattern(UniverseLink &universe, const QString &path)
{
    const int bound = universe.universeBound();
    if (!usableBound(bound))
        return cannotLoad(path, QStringLiteral("the universe bound %1 is not usable").arg(bound));

    // The whole file is read and checked before the universe is touched, so a
    // refused file loses nothing.
    const QFileInfo info(path);
    if (info.isDir())
        return cannotLoad(path, QStringLiteral("it is a folder, not a file"));
    if (!info.exists())
        return cannotLoad(path, QStringLiteral("the file does not exist"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannotLoad(path, file.errorString());

    pattern::Reader reader(bound);
    std::array<char, ChunkSize> chunk;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return cannotLoad(path, QStringLiteral("reading failed (%1)").arg(file.errorString()));
        if (n == 0)
            break;
        if (!reader.feed(chunk.data(), std::size_t(n)))
            break;
    }
    file.close();
    if (!reader.finish())
        return cannotLoad(path, QString::fromStdString(reader.error()));

    // CopiaEspanso keeps the frame of the open universe as it is, both when
    // clearing and for frame records of the file.
    for (int x = 0; x <= bound; ++x)
        for (int y = 0; y <= bound; ++y)
            universe.CopiaEspanso(false, x, y);
    for (const pattern::Cell &cell : reader.cells())
        universe.CopiaEspanso(true, cell.x, cell.y);
    return {};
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

    if (QFileInfo(path).isDir())
        return cannotSave(path, QStringLiteral("a folder has that name"));
    // Written beside the target and renamed over it at the end, so a failed
    // save leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotSave(path, file.errorString());
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        const QString why = file.errorString();
        file.cancelWriting();
        return cannotSave(path, why);
    }
    if (!file.commit())
        return cannotSave(path, file.errorString());
    return {};
}
