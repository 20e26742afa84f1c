// Where the main window starts: centred on the screen's available area, and
// never with its top-left corner, and so its title bar, off that area.

#include "Placement.h"

#include <QtTest>

class PlacementTest : public QObject {
    Q_OBJECT

private slots:
    void centredTopLeft_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("fits") << QSize(547, 613) << QRect(0, 0, 1600, 1400) << QPoint(526, 393);
        QTest::newRow("fits beside a panel") << QSize(547, 613) << QRect(0, 40, 1600, 1360) << QPoint(526, 413);
        QTest::newRow("taller than the area") << QSize(547, 613) << QRect(0, 0, 640, 512) << QPoint(46, 0);
        QTest::newRow("taller, below a panel") << QSize(547, 613) << QRect(0, 24, 640, 488) << QPoint(46, 24);
        QTest::newRow("wider and taller") << QSize(800, 900) << QRect(100, 50, 640, 512) << QPoint(100, 50);
        QTest::newRow("exactly the area") << QSize(640, 512) << QRect(0, 0, 640, 512) << QPoint(0, 0);
    }
    void centredTopLeft()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QPoint, topLeft);
        QCOMPARE(::centredTopLeft(size, available), topLeft);
    }
};

QTEST_APPLESS_MAIN(PlacementTest)
#include "test_placement.moc"
