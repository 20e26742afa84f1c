#include "PatternTransfer.h"

#include "windows/main/Ondrel.h"

QString ReadPattern(Ondrel &, const QString &path)
{
    return QStringLiteral("Reading %1 is not available yet.").arg(path);
}

QString WritePattern(const Ondrel &, const QString &path)
{
    return QStringLiteral("Writing %1 is not available yet.").arg(path);
}
