#pragma once

#include "KeyboardCursor.h"
#include "Surface.h"

#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <QWindow>

// The keyboard as the window system drives it: every key goes to the widget
// that has the focus, and what the user sees is read from the window's own
// pixels on the screen (on the offscreen platform, its backing store), where
// a repaint that was missed still shows.
struct KeyboardDriver {
    static QWidget *focused()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : QApplication::activeWindow();
    }

    // A key as QKeySequence writes it ("Right", "Shift+Down", "Ctrl+O"), pressed
    // and let go; the release goes where the focus is then, which the press may
    // have moved to another window.
    static void press(const QString &keys)
    {
        const QKeyCombination key = QKeySequence(keys)[0];
        QTest::keyPress(focused(), key.key(), key.keyboardModifiers());
        settle();
        QTest::keyRelease(focused(), key.key(), key.keyboardModifiers());
    }
    static void press(const QStringList &keys)
    {
        for (const QString &key : keys)
            press(key);
    }
    static QStringList times(int n, const QString &key) { return QStringList(n, key); }

    // Tab until `target` has the focus; false when a whole round of the window does not reach it.
    static bool tabTo(QWidget *target)
    {
        for (int n = 0; n < 40; ++n) {
            if (QApplication::focusWidget() == target)
                return true;
            press(QStringLiteral("Tab"));
        }
        return QApplication::focusWidget() == target;
    }

    // The posted repaints of a few turns of the event loop, as happen before the user looks.
    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    }

    // What the screen shows of the surface's drawing area, its border included.
    static QImage screenOf(Surface *surface)
    {
        settle();
        QWidget *window = surface->window();
        const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
        return shot.copy(QRect(surface->mapTo(window, QPoint(0, 0)), surface->size()))
            .convertToFormat(QImage::Format_RGB32);
    }

    // The pixels of the cursor's outline, in the surface widget's coordinates.
    static QSet<QPoint> outlinePixels(const KeyboardCursor &cursor)
    {
        const QRect ring = cursor.outline().translated(Surface::BorderWidth, Surface::BorderWidth);
        QSet<QPoint> pixels;
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (int x = ring.left(); x <= ring.right(); ++x)
                if (x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom())
                    pixels << QPoint(x, y);
        return pixels;
    }

    // "" when the screen shows the surface's picture with the outline around the
    // cursor's cell, or with no outline at all, and nothing else; else the first
    // pixel that differs.
    static QString shownWithOutline(Surface *surface, bool outline)
    {
        const QImage screen = screenOf(surface);
        const QImage picture = surface->picture();
        QSet<QPoint> ring;
        if (outline && surface->keyboardCursor())
            ring = outlinePixels(*surface->keyboardCursor());
        const QRect area(Surface::BorderWidth, Surface::BorderWidth, picture.width(), picture.height());
        for (const QPoint &p : ring) {
            const QRgb seen = screen.pixel(p) & 0xffffff;
            if (seen != 0xffff00 && seen != 0x000000)
                return QStringLiteral("outline pixel (%1, %2) is #%3, not yellow or black")
                    .arg(p.x()).arg(p.y()).arg(seen, 6, 16, QLatin1Char('0'));
        }
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (ring.contains(QPoint(x, y)))
                    continue;
                const QRgb expected = picture.pixel(x - area.left(), y - area.top());
                if (screen.pixel(x, y) != expected)
                    return QStringLiteral("pixel (%1, %2) is #%3, the picture has #%4")
                        .arg(x).arg(y)
                        .arg(screen.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                        .arg(expected & 0xffffff, 6, 16, QLatin1Char('0'));
            }
        return QString();
    }
};
