#pragma once

#include "PastePreview.h"
#include "PatternStamp.h"
#include "Selection.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>
#include <random>

class QKeyEvent;
class QWidget;
class Surface;
namespace universe {
class EditableUniverse;
}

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
    class Host {
    public:
        virtual QWidget *window() = 0;  // its keys; the messages
        virtual universe::EditableUniverse &editableUniverse() = 0;  // a step of the history
        // The clipboard's pattern text as Ctrl+V takes it, given to `then`
        // once it has come; `then` is not called when it was refused, which
        // the host has said.
        virtual void clipboardPatternText(const std::function<void(const QByteArray &)> &then) = 0;
        virtual void toolsChanged() = 0;  // title() has changed
    protected:
        ~Host() = default;
    };

    UniverseTools(Host &host, Surface &surface, universe::Universe &universe, int pitch);

    // A press on a cell of the universe; true when it was the tools' own.
    bool pressed(Qt::MouseButton button, QPoint cell);

    // What the title shows of the tools: "paste (or)", "select" or nothing.
    QString title() const;
    const PastePreview &preview() const { return preview_; }
    const Selection &selection() const { return selection_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Does what the key asks, or with act false only says whether it would.
    bool key(const QKeyEvent &event, QObject *receiver, bool act);
    void moved(QPointF position);
    void released(Qt::MouseButton button);
    void startPaste();
    void previewPaste(const QByteArray &text);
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

    Host &host_;
    Surface &surface_;
    universe::Universe &universe_;
    int pitch_;
    PastePreview preview_;
    Selection selection_;
    QPoint lastCell_;  // under the pointer or the keyboard cursor, whichever moved last
    std::mt19937_64 random_{std::random_device{}()};
};
