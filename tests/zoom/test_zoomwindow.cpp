// The zoom window: its layout, the opening around a cell of the universe, the
// toggle of a square, the coordinate read-out, "OK" and "Exit".
#include "ZoomDriver.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QWindow>

using Cells = QList<QPoint>;

namespace {

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

// All the cells of zoom columns i (top to bottom).
Cells zoomColumn(int i)
{
    // The 25 cells share the column i and run through the rows 0 to 24. The open-universe row uses
    // this for frame columns, which are live over their whole height.
    Cells cells;
    for (int j = 0; j < 25; ++j)
        cells << QPoint(i, j);
    return cells;
}

}  // namespace

class TestZoomWindow : public QObject {
    Q_OBJECT

private:
    // Replaced before each test row and destroyed after it, so edits, window state and universe
    // cells do not carry over to the next row.
    std::unique_ptr<ZoomDriver> d;

private slots:
    void init()
    {
        d = std::make_unique<ZoomDriver>();
        QVERIFY(d->start());
    }
    void cleanup() { d.reset(); }

    void windowFrame()
    {
        Espanso *zoom = d->zoom();
        QCOMPARE(zoom->windowTitle(), QStringLiteral("Espansione"));
        QVERIFY(zoom->isWindow());
        // Starting the program creates the zoom window but leaves it hidden until a cell of the
        // universe is chosen.
        QVERIFY(!zoom->isVisible());
        const Qt::WindowFlags flags = zoom->windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        // This hint switches off the default title bar buttons, so just the ones asked for appear.
        // The checks below make sure that none of the close, minimize, maximize and system menu
        // hints is set.
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        QCOMPARE(zoom->size(), QSize(306, 428));
        QVERIFY(zoom->minimumSize() != zoom->maximumSize());  // a resizable frame
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        // The name is the object name used to find the control, the caption what the user reads.
        // They can differ: FlipH shows "Flip O".
        QTest::newRow("FlipH") << "FlipH" << "Flip O" << QRect(8, 312, 41, 33);
        QTest::newRow("FlipV") << "FlipV" << "Flip V" << QRect(56, 312, 41, 33);
        QTest::newRow("Copia") << "Copia" << "Copia" << QRect(104, 312, 41, 33);
        QTest::newRow("Incolla") << "Incolla" << "Incolla" << QRect(152, 312, 41, 33);
        QTest::newRow("Ruota") << "Ruota" << "Ruota" << QRect(8, 392, 41, 33);
        QTest::newRow("Inverti") << "Inverti" << "Inverti" << QRect(56, 392, 41, 33);
        QTest::newRow("Clear") << "Clear" << "Clear" << QRect(152, 392, 41, 33);
        QTest::newRow("Exit") << "Exit" << "Exit" << QRect(216, 392, 41, 33);
        QTest::newRow("OK") << "OK" << "OK" << QRect(264, 392, 41, 33);
        QTest::newRow("Coordinate") << "Coordinate" << "Coordinate" << QRect(220, 328, 81, 41);
        // The two read-outs sit inside the Coordinate group, so their rectangles count from the
        // group's corner, not the window's.
        QTest::newRow("Ascissa") << "Ascissa" << "" << QRect(8, 16, 31, 19);
        QTest::newRow("Ordinata") << "Ordinata" << "" << QRect(40, 16, 31, 19);
        QTest::newRow("Freccia0") << "Freccia0" << "" << QRect(12, 352, 32, 32);
        QTest::newRow("Freccia1") << "Freccia1" << "" << QRect(60, 352, 32, 32);
        QTest::newRow("Freccia2") << "Freccia2" << "" << QRect(108, 352, 32, 32);
        QTest::newRow("Freccia3") << "Freccia3" << "" << QRect(156, 352, 32, 32);
        QTest::newRow("Sfondo") << "Sfondo" << "" << QRect(0, 0, 305, 305);
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        // The search goes down through nested children, so it also finds the read-outs inside the
        // group box.
        auto *control = d->zoom()->findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        // Each cast gives null for a control of another type, so a row runs just the checks that
        // fit its control and its caption is compared for buttons and group boxes alone.
        if (auto *button = qobject_cast<QPushButton *>(control))
            QCOMPARE(button->text(), caption);
        if (auto *group = qobject_cast<QGroupBox *>(control))
            QCOMPARE(group->title(), caption);
        if (auto *box = qobject_cast<QLineEdit *>(control)) {
            QCOMPARE(box->parentWidget()->objectName(), QStringLiteral("Coordinate"));
            QVERIFY(!box->isEnabled());
            // The alignment value carries vertical bits as well; the mask removes them so that
            // only the horizontal part is compared.
            QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
            QCOMPARE(box->text(), QString());
        }
        if (name.startsWith(QLatin1String("Freccia")))
            QCOMPARE(control->parentWidget(), d->zoom());
    }

