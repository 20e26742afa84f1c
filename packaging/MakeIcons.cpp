// Writes the program's icon as the PNG files a desktop looks for, one per size,
// all drawn by drawAppIcon(): the window icon and the installed icons share one design.
//   ondrel_icons OUTDIR   ->   OUTDIR/<size>x<size>/ondrel.png

#include "AppIcon.h"

#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2").arg(out).arg(size);
        const QString path = dir + QStringLiteral("/ondrel.png");
        if (!QDir().mkpath(dir) || !drawAppIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
