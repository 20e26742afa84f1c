#include "Legibility.h"
#include "UniversePicture.h"
#include "main/MainWindowDriver.h"

#include <QList>
#include <QPoint>
#include <QTest>
#include <memory>

using Cells = QList<QPoint>;
Q_DECLARE_METATYPE(Cells)

// A picture of the universe is what the main window shows of it, pixel for
// pixel where the window shows it (the window cuts the last pixel of the last
// row and column), in the window's own colours; with no window the pictures
// are drawn on the light face the window has under Qt's own palette.
class TestWindowPicture : public QObject {
    Q_OBJECT

private slots:
    void init() { window = std::make_unique<Ondrel>(); }
    void cleanup() { window.reset(); }

    void samePixelsAsTheWindow_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("steps");
        const Cells glider{{90, 89}, {91, 90}, {89, 91}, {90, 91}, {91, 91}};
        const Cells edges{{0, 0}, {180, 0}, {0, 180}, {180, 180}, {1, 1}, {179, 179}, {180, 90}, {90, 180}};
        QTest::newRow("glider") << glider << 0 << 3;
        QTest::newRow("glider open") << glider << 1 << 3;
        QTest::newRow("edges") << edges << 0 << 0;
        QTest::newRow("edges open") << edges << 1 << 0;
        QTest::newRow("edges, a step") << edges << 0 << 1;
    }

    void samePixelsAsTheWindow()
    {
        QFETCH(Cells, cells);
        QFETCH(int, option);
        QFETCH(int, steps);
        MainWindowDriver ui{*window};
        QVERIFY(ui.showActive());
        ui.click("Configura");
        if (option == 1)
            ui.clickOption(1);
        for (const QPoint &c : cells)
            ui.pressCell(c.x(), c.y());
        for (int i = 0; i < steps; ++i)
            ui.click("Passo");

        const universe::Universe &u = window->universe();
        const QImage shown = ui.surface()->picture().convertToFormat(QImage::Format_RGB32);
        const QImage made = picture::universePicture(u.state().cells, u.Orlo(), {ui.surface()->background(), u.Color()});
        QCOMPARE(made.size(), QSize(543, 543));
        QCOMPARE(made.copy(0, 0, shown.width(), shown.height()), shown);
        QCOMPARE(ui.surface()->background(), lightFace());
    }

private:
    std::unique_ptr<Ondrel> window;
};

QTEST_MAIN(TestWindowPicture)
#include "test_window_picture.moc"
