// The counters' read-outs at every size of number: the text on screen is the
// whole number or, past what the box can hold, a compact form of it, and the
// exact number is in the tooltip and the accessible description.

#include "Controls.h"
#include "CounterReadOut.h"
#include "MainWindowDriver.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QGroupBox>
#include <QtTest>

class CountersTest : public QObject {
    Q_OBJECT

private slots:
    void everyNumberIsReadable_data()
    {
        QTest::addColumn<int>("boxWidth");  // Cellule is 41 pixels wide, Iterazioni 49
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("shown");  // empty: the exact number
        QTest::newRow("0") << 49 << qint64(0) << "";
        QTest::newRow("32761 live cells") << 41 << qint64(32761) << "";
        QTest::newRow("999999") << 49 << qint64(999999) << "";
        QTest::newRow("1000000") << 49 << qint64(1000000) << "";
        QTest::newRow("4730977") << 49 << qint64(4730977) << "";
        QTest::newRow("47309770") << 49 << qint64(47309770) << "";
        QTest::newRow("473097700") << 49 << qint64(473097700) << "473 M";
        QTest::newRow("2147483647") << 49 << qint64(2147483647) << "2.15 G";
    }
    void everyNumberIsReadable()
    {
        QFETCH(int, boxWidth);
        QFETCH(qint64, value);
        QFETCH(QString, shown);
        // The read-out as the main window builds it.
        QWidget window;
        useSmallFont(&window);
        QGroupBox *group = makeGroup(&window, "Frame0", QStringLiteral("Iterazioni"), {0, 0, boxWidth + 16, 41});
        QLineEdit *box = makeReadOut(group, "Iterazioni", {8, 16, boxWidth, 19}, QStringLiteral("0"));
        CounterReadOut counter(box, {QStringLiteral("generation"), QStringLiteral("generations")},
                               QStringLiteral("The generations."));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        counter.show(value);
        counter.showDetails();
        const QString exact = QString::number(value);
        QCOMPARE(box->text(), shown.isEmpty() ? exact : shown);
        // The whole text lies inside the box, in a legible font.
        QVERIFY2(QFontMetrics(box->font()).horizontalAdvance(box->text()) <= boxWidth - 6,
                 qPrintable(QStringLiteral("%1 px in a %2 px box").arg(QFontMetrics(box->font()).horizontalAdvance(box->text())).arg(boxWidth)));
        QVERIFY(box->font().pixelSize() >= 8);
        QCOMPARE(box->toolTip(), exact + " generations");
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Description), exact + " generations. The generations.");
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Iterazioni"));
    }

    void compactForm_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("compact");
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("4730977") << qint64(4730977) << "4.73 M";
        QTest::newRow("9999999") << qint64(9999999) << "10.0 M";
        QTest::newRow("999999999") << qint64(999999999) << "1.00 G";
        QTest::newRow("12345678") << qint64(12345678) << "12.3 M";
        QTest::newRow("123456789") << qint64(123456789) << "123 M";
    }
    void compactForm()
    {
        QFETCH(qint64, value);
        QFETCH(QString, compact);
        QCOMPARE(CounterReadOut::compact(value), compact);
    }

    // One of a thing is said in the singular, any other number in the plural.
    void theUnitAgreesWithTheNumber_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("cellule");
        QTest::addColumn<QString>("iterazioni");
        // Of three cells in a diagonal line the middle one lives one step more.
        QTest::newRow("one step") << 1 << "1 live cell" << "1 generation";
        QTest::newRow("two steps") << 2 << "0 live cells" << "2 generations";
    }
    void theUnitAgreesWithTheNumber()
    {
        QFETCH(int, steps);
        QFETCH(QString, cellule);
        QFETCH(QString, iterazioni);
        Ondrel window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MainWindowDriver ui{window};
        ui.click("Configura");
        for (int d = 9; d <= 11; ++d)
            ui.pressCell(d, d);
        for (int i = 0; i < steps; ++i)
            ui.click("Passo");
        QCOMPARE(ui.readOut("Cellule")->toolTip(), cellule);
        QCOMPARE(ui.readOut("Iterazioni")->toolTip(), iterazioni);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(ui.readOut("Iterazioni"));
        QVERIFY(accessible->text(QAccessible::Description).startsWith(iterazioni + "."));
    }

    // In the window: the counters' tooltips follow the numbers they show.
    void theWindowsCountersCarryTheirExactNumbers()
    {
        Ondrel window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MainWindowDriver ui{window};
        ui.click("Configura");
        for (int x = 10; x <= 12; ++x)
            ui.pressCell(x, 10);
        ui.click("Passo");
        ui.click("Passo");
        QCOMPARE(ui.readOut("Cellule")->toolTip(), QStringLiteral("3 live cells"));
        QCOMPARE(ui.readOut("Iterazioni")->toolTip(), QStringLiteral("2 generations"));
    }

    // At a pace the screen can follow, each generation's counters reach the
    // screen as soon as it is done, the first one's too.
    void aSlowRunShowsEveryGeneration()
    {
        Ondrel window;
        MainWindowDriver ui{window};
        QVERIFY(ui.showActive());
        ui.click("Configura");
        for (int x = 10; x <= 12; ++x)
            ui.pressCell(x, 10);
        for (int i = 0; i < 5; ++i)  // from as fast as possible down to 10 generations a second
            QTest::keyClick(&window, Qt::Key_Minus);
        QCOMPARE(window.pace().generationsPerSecond(), 10);
        QStringList painted;
        ui.run([&] {
            painted << QStringLiteral("%1:%2").arg(ui.text("Iterazioni"), ui.readOut("Iterazioni")->updatesEnabled() ? "painted" : "held");
            if (ui.text("Iterazioni").toInt() < 2)
                return false;
            ui.click("Fine");
            return true;
        });
        QCOMPARE(painted.first(), QStringLiteral("1:painted"));
        QVERIFY2(!painted.join(' ').contains("held"), qPrintable(painted.join(' ')));
    }
};

QTEST_MAIN(CountersTest)
#include "test_counters.moc"
