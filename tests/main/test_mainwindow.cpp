// The main window as the user first meets it: layout, start-up state, the two
// universe options, and editing cells with the mouse.

#include "MainWindowDriver.h"
#include "Espanso.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QtTest>
#include <memory>

using universe::markerIndex;

namespace {
const QRgb Blue = qRgb(0, 0, 255);
const QRgb Red = qRgb(255, 0, 0);
}

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Ondrel> window;
    MainWindowDriver ui() { return {*window}; }
    QRgb buttonFace() const { return QApplication::palette().color(QPalette::Button).rgb(); }

private slots:
    void init()
    {
        window = std::make_unique<Ondrel>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void windowIsFixedWithCaptionAndNoControlBox()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Ondrel"));
        QCOMPARE(window->size(), QSize(547, 613));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        QVERIFY(!window->windowIcon().isNull());
        QCOMPARE(window->windowIcon().pixmap(16, 16).toImage().pixel(0, 0), qRgb(0, 0, 0));
    }

    void controlsStandWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Start") << "Start" << "Start" << QRect(0, 552, 41, 25) << false;
        QTest::newRow("Save") << "Memo" << "Save" << QRect(48, 552, 41, 25) << true;
        QTest::newRow("Clear") << "Cancella" << "Clear" << QRect(96, 552, 41, 25) << false;
        QTest::newRow("Exit") << "Esci" << "Exit" << QRect(144, 552, 41, 25) << true;
        QTest::newRow("Stop") << "Fine" << "Stop" << QRect(0, 584, 41, 25) << false;
        QTest::newRow("Load") << "Carica" << "Load" << QRect(48, 584, 41, 25) << true;
        QTest::newRow("Config") << "Configura" << "Config" << QRect(96, 584, 41, 25) << true;
        QTest::newRow("Step") << "Passo" << "Step" << QRect(144, 584, 41, 25) << false;
        QTest::newRow("Universo") << "Frame1" << "Universo" << QRect(192, 560, 121, 41) << true;
        QTest::newRow("Ciclico") << "Bordo0" << "Ciclico" << QRect(8, 16, 57, 17) << true;
        QTest::newRow("Aperto") << "Bordo1" << "Aperto" << QRect(64, 16, 53, 17) << true;
        QTest::newRow("Coordinate") << "Coordinate" << "Coordinate" << QRect(320, 560, 89, 41) << true;
        QTest::newRow("Ascissa") << "Ascissa" << "" << QRect(8, 16, 33, 19) << false;
        QTest::newRow("Ordinata") << "Ordinata" << "" << QRect(48, 16, 33, 19) << false;
        QTest::newRow("Cellule box") << "Frame2" << "Cellule" << QRect(416, 560, 57, 41) << true;
        QTest::newRow("Cellule") << "Cellule" << "0" << QRect(8, 16, 41, 19) << false;
        QTest::newRow("Iterazioni box") << "Frame0" << "Iterazioni" << QRect(480, 560, 65, 41) << true;
        QTest::newRow("Iterazioni") << "Iterazioni" << "0" << QRect(8, 16, 49, 19) << false;
        QTest::newRow("Sfondo") << "Sfondo" << "" << QRect(0, 0, 546, 546) << false;
    }
    void controlsStandWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        QFETCH(bool, enabled);
        auto *control = window->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->geometry(), geometry);
        QCOMPARE(control->isEnabled(), enabled);
        QVERIFY(control->isVisible());
        if (auto *b = qobject_cast<QAbstractButton *>(control))
            QCOMPARE(b->text(), caption);
        else if (auto *g = qobject_cast<QGroupBox *>(control))
            QCOMPARE(g->title(), caption);
        else if (auto *e = qobject_cast<QLineEdit *>(control))
            QCOMPARE(e->text(), caption);
    }

    void readOutsAreNamedRightAlignedDisplays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::newRow("Cellule") << "Cellule" << "Frame2";
        QTest::newRow("Iterazioni") << "Iterazioni" << "Frame0";
        QTest::newRow("Ascissa") << "Ascissa" << "Coordinate";
        QTest::newRow("Ordinata") << "Ordinata" << "Coordinate";
    }
    void readOutsAreNamedRightAlignedDisplays()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        auto *box = window->findChild<QLineEdit *>(name);
        QVERIFY(box);
        QCOMPARE(box->accessibleName(), name);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(box->parentWidget()->objectName(), group);
        QVERIFY(box->alignment() & Qt::AlignRight);
        QVERIFY(!box->isEnabled());
        // They stay disabled whatever the commands do.
        ui().click("Configura");
        ui().press(30, 30);
        QVERIFY(!box->isEnabled());
    }

    void startsCyclicEmptyAndZoomWindowHidden()
    {
        QVERIFY(ui().option(0)->isChecked());
        QVERIFY(!ui().option(1)->isChecked());
        QCOMPARE(window->Orlo(), universe::Mode::Cyclic);
        QCOMPARE(window->Color(), universe::rgb(0, 0, 255));
        for (int k = 1; k <= universe::MarkerCount; ++k)
            QVERIFY(!window->markerVisible(k));
        const QImage picture = ui().surface()->picture();
        QCOMPARE(picture.size(), QSize(542, 542));
        for (int y = 0; y < 542; y += 7)
            for (int x = 0; x < 542; x += 7)
                QCOMPARE(picture.pixel(x, y), buttonFace());
        Espanso *zoom = window->zoomWindow();
        QVERIFY(zoom);
        QVERIFY(!zoom->isVisible());
        QCOMPARE(zoom->tag(), QStringLiteral("180"));
        QCOMPARE(int(universe::Last), 180);
    }

    void surfaceHasASunkenTwoPixelBorder()
    {
        Surface *s = ui().surface();
        QCOMPARE(s->frameWidth(), 2);
        QCOMPARE(s->frameShadow(), QFrame::Sunken);
        QCOMPARE(s->contentsRect(), QRect(2, 2, 542, 542));
    }

    void markersTileTheSurfaceOnAThreePixelPitch_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("marker");
        QTest::addColumn<QRect>("pixels");
        QTest::newRow("(0,0)") << 0 << 0 << 1 << QRect(0, 0, 3, 3);
        QTest::newRow("(0,180)") << 0 << 180 << 181 << QRect(0, 540, 3, 3);
        QTest::newRow("(1,0)") << 1 << 0 << 182 << QRect(3, 0, 3, 3);
        QTest::newRow("(10,20)") << 10 << 20 << 1831 << QRect(30, 60, 3, 3);
        QTest::newRow("(180,180)") << 180 << 180 << 32761 << QRect(540, 540, 3, 3);
    }
    void markersTileTheSurfaceOnAThreePixelPitch()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, marker);
        QFETCH(QRect, pixels);
        QCOMPARE(markerIndex(x, y), marker);
        window->CopiaEspanso(true, x, y);
        QVERIFY(window->markerVisible(marker));
        const QImage picture = ui().surface()->picture();
        // The marker fills its square and nothing around it; beyond pixel 541 it is cut off.
        for (int py = pixels.top() - 1; py <= pixels.bottom() + 1; ++py)
            for (int px = pixels.left() - 1; px <= pixels.right() + 1; ++px) {
                if (!picture.rect().contains(px, py))
                    continue;
                QCOMPARE(picture.pixel(px, py), pixels.contains(px, py) ? Blue : buttonFace());
            }
    }

    void apertoShowsTheRedFrameAndCiclicoTakesItAway()
    {
        // Live cells on the frame and inside it.
        for (auto [x, y] : {std::pair{0, 5}, {180, 90}, {90, 0}, {7, 180}, {0, 0}, {50, 50}})
            window->CopiaEspanso(true, x, y);
        ui().clickOption(1);
        QCOMPARE(window->Orlo(), universe::Mode::Open);
        QImage picture = ui().surface()->picture();
        for (int i = 0; i <= 180; ++i) {
            for (auto [x, y] : {std::pair{0, i}, {180, i}, {i, 0}, {i, 180}}) {
                QVERIFY(window->markerVisible(markerIndex(x, y)));
                QCOMPARE(window->markerColor(markerIndex(x, y)), QColor(255, 0, 0));
                QVERIFY(!ui().live(x, y));
                QCOMPARE(window->universe().NextGrid(x, y), 0);
            }
        }
        QCOMPARE(picture.pixel(1, 16), Red);
        QCOMPARE(picture.pixel(541, 300), Red);
        QCOMPARE(picture.pixel(300, 1), Red);
        QCOMPARE(picture.pixel(300, 541), Red);
        QCOMPARE(picture.pixel(151, 151), Blue);  // (50, 50) lives on
        QCOMPARE(ui().text("Cellule"), QStringLiteral("0"));

        ui().clickOption(0);
        QCOMPARE(window->Orlo(), universe::Mode::Cyclic);
        picture = ui().surface()->picture();
        for (int i = 0; i <= 180; ++i)
            for (auto [x, y] : {std::pair{0, i}, {180, i}, {i, 0}, {i, 180}}) {
                QVERIFY(!window->markerVisible(markerIndex(x, y)));
                QVERIFY(!ui().live(x, y));
            }
        QCOMPARE(picture.pixel(1, 16), buttonFace());
        QCOMPARE(picture.pixel(151, 151), Blue);
        // A frame cell drawn now is blue again.
        window->CopiaEspanso(true, 0, 5);
        QCOMPARE(ui().pixelOfCell(0, 5), Blue);
    }

    void clickingTheSelectedOptionAgainKeepsTheFrameCells()
    {
        window->CopiaEspanso(true, 0, 5);
        ui().clickOption(0);
        QVERIFY(ui().live(0, 5));
    }

    void nothingReactsOnTheSurfaceBeforeConfig()
    {
        ui().move(299, 3);
        ui().press(31, 62);
        ui().press(300, 150, Qt::RightButton);
        QVERIFY(!ui().live(10, 20));
        QCOMPARE(ui().text("Ascissa"), QString());
        QCOMPARE(ui().text("Ordinata"), QString());
        QVERIFY(!window->zoomWindow()->isVisible());
    }

    void leftPressTogglesTheCellUnderThePointer_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::newRow("(0,0)") << QPoint(0, 0) << 0 << 0;
        QTest::newRow("(2,2)") << QPoint(2, 2) << 0 << 0;
        QTest::newRow("(3,0)") << QPoint(3, 0) << 1 << 0;
        QTest::newRow("(31,62)") << QPoint(31, 62) << 10 << 20;
        QTest::newRow("(540,0)") << QPoint(540, 0) << 180 << 0;
        QTest::newRow("(541,541)") << QPoint(541, 541) << 180 << 180;
    }
    void leftPressTogglesTheCellUnderThePointer()
    {
        QFETCH(QPoint, pixel);
        QFETCH(int, x);
        QFETCH(int, y);
        ui().click("Configura");
        ui().press(pixel.x(), pixel.y());
        QVERIFY(ui().live(x, y));
        QCOMPARE(window->universe().NextGrid(x, y), -1);
        QVERIFY(ui().markerShown(x, y));
        QCOMPARE(ui().pixelOfCell(x, y), Blue);
        int liveCells = 0;
        for (int cx = 0; cx <= 180; ++cx)
            for (int cy = 0; cy <= 180; ++cy)
                liveCells += ui().live(cx, cy);
        QCOMPARE(liveCells, 1);

        QTest::mousePress(ui().surface(), Qt::LeftButton, Qt::ShiftModifier,
                          MainWindowDriver::widgetPixel(pixel.x(), pixel.y()));
        QVERIFY(!ui().live(x, y));
        QCOMPARE(window->universe().NextGrid(x, y), 0);
        QVERIFY(!ui().markerShown(x, y));
        QCOMPARE(ui().pixelOfCell(x, y), buttonFace());
    }

    void leftPressOnTheOpenFrameChangesNothing_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("left column") << QPoint(1, 100);
        QTest::newRow("right column") << QPoint(541, 100);
        QTest::newRow("top row") << QPoint(100, 2);
        QTest::newRow("bottom row") << QPoint(100, 540);
        QTest::newRow("corner") << QPoint(540, 541);
    }
    void leftPressOnTheOpenFrameChangesNothing()
    {
        QFETCH(QPoint, pixel);
        ui().click("Configura");
        ui().clickOption(1);
        ui().press(pixel.x(), pixel.y());
        const int x = pixel.x() / 3, y = pixel.y() / 3;
        QVERIFY(!ui().live(x, y));
        QVERIFY(ui().markerShown(x, y));
        QCOMPARE(ui().pixelOfCell(x, y), Red);
        // One cell inside the frame does toggle.
        ui().press(4, 4);
        QVERIFY(ui().live(1, 1));
    }

    void togglesLeaveTheCountersAlone()
    {
        ui().click("Configura");
        ui().pressCell(5, 5);
        ui().pressCell(6, 5);
        ui().pressCell(7, 5);
        QCOMPARE(ui().text("Cellule"), QStringLiteral("0"));
        QCOMPARE(ui().text("Iterazioni"), QStringLiteral("0"));
    }

    void rightOrMiddlePressPicksTheZoomCentre_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    void rightOrMiddlePressPicksTheZoomCentre()
    {
        QFETCH(int, button);
        ui().click("Configura");
        ui().press(300, 150, Qt::MouseButton(button));
        QCOMPARE(window->XE(), 100);
        QCOMPARE(window->YE(), 50);
        QVERIFY(!ui().live(100, 50));
        QVERIFY(window->zoomWindow()->isVisible());
        auto *exit = window->zoomWindow()->findChild<QPushButton *>(QStringLiteral("Exit"));
        QVERIFY(exit);
        QTest::mouseClick(exit, Qt::LeftButton);
        QVERIFY(window->isEnabled());
    }

    void movementShowsColumnAndRow_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("row");
        QTest::newRow("(299,3)") << QPoint(299, 3) << "99" << "1";
        QTest::newRow("(0,0)") << QPoint(0, 0) << "0" << "0";
        QTest::newRow("(541,541)") << QPoint(541, 541) << "180" << "180";
    }
    void movementShowsColumnAndRow()
    {
        QFETCH(QPoint, pixel);
        QFETCH(QString, column);
        QFETCH(QString, row);
        ui().click("Configura");
        ui().move(pixel.x(), pixel.y());
        QCOMPARE(ui().text("Ascissa"), column);
        QCOMPARE(ui().text("Ordinata"), row);
    }

    // The commands can be reached with Tab and pressed with the space bar;
    // disabled ones and the displays are passed over.
    void commandsWorkFromTheKeyboard()
    {
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QStringList reached;
        for (int n = 0; n < 12 && !reached.contains(QStringLiteral("Configura")); ++n) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QVERIFY(focus->isEnabled());
            QVERIFY(!qobject_cast<QLineEdit *>(focus));
            reached << focus->objectName();
        }
        QVERIFY2(reached.contains(QStringLiteral("Configura")), qPrintable(reached.join(' ')));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(ui().surface()->isEnabled());
        QVERIFY(ui().button("Start")->isEnabled());
    }

    void readOutKeepsItsTextWhenThePointerLeaves()
    {
        ui().click("Configura");
        ui().move(299, 3);
        QTest::mouseMove(window.get(), QPoint(300, 590));
        QCOMPARE(ui().text("Ascissa"), QStringLiteral("99"));
        QCOMPARE(ui().text("Ordinata"), QStringLiteral("1"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