    // Before the first opening the 625 squares tile the surface in the
    // template's colour, bordered, with the seam lines hidden.
    void squaresAtStartUp()
    {
        Surface *s = d->zoomSurface();
        // 25 squares at a step of 12 pixels need 300, plus one pixel for the closing border line:
        // 301.
        QCOMPARE(s->drawingArea(), QSize(301, 301));
        for (int i = 0; i < 25; ++i)
            for (int j = 0; j < 25; ++j) {
                const int id = d->zoom()->squareShape(i, j);
                QVERIFY(s->isShapeVisible(id));
                // Squares are 13 pixels wide but start 12 apart, so neighbours overlap by one
                // pixel and share a border line. The last one covers 288 to 300.
                QCOMPARE(s->shapeRect(id), QRect(12 * i, 12 * j, 13, 13));
                QCOMPARE(d->squareColour(i, j), s->background());
                QVERIFY(!d->zoom()->zoomCell(i, j));
                QCOMPARE(d->zoom()->copyBuffer(i, j), std::int16_t(0));
            }
        // In these tests -1 stands for a hidden line; a shown line gives its pixel position, which
        // can be 0.
        QCOMPARE(d->lineXAt(), -1);
        QCOMPARE(d->lineYAt(), -1);
        const QImage picture = s->picture();
        const QColor text = d->zoom()->palette().color(QPalette::WindowText);
        QCOMPARE(picture.pixelColor(6, 6), s->background());
        QCOMPARE(picture.pixelColor(12, 6), text);    // a shared border line
        QCOMPARE(picture.pixelColor(300, 300), text);  // the closing border line
    }

