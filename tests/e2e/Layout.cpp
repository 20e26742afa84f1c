/*
 * Turns a text table of named whole numbers into points, sizes and rectangles, and derives from
 * them where a universe cell or a zoom square lies. Each lookup goes through values(), which reads
 * the table once, at the first call, and ends the process on a wrong count, so callers need no
 * error check.
 */
#include "Layout.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QtGlobal>

namespace layout {

namespace {

using Table = QHash<QByteArray, QList<int>>;

Table read()
{
    const char *path = ONDREL_E2E_LAYOUT_TABLE;
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("the layout table %s cannot be read: %s", path, qPrintable(file.errorString()));
    Table table;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        QByteArray line = file.readLine();
        // The comment is cut before splitting, so it may follow the numbers on a line.
        if (const qsizetype comment = line.indexOf('#'); comment >= 0)
            line.truncate(comment);
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.value(0).isEmpty())
            continue;
        QList<int> values;
        for (qsizetype i = 1; i < words.size(); ++i) {
            bool ok = false;
            values.append(words[i].toInt(&ok));
            if (!ok)
                qFatal("%s:%d: %s is not a whole number", path, number, words[i].constData());
        }
        // A name given twice keeps its last numbers, as insert replaces the earlier entry.
        table.insert(words[0], values);
    }
    return table;
}

QList<int> values(const char *name, int count)
{
    static const Table table = read();
    const QList<int> found = table.value(name);
    if (found.size() != count)
        qFatal("the layout table has no %s of %d numbers", name, count);
    return found;
}

}  // namespace

int number(const char *name)
{
    return values(name, 1)[0];
}

QPoint point(const char *name)
{
    const QList<int> v = values(name, 2);
    return QPoint(v[0], v[1]);
}

QSize size(const char *name)
{
    const QList<int> v = values(name, 2);
    return QSize(v[0], v[1]);
}

QRect rect(const char *name)
{
    const QList<int> v = values(name, 4);
    return QRect(v[0], v[1], v[2], v[3]);
}

QRect cell(int x, int y)
{
    const QRect drawing = rect("main.drawing");
    const int pitch = number("main.pitch");
    // The intersection cuts a cell that reaches over the drawing's edge; one wholly outside comes
    // out empty.
    return QRect(drawing.topLeft() + QPoint(pitch * x, pitch * y), QSize(pitch, pitch)) & drawing;
}

QPoint cellCentre(int x, int y)
{
    const QRect c = cell(x, y);
    return c.topLeft() + QPoint(c.width() / 2, c.height() / 2);
}

QRect square(int i, int j)
{
    const int pitch = number("zoom.pitch");
    // One pixel more than the pitch: the right border of square i is the left border of square i +
    // 1.
    return QRect(point("zoom.squares") + QPoint(pitch * i, pitch * j), QSize(pitch + 1, pitch + 1));
}

QPoint squareCentre(int i, int j)
{
    return square(i, j).topLeft() + QPoint(number("zoom.pitch") / 2, number("zoom.pitch") / 2);
}

}  // namespace layout
