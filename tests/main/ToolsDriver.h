#pragma once

#include "KeyboardDriver.h"
#include "MainWindowDriver.h"

#include <QMessageBox>
#include <QPixmap>
#include <algorithm>

// What the tests of pasting and selecting share: the window's command states
// and messages, the pixels the user sees on the universe, cells in order.
struct ToolsDriver : MainWindowDriver {
    using Cells = QList<QPoint>;

    static Cells sorted(Cells cells)
    {
        std::sort(cells.begin(), cells.end(),
                  [](QPoint a, QPoint b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
        return cells;
    }

    // Start, Fine, Passo, Configura, Cancella, Memo, Carica, Esci, Sfondo, Ondrel: 1 when enabled.
    QString commandStates() const
    {
        QString states;
        for (const char *name : {"Start", "Fine", "Passo", "Configura", "Cancella", "Memo", "Carica", "Esci"})
            states += button(name)->isEnabledTo(&window) ? '1' : '0';
        states += surface()->isEnabledTo(&window) ? '1' : '0';
        states += window.isEnabled() ? '1' : '0';
        return states;
    }

    // Keys as the window system sends them, to the focused control.
    static void keys(const QStringList &keys) { KeyboardDriver::press(keys); }
    static void key(const QString &key) { KeyboardDriver::press(key); }

    // The pointer onto the middle of a cell.
    void pointAt(QPoint cell) const { move(3 * cell.x() + 1, 3 * cell.y() + 1); }
    // The keyboard cursor from where it starts (90, 90) onto a cell, the surface
    // reached with Tab.
    bool cursorTo(QPoint cell) const
    {
        if (!KeyboardDriver::tabTo(surface()))
            return false;
        const QPoint from = surface()->keyboardCursor()->cell();
        const int dx = cell.x() - from.x(), dy = cell.y() - from.y();
        for (int i = 0; i < std::abs(dx); ++i)
            key(dx > 0 ? "Right" : "Left");
        for (int i = 0; i < std::abs(dy); ++i)
            key(dy > 0 ? "Down" : "Up");
        return surface()->keyboardCursor()->cell() == cell;
    }
    // The middle pixel of a cell as the surface shows it, with what is drawn over it.
    QRgb shownCentre(QPoint cell) const
    {
        KeyboardDriver::settle();
        return surface()->grab().toImage().pixel(widgetPixel(3 * cell.x() + 1, 3 * cell.y() + 1));
    }
    QRgb shownPixel(int x, int y) const
    {
        KeyboardDriver::settle();
        return surface()->grab().toImage().pixel(widgetPixel(x, y));
    }
};
