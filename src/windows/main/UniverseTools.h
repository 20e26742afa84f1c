#pragma once

#include "PastePreview.h"
#include "PatternStamp.h"
#include "Selection.h"

#include <QObject>
#include <QPoint>
#include <optional>
#include <random>

class PatternDocument;
class PatternInbox;
class QKeyEvent;
class QWidget;
class Surface;

// Building on the universe with patterns: a paste at a chosen cell
// (Ctrl+Shift+V), with its preview, flips, turns and modes; and a selection
// (S, Ctrl+A) to clear, clear around, copy, cut, flip, turn and fill at random
// (Ctrl+5). They work while the universe takes presses; each change is one
// step of the history, and none changes what the commands can do.
//
// The keys are taken before the window's shortcuts and its focused control
// see them, and only while they have a use: with no preview and no selection
// Escape stays "Stop" and Ctrl+C copies the whole universe.
class UniverseTools : public QObject {
    Q_OBJECT

public:
    // `window` shows `surface` and takes the keys and the messages; the
    // clipboard's text comes as the inbox's Ctrl+V takes it.
    UniverseTools(PatternDocument &document, QWidget &window, Surface &surface, PatternInbox &inbox, int pitch);

    // A press on a cell of the universe; true when it was the tools' own.
    bool pressed(Qt::MouseButton button, QPoint cell);

    // What the title shows of the tools: "paste (or)", "select" or nothing.
    QString title() const;
    const PastePreview &preview() const { return preview_; }
    const Selection &selection() const { return selection_; }

signals:
    void toolsChanged();  // title() has changed

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Does what the key asks, or with act false only says whether it would.
    bool key(const QKeyEvent &event, QObject *receiver, bool act);
    void moved(QPointF position);
    void released(Qt::MouseButton button);

    void startPaste();
    void place();
    void endPaste();
    void toggleSelecting();
    void selectLive();
    void turnSelection(universe::Turn turn);
    void copySelection();
    void fill();
    // One step of the history, when the cells change at all.
    void change(const universe::Bits &cells);
    QPoint cellOf(QPointF position) const;

    const universe::Universe &universe() const;

    PatternDocument &document_;
    QWidget &window_;
    Surface &surface_;
    PatternInbox &inbox_;
    int pitch_;
    PastePreview preview_;
    Selection selection_;
    QPoint lastCell_;  // under the pointer or the keyboard cursor, whichever moved last
    std::mt19937_64 random_{std::random_device{}()};
};