    void opening_data()
    {
        QTest::addColumn<int>("xe");
        QTest::addColumn<int>("ye");
        QTest::addColumn<bool>("openUniverse");
        QTest::addColumn<Cells>("universeCells");
        QTest::addColumn<Cells>("zoomCells");
        QTest::addColumn<int>("lineY");
        QTest::addColumn<int>("lineX");

        // Zoom cell (i, j) shows universe cell (xe - 12 + i, ye - 12 + j), so (79, 80) appears at
        // (1, 2). Columns 77 and 103 and row 103 are one step outside the square and must not
        // show.
        QTest::newRow("centre (90, 90)")
            << 90 << 90 << false
            << Cells{{78, 78}, {90, 90}, {102, 102}, {79, 80}, {77, 90}, {103, 90}, {90, 103}}
            << Cells{{0, 0}, {12, 12}, {24, 24}, {1, 2}} << -1 << -1;
        // Coordinates wrap modulo 181. Zoom column 0 is 0 - 12 + 181 = 169, and (5, 170) appears
        // at (17, 1). Columns 13 and 168 lie just outside on either side.
        QTest::newRow("corner (0, 0) wraps both ways")
            << 0 << 0 << false
            << Cells{{169, 169}, {180, 0}, {0, 0}, {12, 12}, {5, 170}, {13, 0}, {168, 0}}
            << Cells{{0, 0}, {11, 12}, {12, 12}, {24, 24}, {17, 1}} << 144 << 144;
        // From the other end, zoom column 13 is 181, which wraps to 0. The seam is therefore at 13
        // * 12 = 156 on both axes.
        QTest::newRow("corner (180, 180) wraps both ways")
            << 180 << 180 << false << Cells{{0, 0}, {168, 168}, {180, 180}, {167, 180}}
            << Cells{{13, 13}, {0, 0}, {12, 12}} << 156 << 156;

        // The frame's red markers count as live cells: zoom columns 8 and 9
        // show the frame columns 180 and 0.
        Cells open = zoomColumn(8) + zoomColumn(9);
        // The live inner cells add to the two frame columns: with the centre at 3, column 172 is
        // zoom column 0 and 15 is zoom column 24. Columns 16 and 171 are the nearest ones left
        // out.
        open << QPoint(0, 12) << QPoint(7, 2) << QPoint(10, 22) << QPoint(24, 0);
        QTest::newRow("open universe (3, 90)")
            << 3 << 90 << true << Cells{{172, 90}, {179, 80}, {1, 100}, {15, 78}, {16, 90}, {171, 90}}
            << open << 108 << -1;
    }
    void opening()
    {
        QFETCH(int, xe);
        QFETCH(int, ye);
        QFETCH(bool, openUniverse);
        QFETCH(Cells, universeCells);
        QFETCH(Cells, zoomCells);
        QFETCH(int, lineY);
        QFETCH(int, lineX);

        if (openUniverse)
            d->chooseOpenUniverse();
        // The universe must be set up before the opening, because the square is filled from it at
        // that moment.
        d->toggleUniverseCells(universeCells);
        d->openAt(xe, ye);

        QVERIFY(d->zoom()->isVisible());
        QCOMPARE(d->main->XE(), xe);
        QCOMPARE(int(d->main->YE()), ye);
        QCOMPARE(sorted(d->liveZoomCells()), sorted(zoomCells));
        QVERIFY(d->squaresFollowCells());
        QCOMPARE(d->lineYAt(), lineY);
        QCOMPARE(d->lineXAt(), lineX);
    }

