#pragma once

#include "Universe.h"
#include "Surface.h"
#include "Ondrel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Drives the main window the way a user does: clicks on its buttons and presses
// on its drawing surface at drawing-area pixels.
struct MainWindowDriver {
    Ondrel &window;

    // Shows the window and makes it the active one, as it is when the user
    // types: shortcuts reach only the active window.
    [[nodiscard]] bool showActive() const
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    QPushButton *button(const char *name) const
    {
        auto *b = window.findChild<QPushButton *>(QLatin1String(name));
        Q_ASSERT(b);
        return b;
    }
    QRadioButton *option(int index) const
    {
        return window.findChild<QRadioButton *>(QStringLiteral("Bordo%1").arg(index));
    }
    QLineEdit *readOut(const char *name) const
    {
        return window.findChild<QLineEdit *>(QLatin1String(name));
    }
    QString text(const char *name) const { return readOut(name)->text(); }
    // The enabled state of the commands, the surface and the window, as '1'
    // and '0' in the order Start, Fine, Passo, Configura, Cancella, Memo,
    // Carica, Esci, Sfondo, Ondrel.
    QString commandStates() const
    {
        QString states;
        for (const char *name : {"Start", "Fine", "Passo", "Configura", "Cancella", "Memo", "Carica", "Esci"})
            states += button(name)->isEnabledTo(&window) ? '1' : '0';
        states += surface()->isEnabledTo(&window) ? '1' : '0';
        states += window.isEnabled() ? '1' : '0';
        return states;
    }
    Surface *surface() const { return window.surface(); }

    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void clickOption(int index) const { QTest::mouseClick(option(index), Qt::LeftButton, {}, QPoint(6, 8)); }

    // A position on the drawing area, as the widget sees it (inside the 2-pixel border).
    static QPoint widgetPixel(int x, int y) { return QPoint(x + Surface::BorderWidth, y + Surface::BorderWidth); }
    void press(int x, int y, Qt::MouseButton b = Qt::LeftButton) const
    {
        QTest::mousePress(surface(), b, {}, widgetPixel(x, y));
        QTest::mouseRelease(surface(), b, {}, widgetPixel(x, y));
    }
    // The pointer comes in from a neighbouring pixel, as a real one does: the
    // first move onto a window only makes it enter.
    void move(int x, int y) const
    {
        QTest::mouseMove(surface(), widgetPixel(x == 0 ? 1 : x - 1, y));
        QTest::mouseMove(surface(), widgetPixel(x, y));
    }
    // A left press in the middle of the cell's 3 x 3 pixels toggles it.
    void pressCell(int x, int y) const { press(3 * x + 1, 3 * y + 1); }
    // A right (or middle) press on the cell opens the zoom window there; the
    // opening disables the main window, which then gets no release.
    void openZoomAt(int x, int y, Qt::MouseButton b = Qt::RightButton) const
    {
        QTest::mousePress(surface(), b, {}, widgetPixel(3 * x + 1, 3 * y + 1));
        if (window.isEnabled())
            QTest::mouseRelease(surface(), b, {}, widgetPixel(3 * x + 1, 3 * y + 1));
    }

    bool live(int x, int y) const { return window.universe().Grid(x, y); }
    bool markerShown(int x, int y) const { return window.markerVisible(universe::markerIndex(x, y)); }
    // The live cells of Grid, by column then row.
    QList<QPoint> liveCells() const
    {
        QList<QPoint> cells;
        for (int x = 0; x <= universe::Last; ++x)
            for (int y = 0; y <= universe::Last; ++y)
                if (live(x, y))
                    cells << QPoint(x, y);
        return cells;
    }
    QRgb pixelOfCell(int x, int y) const { return surface()->picture().pixel(3 * x + 1, 3 * y + 1); }

    // Clicks "Start" and lets `during` act in the run's turns of the event
    // loop, once after each generation, until it returns true; the event loop
    // then goes on turning until the run ends by itself or `during` has
    // ended it.
    void run(const std::function<bool()> &during) const
    {
        click("Start");
        // Started after the click, the zero timer comes after the run's turn.
        QTimer tick;
        tick.setInterval(0);
        bool acting = true;
        bool ended = false;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (acting && during())
                acting = false;
            ended = !window.isRunning();
        });
        tick.start();
        // The test's own event loop, turning until the run has ended; a
        // QEventLoop would not turn at all once a close request in an earlier
        // run has told the application to quit.
        const QDeadlineTimer deadline(std::chrono::minutes(2));
        while (!ended) {
            if (deadline.hasExpired())
                qFatal("the run did not end within two minutes");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    // Clicks "Start" on a universe that dies out, and lets the run go until it ends.
    void runUntilItEnds() const
    {
        run([] { return true; });
    }

    // Clicks "Start" and then "Stop" as soon as the generation counter shows `generations`.
    void runFor(int generations) const
    {
        run([&] {
            if (text("Iterazioni").toInt() < generations)
                return false;
            click("Fine");
            return true;
        });
    }

    // The text of the message shown over the window, empty when none is.
    QString message() const
    {
        for (QMessageBox *box : window.findChildren<QMessageBox *>())
            if (box->isVisible())
                return box->text();
        return QString();
    }
    void closeMessages() const
    {
        for (QMessageBox *box : window.findChildren<QMessageBox *>())
            box->close();
        QCoreApplication::processEvents();
    }
};
