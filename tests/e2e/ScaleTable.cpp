// At every scale factor, a press on a screen pixel that shows a cell toggles
// that cell: the program on Xvfb at QT_SCALE_FACTOR s, real X presses on each
// screen pixel along a diagonal across a few cells, and after each press the
// pixel pressed must show the live colour, in a cell drawn as one solid block.
// At fractional factors a cell is 3.75 or 5.25 screen pixels wide, so where one
// cell ends and the next begins depends on how the drawing and the hit test
// each round.
//
// ONDREL_E2E_PROGRAM names the program. Each row runs on a screen of its own
// when CTest names the row (e2e_scale_table pressToggles:1.25).

#include "XSession.h"
#include "XWindowInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>

#include <cmath>

namespace {

constexpr std::uint32_t Blue = 0x0000ff;
const QSize Screen(2000, 2000);  // room for the main window at scale 3
const QPointF ConfigButton(96 + 20, 584 + 12);
constexpr int Border = 2, Pitch = 3;
constexpr int FirstCell = 100, Cells = 3;  // the diagonal crosses cells 100 to 102

QString hex(std::uint32_t rgb)
{
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

}  // namespace

class ScaleTable : public QObject {
    Q_OBJECT

private slots:
    void pressToggles_data();
    void pressToggles();
    void cleanup();

private:
    std::uint32_t pixel(QPoint screen) const;
    // Waits until the pixel shows `expected`; the last colour seen otherwise.
    bool waitForPixel(QPoint screen, std::uint32_t expected, std::uint32_t *seen) const;
    QString describeBlueBlock(QPoint pressed) const;

    XSession x_;
    std::unique_ptr<QProcess> program_;
    qreal scale_ = 1;
};

void ScaleTable::pressToggles_data()
{
    QTest::addColumn<qreal>("scale");
    for (qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
        QTest::newRow(qPrintable(QString::number(scale))) << scale;
}

void ScaleTable::pressToggles()
{
    QFETCH(qreal, scale);
    scale_ = scale;
    const QByteArray path = qgetenv("ONDREL_E2E_PROGRAM");
    QVERIFY2(!path.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    QString error;
    if (x_.display().isEmpty())
        QVERIFY2(x_.start(Screen, &error), qPrintable(error));

    QProcessEnvironment env = x_.environment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    program_ = x_.launch(QString::fromLocal8Bit(path), env);
    QVERIFY2(program_->waitForStarted(5000), qPrintable(program_->errorString()));
    const unsigned long main = x_.waitForWindow(QStringLiteral("Ondrel"), 15000);
    QVERIFY2(main, "no window named Ondrel appeared");
    QVERIFY(x_.focus(main));
    const QPoint origin = x_.geometry(main).topLeft();

    // The diagonal from the top-left screen pixel of the first cell to past the last.
    const QPoint first = origin + QPoint(int(std::ceil((Border + Pitch * FirstCell) * scale)),
                                         int(std::ceil((Border + Pitch * FirstCell) * scale)));
    const int steps = int(std::ceil(Pitch * Cells * scale));
    // The surface's background, the button face, once it is painted.
    std::uint32_t face = 0;
    QDeadlineTimer painted(10000);
    for (;;) {
        face = pixel(first);
        if (face == pixel(origin + QPoint(int(300 * scale), int(300 * scale))) && qGray(QRgb(face)) >= 64)
            break;
        QVERIFY2(!painted.hasExpired(), "the drawing surface is not painted yet");
        QThread::msleep(50);
    }
    QVERIFY2(face != Blue, qPrintable(hex(face)));

    QVERIFY(x_.click(origin + (ConfigButton * scale).toPoint(), 1));
    for (int d = 0; d < steps; ++d) {
        const QPoint pressed = first + QPoint(d, d);
        std::uint32_t seen = 0;
        QVERIFY2(waitForPixel(pressed, face, &seen),
                 qPrintable(QStringLiteral("before the press, screen pixel (%1, %2) is %3")
                                .arg(pressed.x()).arg(pressed.y()).arg(hex(seen))));
        QVERIFY(x_.click(pressed, 1));
        const bool toggled = waitForPixel(pressed, Blue, &seen);
        const QString block = describeBlueBlock(pressed);
        // The second press toggles the same cell back, whatever the first did.
        QVERIFY(x_.click(pressed, 1));
        QVERIFY2(toggled, qPrintable(QStringLiteral("a press on screen pixel (%1, %2) left it %3; %4")
                                         .arg(pressed.x()).arg(pressed.y()).arg(hex(seen), block)));
        QVERIFY2(block.isEmpty(), qPrintable(block));
    }
}

void ScaleTable::cleanup()
{
    if (program_ && program_->state() != QProcess::NotRunning) {
        program_->kill();
        program_->waitForFinished(3000);
    }
    program_.reset();
}

std::uint32_t ScaleTable::pixel(QPoint screen) const
{
    const std::vector<std::uint32_t> one = screenPixels(qPrintable(x_.display()), {screen.x(), screen.y(), 1, 1});
    return one.empty() ? 0xffffffffu : one.front();
}

bool ScaleTable::waitForPixel(QPoint screen, std::uint32_t expected, std::uint32_t *seen) const
{
    QDeadlineTimer deadline(5000);
    do {
        *seen = pixel(screen);
        if (*seen == expected)
            return true;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return false;
}

// The live pixels around the one pressed must form one solid block, the
// toggled cell, and it must hold the pixel pressed. Empty when they do.
QString ScaleTable::describeBlueBlock(QPoint pressed) const
{
    const int reach = int(std::ceil(2 * Pitch * scale_));
    const XArea area{pressed.x() - reach, pressed.y() - reach, 2 * reach + 1, 2 * reach + 1};
    const std::vector<std::uint32_t> pixels = screenPixels(qPrintable(x_.display()), area);
    QRect block;
    int blue = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (pixels.at(std::size_t(y * area.width + x)) == Blue) {
                block |= QRect(area.x + x, area.y + y, 1, 1);
                ++blue;
            }
    if (blue == 0)
        return QStringLiteral("no live pixel near it");
    const QString where = QStringLiteral("the live pixels span (%1, %2) to (%3, %4)")
                              .arg(block.left()).arg(block.top()).arg(block.right()).arg(block.bottom());
    if (blue != block.width() * block.height())
        return where + QStringLiteral(", not one solid block");
    if (!block.contains(pressed))
        return where + QStringLiteral(", not the pixel pressed");
    return {};
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ScaleTable test;
    return XSession::execTest(test, argc, argv);
}

#include "ScaleTable.moc"
