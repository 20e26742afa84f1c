#pragma once

#include "main/MainWindowDriver.h"
#include "ArrowImage.h"
#include "Espanso.h"

#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <memory>

// A main window with the zoom window behind it, driven the way a user does:
// "Config", a right press on the universe to open the zoom window, presses on
// its squares and clicks on its buttons and arrows.
struct ZoomDriver {
    std::unique_ptr<Ondrel> main = std::make_unique<Ondrel>();

    // Shows the main window and clicks "Config", which makes the universe usable.
    bool start()
    {
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            return false;
        QTest::mouseClick(mainButton("Configura"), Qt::LeftButton);
        return main->surface()->isEnabled();
    }

    Espanso *zoom() const { return main->zoomWindow(); }
    Surface *zoomSurface() const { return zoom()->surface(); }

    // The main window, driven as a user does.
    MainWindowDriver ui() const { return {*main}; }
    QPushButton *mainButton(const char *name) const { return ui().button(name); }
    QPushButton *tool(const QString &name) const { return zoom()->findChild<QPushButton *>(name); }
    ArrowImage *arrow(int index) const
    {
        return zoom()->findChild<ArrowImage *>(QStringLiteral("Freccia%1").arg(index));
    }
    QString zoomText(const char *name) const
    {
        return zoom()->findChild<QLineEdit *>(QLatin1String(name))->text();
    }

    // Selects "Aperto", the open universe with its red frame.
    void chooseOpenUniverse() const { ui().clickOption(1); }

    // A left press on the universe toggles the cell (x, y).
    void toggleUniverseCell(int x, int y) const { ui().pressCell(x, y); }
    void toggleUniverseCells(const QList<QPoint> &cells) const
    {
        for (const QPoint &c : cells)
            toggleUniverseCell(c.x(), c.y());
    }
    QString mainText(const char *name) const { return ui().text(name); }

    // A right (or middle) press on the universe's cell (x, y) opens the zoom window there.
    void openAt(int x, int y, Qt::MouseButton button = Qt::RightButton) const
    {
        ui().openZoomAt(x, y, button);
    }

    // Widget pixels of the zoom surface: drawing-area pixel plus the border.
    static QPoint zoomPixel(int x, int y)
    {
        return QPoint(x + Surface::BorderWidth, y + Surface::BorderWidth);
    }
    static QPoint squareCentre(int i, int j) { return zoomPixel(12 * i + 6, 12 * j + 6); }

    void pressSquare(int i, int j, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mousePress(zoomSurface(), button, {}, squareCentre(i, j));
        QTest::mouseRelease(zoomSurface(), button, {}, squareCentre(i, j));
    }
    void pressAt(int x, int y) const
    {
        QTest::mousePress(zoomSurface(), Qt::LeftButton, {}, zoomPixel(x, y));
        QTest::mouseRelease(zoomSurface(), Qt::LeftButton, {}, zoomPixel(x, y));
    }
    void moveTo(int x, int y) const { QTest::mouseMove(zoomSurface(), zoomPixel(x, y)); }

    void toggleAll(const QList<QPoint> &cells) const
    {
        for (const QPoint &c : cells)
            pressSquare(c.x(), c.y());
    }

    // "Freccia0" .. "Freccia3" are the arrows; every other name is a button.
    void click(const QString &name) const
    {
        if (name.startsWith(QLatin1String("Freccia")))
            QTest::mouseClick(arrow(name.mid(7).toInt()), Qt::LeftButton, {}, QPoint(16, 16));
        else
            QTest::mouseClick(tool(name), Qt::LeftButton);
    }

    QList<QPoint> liveZoomCells() const
    {
        QList<QPoint> cells;
        for (int i = 0; i < 25; ++i)
            for (int j = 0; j < 25; ++j)
                if (zoom()->zoomCell(i, j))
                    cells << QPoint(i, j);
        return cells;
    }
    QList<QPoint> copyBufferCells() const
    {
        QList<QPoint> cells;
        for (int i = 0; i < 25; ++i)
            for (int j = 0; j < 25; ++j)
                if (zoom()->copyBuffer(i, j) == -1)
                    cells << QPoint(i, j);
        return cells;
    }
    // The buffer holds -1 and 0 and nothing else.
    bool copyBufferIsBoolean() const
    {
        for (int i = 0; i < 25; ++i)
            for (int j = 0; j < 25; ++j)
                if (zoom()->copyBuffer(i, j) != -1 && zoom()->copyBuffer(i, j) != 0)
                    return false;
        return true;
    }

    QColor squareColour(int i, int j) const
    {
        return zoomSurface()->shapeColor(zoom()->squareShape(i, j));
    }
    // Every square is blue exactly where its cell is live, button face elsewhere.
    bool squaresFollowCells() const
    {
        const QColor blue(0, 0, 255);
        const QColor dead = zoomSurface()->background();
        for (int i = 0; i < 25; ++i)
            for (int j = 0; j < 25; ++j)
                if (squareColour(i, j) != (zoom()->zoomCell(i, j) ? blue : dead))
                    return false;
        return true;
    }

    // The seam lines: the x of LineY, the y of LineX, or -1 when hidden.
    int lineYAt() const
    {
        const int id = zoom()->lineYShape();
        return zoomSurface()->isShapeVisible(id) ? zoomSurface()->line(id).x1() : -1;
    }
    int lineXAt() const
    {
        const int id = zoom()->lineXShape();
        return zoomSurface()->isShapeVisible(id) ? zoomSurface()->line(id).y1() : -1;
    }

    bool live(int x, int y) const { return ui().live(x, y); }
    bool markerShown(int x, int y) const { return ui().markerShown(x, y); }
    QList<QPoint> liveUniverseCells() const { return ui().liveCells(); }
};

inline QList<QPoint> sorted(QList<QPoint> cells)
{
    std::sort(cells.begin(), cells.end(), [](QPoint a, QPoint b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    return cells;
}
