// What the universe says it shows (markerShown, markerColor) against what it
// told the window through its marker reports, after every kind of change.

#include "History.h"
#include "engine/MarkerPicture.h"

#include <QtTest>

#include <functional>
#include <vector>

namespace {

using Change = std::function<void(universe::Universe &, universe::History &)>;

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
    void agreesWithTheReports_data()
    {
        QTest::addColumn<Change>("change");

        QTest::newRow("started") << Change([](auto &, auto &) {});
        QTest::newRow("cells drawn") << Change([](auto &u, auto &) { blinkerAndGlider(u); });
        QTest::newRow("opened") << Change([](auto &u, auto &) {
            blinkerAndGlider(u);
            u.SetBorderMode(1);
        });
        QTest::newRow("opened and closed again") << Change([](auto &u, auto &) {
            u.SetBorderMode(1);
            blinkerAndGlider(u);
            u.SetBorderMode(0);
        });
        QTest::newRow("open, frame cells pressed") << Change([](auto &u, auto &) {
            u.SetBorderMode(1);
            u.toggleCell(0, 5);
            u.CopiaEspanso(false, 180, 7);
        });
        QTest::newRow("open, generations run onto the frame") << Change([](auto &u, auto &) {
            u.SetBorderMode(1);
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
            u.SetBorderMode(1);
            blinkerAndGlider(u);
            u.ClearInterior();
        });
        QTest::newRow("undone back to cyclic") << Change([](auto &u, auto &h) {
            blinkerAndGlider(u);
            h.record(u.state());
            u.SetBorderMode(1);
            h.undo(u);
        });
        QTest::newRow("redone to open") << Change([](auto &u, auto &h) {
            blinkerAndGlider(u);
            h.record(u.state());
            u.SetBorderMode(1);
            h.undo(u);
            h.redo(u);
        });
    }

    void agreesWithTheReports()
    {
        QFETCH(Change, change);
        MarkerPicture picture;
        universe::Universe u(picture);
        universe::History history;
        u.InitUniverse();
        change(u, history);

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
