// What the universe says it shows (markerShown, markerColor) against the
// picture made of the changes it recorded, after every kind of change.

#include "History.h"
#include "MarkerPicture.h"

#include <QtTest>

#include <functional>
#include <vector>

namespace {

using Change = std::function<void(universe::Universe &, universe::History &)>;

// Every third cell of the universe, frame and column 180 included.
universe::Bits everyThirdCell()
{
    universe::Bits cells;
    for (int x = 0; x <= universe::Last; ++x)
        for (int y = 0; y <= universe::Last; ++y)
            cells.set(x, y, (x + y) % 3 == 0);
    return cells;
}

void blinkerAndGlider(universe::Universe &u)
{
    for (int y : {39, 40, 41})
        u.toggleCell(40, y);
    for (auto [x, y] : {std::pair{2, 1}, {3, 2}, {1, 3}, {2, 3}, {3, 3}})
        u.toggleCell(x, y);
}

}  // namespace

Q_DECLARE_METATYPE(Change)

class TestMarkerState : public QObject {
    Q_OBJECT

private slots:
    void agreesWithTheChanges_data()
    {
        QTest::addColumn<Change>("change");

        QTest::newRow("started") << Change([](auto &, auto &) {});
        QTest::newRow("cells drawn") << Change([](auto &u, auto &) { blinkerAndGlider(u); });
        QTest::newRow("opened") << Change([](auto &u, auto &) {
            blinkerAndGlider(u);
            u.SetBorderMode(universe::Mode::Open);
        });
        QTest::newRow("opened and closed again") << Change([](auto &u, auto &) {
            u.SetBorderMode(universe::Mode::Open);
            blinkerAndGlider(u);
            u.SetBorderMode(universe::Mode::Cyclic);
        });
        QTest::newRow("open, frame cells pressed") << Change([](auto &u, auto &) {
            u.SetBorderMode(universe::Mode::Open);
            u.toggleCell(0, 5);
            u.CopiaEspanso(false, 180, 7);
        });
        QTest::newRow("open, generations run onto the frame") << Change([](auto &u, auto &) {
            u.SetBorderMode(universe::Mode::Open);
            blinkerAndGlider(u);
            for (int i = 0; i < 12; ++i)
                u.NextGeneration();
        });
        QTest::newRow("cyclic, glider across the edge") << Change([](auto &u, auto &) {
            blinkerAndGlider(u);
            for (int i = 0; i < 12; ++i)
                u.NextGeneration();
        });
        QTest::newRow("open, interior cleared") << Change([](auto &u, auto &) {
            u.SetBorderMode(universe::Mode::Open);
            blinkerAndGlider(u);
            u.ClearInterior();
        });
        QTest::newRow("cyclic, cells set at once") << Change([](auto &u, auto &) {
            blinkerAndGlider(u);
            u.setCells(everyThirdCell());
        });
        QTest::newRow("open, cells set at once") << Change([](auto &u, auto &) {
            u.SetBorderMode(universe::Mode::Open);
            u.setCells(everyThirdCell());
            u.NextGeneration();
        });
        QTest::newRow("cyclic, blinkers across column 180") << Change([](auto &u, auto &) {
            for (int y : {10, 70, 150})
                for (int x : {179, 180, 0})
                    u.toggleCell(x, y);
            for (int i = 0; i < 3; ++i)
                u.NextGeneration();
        });
        QTest::newRow("open, blinkers beside column 180") << Change([](auto &u, auto &) {
            u.SetBorderMode(universe::Mode::Open);
            for (int y : {10, 70, 150})
                for (int dy : {-1, 0, 1})
                    u.toggleCell(178, y + dy);
            u.NextGeneration();
        });
        QTest::newRow("undone back to cyclic") << Change([](auto &u, auto &h) {
            blinkerAndGlider(u);
            h.record(u.state());
            u.SetBorderMode(universe::Mode::Open);
            h.undo(u);
        });
        QTest::newRow("redone to open") << Change([](auto &u, auto &h) {
            blinkerAndGlider(u);
            h.record(u.state());
            u.SetBorderMode(universe::Mode::Open);
            h.undo(u);
            h.redo(u);
        });
    }

    void agreesWithTheChanges()
    {
        QFETCH(Change, change);
        universe::Universe u;
        MarkerPicture picture(u);
        universe::History history;
        u.InitUniverse();
        change(u, history);
        picture.take();

        for (int x = 0; x <= universe::Last; ++x)
            for (int y = 0; y <= universe::Last; ++y) {
                const MarkerPicture::Marker &shown = picture.at(x, y);
                QVERIFY2(u.markerShown(x, y) == shown.visible, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                if (shown.visible)
                    QCOMPARE(u.markerColor(x, y), shown.color);
            }
    }
};

QTEST_GUILESS_MAIN(TestMarkerState)
#include "test_marker_state.moc"
