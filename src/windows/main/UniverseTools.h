#pragma once

#include "PastePreview.h"
#include "PatternStamp.h"
#include "Selection.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

class PatternDocument;
class PatternInbox;
class QAction;
class QKeyEvent;
class QWidget;
class Surface;
class WindowCommands;

// Building on the universe with patterns: a paste at a chosen cell
// (Ctrl+Shift+V), with its preview, flips, turns and modes, or in place
// (Ctrl+Alt+V, where the pattern's position puts it); and a selection
// (S, Ctrl+A) to clear, clear around, copy, cut, flip, turn and fill at random
// (Ctrl+5). They work while the universe takes presses; each change is one
// step of the history, and none changes what the commands can do.
//
// Its keys are commands of the main window (QActions, made from the window's
// table), each enabled only while it has a use: with no preview and no
// selection Escape stays "Stop" and Ctrl+C copies the whole universe. Space at
// the keyboard cursor, which marks a selection's corners, stays the surface's.
class UniverseTools : public QObject {
    Q_OBJECT

public:
    // `window` shows `surface` and takes the keys and the messages; the
    // clipboard's text comes as the inbox's Ctrl+V takes it.
    UniverseTools(PatternDocument &document, QWidget &window, Surface &surface, PatternInbox &inbox, int pitch);

    // Connects the tools to their commands in the window's commands.
    void connectCommands(const WindowCommands &commands);

    // A press on a cell of the universe; true when it was the tools' own.
    bool pressed(Qt::MouseButton button, QPoint cell);

    // Ctrl+C with a selection: copies it as RLE; false when there is none to copy.
    bool copySelection();
    bool canCopySelection() const;

    // What the title shows of the tools: "paste (or)", "select" or nothing.
    QString title() const;
    const PastePreview &preview() const { return preview_; }
    const Selection &selection() const { return selection_; }

signals:
    // Which of the tools' commands can be used has changed.
    void commandsChanged();
    void toolsChanged();  // title() has changed

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // When the commands have a use: the universe takes presses, and then...
    bool usable() const;
    bool previewing() const;     // ... a preview is shown
    bool building() const;       // ... no preview is
    bool turnable() const;       // ... a preview or a selection is
    bool selected() const;       // ... no preview but a selection is
    // Space at the keyboard cursor while selecting: a corner of the selection.
    bool markCorner(const QKeyEvent &event);
    // Enables each command while it has a use.
    void updateCommands();
    void moved(QPointF position);
    void released(Qt::MouseButton button);

    void startPaste();
    bool readPattern(const QByteArray &text, std::vector<universe::CellPoint> &cells);
    void previewPaste(const QByteArray &text);
    void startPasteInPlace();
    void pasteInPlace(const QByteArray &text);
    void place();
    void endPaste();
    void toggleSelecting();
    void selectLive();
    void turn(universe::Turn turn);
    void unselect();
    void turnSelection(universe::Turn turn);
    void clearSelection(bool inside);
    void cut();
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
    std::optional<universe::TurningCells> turning_;  // the selection's cells as the last turn left them
    QPoint lastCell_;  // under the pointer or the keyboard cursor, whichever moved last
    std::mt19937_64 random_{std::random_device{}()};
    std::vector<std::pair<QAction *, bool (UniverseTools::*)() const>> commands_;  // and when each has a use
};