    // LineY follows XE and LineX follows YE, each by the same table.
    void seamLines_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("position");
        // The position is 12 times the zoom column that shows universe column 0. For 0 that is
        // column 12, hence 144; for 5 it is column 7, hence 84.
        QTest::newRow("0") << 0 << 144;
        QTest::newRow("5") << 5 << 84;
        // The last centre on this side with a line: column 0 of the universe is the first one in
        // the square. At 13 it has moved out and the line is hidden.
        QTest::newRow("12") << 12 << 0;
        QTest::newRow("13") << 13 << -1;
        QTest::newRow("90") << 90 << -1;
        QTest::newRow("167") << 167 << -1;
        // Here the square ends at universe column 180, so the seam falls on its closing border
        // line: 25 * 12 = 300. At 167 it would lie beyond the square.
        QTest::newRow("168") << 168 << 300;
        QTest::newRow("175") << 175 << 216;
        QTest::newRow("180") << 180 << 156;
    }
    void seamLines()
    {
        QFETCH(int, at);
        QFETCH(int, position);

        // One axis stays at 90, where nothing wraps, so the other axis alone decides which line
        // shows.
        d->openAt(at, 90);
        QCOMPARE(d->lineYAt(), position);
        QCOMPARE(d->lineXAt(), -1);
        // The picture is taken before Exit, since the next opening moves the lines on the same
        // surface.
        const QImage vertical = d->zoomSurface()->picture();
        QTest::mouseClick(d->tool(QStringLiteral("Exit")), Qt::LeftButton);

        d->openAt(90, at);
        QCOMPARE(d->lineXAt(), position);
        QCOMPARE(d->lineYAt(), -1);
        const QImage horizontal = d->zoomSurface()->picture();

        // The line is painted along its whole length, above the squares' borders.
        int redInColumn = 0, redInRow = 0;
        for (int k = 0; k <= 300; ++k) {
            if (position >= 0) {
                QCOMPARE(vertical.pixelColor(position, k), Red);
                QCOMPARE(horizontal.pixelColor(k, position), Red);
            }
            // Pixel 6 runs through the middle of the first row or column of squares, away from the
            // border lines. A count of exactly one also proves that the line is one pixel wide and
            // that no old line is left.
            redInColumn += vertical.pixelColor(k, 6) == Red;
            redInRow += horizontal.pixelColor(6, k) == Red;
        }
        QCOMPARE(redInColumn, position >= 0 ? 1 : 0);
        QCOMPARE(redInRow, position >= 0 ? 1 : 0);
    }

    // A line shown at one opening is hidden again at an opening that does not wrap.
    void seamLinesHiddenAgain()
    {
        d->openAt(0, 180);
        QCOMPARE(d->lineYAt(), 144);
        QCOMPARE(d->lineXAt(), 156);
        QTest::mouseClick(d->tool(QStringLiteral("OK")), Qt::LeftButton);
        // Around (100, 100) the square spans 88 to 112, so both lines must go. The opening uses
        // the middle button here.
        d->openAt(100, 100, Qt::MiddleButton);
        QCOMPARE(d->lineYAt(), -1);
        QCOMPARE(d->lineXAt(), -1);
    }

    void openingDisablesMainWindowAndSharesItsCorner()
    {
        d->main->move(40, 30);
        d->openAt(90, 90);
        QVERIFY(d->zoom()->isVisible());
        QVERIFY(!d->main->isEnabled());
        QCOMPARE(d->zoom()->pos(), d->main->pos());
        // isEnabledTo() looks no further up than the zoom window, so the disabled main window
        // cannot affect the answer.
        for (const char *name : {"FlipH", "Copia", "Ruota", "Clear", "Exit", "OK"})
            QVERIFY(d->tool(QLatin1String(name))->isEnabledTo(d->zoom()));
    }

    // Qt activates the window again whenever the user comes back to it; that
    // must not refill the square and lose the edits.
    void activationKeepsEdits()
    {
        d->openAt(90, 90);
        // This edit exists in the square alone, as the universe is empty. A refill on activation
        // would erase it and so be noticed.
        d->pressSquare(4, 5);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(d->zoom(), &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(d->zoom(), &activate);
        // The events above are sent directly; this asks for a real activation too, and the event
        // loop then delivers whatever it has queued before the check.
        d->zoom()->activateWindow();
        QCoreApplication::processEvents();
        QCOMPARE(d->liveZoomCells(), Cells{QPoint(4, 5)});
    }

    void toggle_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }
    void toggle()
    {
        QFETCH(Qt::MouseButton, button);
        d->openAt(90, 90);
        d->pressSquare(5, 7, button);
        QCOMPARE(d->liveZoomCells(), Cells{QPoint(5, 7)});
        QCOMPARE(d->squareColour(5, 7), Blue);
        // 12 * 5 + 6 = 66 and 12 * 7 + 6 = 90 is the middle of the square, so the colour is
        // checked as painted and not just as stored.
        QCOMPARE(d->zoomSurface()->picture().pixelColor(12 * 5 + 6, 12 * 7 + 6), Blue);
        d->pressSquare(5, 7, button);
        QVERIFY(d->liveZoomCells().isEmpty());
        QCOMPARE(d->squareColour(5, 7), d->zoomSurface()->background());
        // The universe and the read-outs are not touched.
        QVERIFY(d->liveUniverseCells().isEmpty());
        // A press by itself does not fill the read-outs; they follow mouse moves.
        QCOMPARE(d->zoomText("Ascissa"), QString());
    }

    // The top-left pixel of a square's border belongs to that square; x or y
    // 300 is the closing border line and holds no zoom cell.
    void pressOnBorderLines_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<Cells>("toggled");
        // The pixel divided by 12, rounded down, gives the zoom cell: 12 gives 1 and 299 gives 24.
        // Pixel 300 would give 25, outside the grid, so such a press must change nothing.
        QTest::newRow("first pixel of (0, 0)") << QPoint(0, 0) << Cells{{0, 0}};
        QTest::newRow("shared line of (1, 1)") << QPoint(12, 12) << Cells{{1, 1}};
        QTest::newRow("last pixel of (24, 24)") << QPoint(299, 299) << Cells{{24, 24}};
        QTest::newRow("closing line right") << QPoint(300, 150) << Cells{};
        QTest::newRow("closing line bottom") << QPoint(150, 300) << Cells{};
        QTest::newRow("closing corner") << QPoint(300, 300) << Cells{};
    }
    void pressOnBorderLines()
    {
        QFETCH(QPoint, pixel);
        QFETCH(Cells, toggled);
        d->openAt(90, 90);
        d->pressAt(pixel.x(), pixel.y());
        QCOMPARE(d->liveZoomCells(), toggled);
        QVERIFY(d->squaresFollowCells());
    }

    void readOut_data()
    {
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QString>("ascissa");
        QTest::addColumn<QString>("ordinata");
        QTest::newRow("over (12, 12)") << QPoint(90, 90) << QPoint(150, 150) << "90" << "90";
        QTest::newRow("over (0, 0)") << QPoint(90, 90) << QPoint(0, 0) << "78" << "78";
        // Pixel 11 is still over zoom column 0, which for centre 0 is universe column 169. The
        // read-out shows the wrapped number, not -12.
        QTest::newRow("wrapped at (0, 0)") << QPoint(0, 0) << QPoint(11, 11) << "169" << "169";
        // x: pixel 243 is column 20, and 175 - 12 + 20 = 183 wraps to 2. y: pixel 24 is row 2, and
        // 3 - 12 + 2 = -7 wraps to 174.
        QTest::newRow("mixed") << QPoint(175, 3) << QPoint(12 * 20 + 3, 12 * 2) << "2" << "174";
        // The closing line has no cell to toggle, yet the read-out counts it as column 25: 90 - 12
        // + 25 = 103. The bottom line does the same and wraps, 170 - 12 + 25 = 183 giving 2.
        QTest::newRow("closing line right") << QPoint(90, 90) << QPoint(300, 150) << "103" << "90";
        QTest::newRow("closing line bottom, wraps") << QPoint(90, 170) << QPoint(150, 300) << "90" << "2";
    }
    void readOut()
    {
        QFETCH(QPoint, centre);
        QFETCH(QPoint, pixel);
        QFETCH(QString, ascissa);
        QFETCH(QString, ordinata);
        d->openAt(centre.x(), centre.y());
        QCOMPARE(d->zoomText("Ascissa"), QString());
        QCOMPARE(d->zoomText("Ordinata"), QString());
        d->moveTo(pixel.x(), pixel.y());
        QCOMPARE(d->zoomText("Ascissa"), ascissa);
        QCOMPARE(d->zoomText("Ordinata"), ordinata);
        QVERIFY(d->liveZoomCells().isEmpty());
    }

    void reopeningEmptiesReadOuts()
    {
        d->openAt(90, 90);
        d->moveTo(20, 20);
        // 20 / 12 is column 1, so 78 + 1 = 79. This proves that the box held text which the next
        // opening must clear.
        QCOMPARE(d->zoomText("Ascissa"), QStringLiteral("79"));
        QTest::mouseClick(d->tool(QStringLiteral("Exit")), Qt::LeftButton);
        d->openAt(50, 60);
        QCOMPARE(d->zoomText("Ascissa"), QString());
        QCOMPARE(d->zoomText("Ordinata"), QString());
    }

    void okWritesBack()
    {
        d->toggleUniverseCells({{90, 90}, {80, 85}});
        QTest::mouseClick(d->mainButton("Passo"), Qt::LeftButton);  // two lone cells die
        // The step killed both cells, so they are put back by hand. The cell count on show is now
        // the step's, which lets the last check see whether OK recounts.
        d->toggleUniverseCells({{90, 90}, {80, 85}});
        const QString cellule = d->mainText("Cellule");
        d->openAt(90, 90);
        // With the centre at (90, 90), 78 is added to both zoom coordinates. (80, 85) is inside
        // the square too but gets no press, so OK must write it back alive.
        d->pressSquare(12, 12);  // (90, 90) dies
        d->pressSquare(0, 0);    // (78, 78)
        d->pressSquare(24, 3);   // (102, 81)
        d->pressSquare(3, 24);   // (81, 102)
        QVERIFY(d->liveUniverseCells().size() == 2);  // nothing written before OK

        QTest::mouseClick(d->tool(QStringLiteral("OK")), Qt::LeftButton);
        QVERIFY(!d->zoom()->isVisible());
        QVERIFY(d->main->isEnabled());
        const Cells expected{{78, 78}, {80, 85}, {81, 102}, {102, 81}};
        QCOMPARE(sorted(d->liveUniverseCells()), sorted(expected));
        for (const QPoint &c : expected)
            QVERIFY(d->markerShown(c.x(), c.y()));
        // A cell that dies in the square must also lose its marker in the main window, not just
        // its entry in the list of live cells.
        QVERIFY(!d->markerShown(90, 90));
        QCOMPARE(d->mainText("Cellule"), cellule);  // no recount before Step or Start
    }

    // The square wraps: an edit near the corner lands on the far side.
    void okWritesAcrossTheSeams()
    {
        // Both axes here show 169 to 180 in zoom columns 0 to 11 and then 0 to 12, so the three
        // presses cover both sides of the seams and a mix of the two.
        d->openAt(0, 0);
        d->pressSquare(0, 0);    // (169, 169)
        d->pressSquare(11, 24);  // (180, 12)
        d->pressSquare(12, 12);  // (0, 0)
        QTest::mouseClick(d->tool(QStringLiteral("OK")), Qt::LeftButton);
        QCOMPARE(sorted(d->liveUniverseCells()), sorted(Cells{{169, 169}, {180, 12}, {0, 0}}));
    }

    void okWithoutEditsChangesNothing()
    {
        // These cells lie within 78 to 102, so OK rewrites each of them. A row of three and a lone
        // cell would look different after one generation, so the comparison also shows that OK
        // does not take a step.
        const Cells cells{{89, 90}, {90, 90}, {91, 90}, {100, 100}};
        d->toggleUniverseCells(cells);
        const QString cellule = d->mainText("Cellule");
        const QString iterazioni = d->mainText("Iterazioni");
        d->openAt(90, 90);
        QTest::mouseClick(d->tool(QStringLiteral("OK")), Qt::LeftButton);
        QCOMPARE(sorted(d->liveUniverseCells()), sorted(cells));
        QCOMPARE(d->mainText("Cellule"), cellule);
        QCOMPARE(d->mainText("Iterazioni"), iterazioni);
    }

    // In the open universe the frame squares show live, but "OK" leaves the
    // frame as it is, whatever they show.
    void okInOpenUniverseLeavesFrame()
    {
        d->chooseOpenUniverse();
        d->toggleUniverseCells({{172, 90}, {179, 80}});
        d->openAt(3, 90);
        // Zoom column 8 is 3 - 12 + 8 = -1, which wraps to the frame column 180, and row 12 is 90.
        // The square accepts the toggle on a frame cell; it is OK that passes over it.
        d->pressSquare(8, 12);   // frame (180, 90) toggled dead
        d->pressSquare(9, 0);    // frame (0, 78) toggled dead
        d->pressSquare(0, 12);   // (172, 90) dies
        d->pressSquare(10, 12);  // (1, 90) born
        d->pressSquare(24, 24);  // (15, 102) born
        QTest::mouseClick(d->tool(QStringLiteral("OK")), Qt::LeftButton);

        // (179, 80) was not pressed and survives. The list does not contain the frame cells, so
        // the frame is checked by its markers below.
        QCOMPARE(sorted(d->liveUniverseCells()), sorted(Cells{{179, 80}, {1, 90}, {15, 102}}));
        for (int k = 0; k <= 180; ++k)
            for (const QPoint c : {QPoint(0, k), QPoint(180, k), QPoint(k, 0), QPoint(k, 180)}) {
                QVERIFY(d->markerShown(c.x(), c.y()));
                QCOMPARE(d->main->markerColor(universe::markerIndex(c.x(), c.y())), Red);
            }

        // The square is filled from the universe again, so the two frame cells toggled dead show
        // live once more, while the inner edits that OK wrote are kept.
        d->openAt(3, 90);
        QVERIFY(d->zoom()->zoomCell(8, 12));
        QVERIFY(d->zoom()->zoomCell(9, 0));
        QVERIFY(!d->zoom()->zoomCell(0, 12));
        QVERIFY(d->zoom()->zoomCell(10, 12));
    }

    // "Exit", a close request from the window system and Escape all drop the
    // edits and give the main window back.
    void closingWithoutWriting_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit") << "Exit";
        QTest::newRow("window system close") << "close";
        QTest::newRow("Escape") << "Escape";
    }
    void closingWithoutWriting()
    {
        QFETCH(QString, how);
        d->toggleUniverseCells({{90, 90}, {91, 91}});
        d->openAt(90, 90);
        d->pressSquare(12, 12);
        d->pressSquare(1, 1);
        // Together with the two presses this changes cells all over the square, so a partial write
        // on closing would show up in the universe.
        d->click(QStringLiteral("Inverti"));
        if (how == QLatin1String("Exit")) {
            QTest::mouseClick(d->tool(QStringLiteral("Exit")), Qt::LeftButton);
        } else if (how == QLatin1String("close")) {
            QCloseEvent close;
            // The event goes to the native window object, the way a request from the window system
            // arrives, and not straight to the widget.
            QCoreApplication::sendEvent(d->zoom()->windowHandle(), &close);
        } else {
            // The key is sent to a button, so it also proves that Escape closes the window when
            // one of its controls receives the key.
            QTest::keyClick(d->tool(QStringLiteral("OK")), Qt::Key_Escape);
        }
        QVERIFY(!d->zoom()->isVisible());
        QVERIFY(d->main->isEnabled());
        QCOMPARE(sorted(d->liveUniverseCells()), sorted(Cells{{90, 90}, {91, 91}}));

        // Reopening shows the universe, not the abandoned edits.
        d->openAt(90, 90);
        // Universe cell (91, 91) is one step from the centre and appears at (13, 13). The cell
        // pressed at (1, 1) and the inversion have left no trace.
        QCOMPARE(sorted(d->liveZoomCells()), sorted(Cells{{12, 12}, {13, 13}}));
        QVERIFY(d->squaresFollowCells());
    }

    // What the user sees on the surface: live squares blue inside their black
    // border, and the seam lines red on top of the squares.
    void pixels()
    {
        d->openAt(0, 0);
        // Columns 11 and 12 meet at x = 144, exactly where LineY lies for centre 0, so the line
        // has to cover the border shared by two live squares.
        d->pressSquare(11, 5);
        d->pressSquare(12, 5);
        const QImage picture = d->zoomSurface()->picture();
        const QColor text = d->zoom()->palette().color(QPalette::WindowText);
        const QColor face = d->zoomSurface()->background();
        QCOMPARE(picture.pixelColor(11 * 12 + 6, 5 * 12 + 6), Blue);
        // This is pixel (133, 71), the lower left corner of the fill. The borders are at x = 132
        // and y = 72, so blue must reach right up to them.
        QCOMPARE(picture.pixelColor(11 * 12 + 1, 5 * 12 + 11), Blue);
        QCOMPARE(picture.pixelColor(11 * 12 + 6, 5 * 12), text);  // border line above
        QCOMPARE(picture.pixelColor(10 * 12 + 6, 5 * 12 + 6), face);
        // LineY at 144 between the two live squares, LineX at 144 across them all.
        QCOMPARE(picture.pixelColor(144, 5 * 12 + 6), Red);
        // Here LineY crosses a horizontal border line, and red must still win. A line drawn below
        // the squares would show the border colour at this pixel.
        QCOMPARE(picture.pixelColor(144, 5 * 12), Red);
        QCOMPARE(picture.pixelColor(11 * 12 + 6, 144), Red);
        QCOMPARE(picture.pixelColor(144, 144), Red);
    }
};

// Provides main() for this test program. The moc output follows because the Q_OBJECT class is
// defined in this file itself.
QTEST_MAIN(TestZoomWindow)
#include "test_zoomwindow.moc"
