#pragma once

class QWidget;

// What Qt's window API does not tell an X window manager, or not to the
// screen pixel. Each function creates the native window it needs; on a
// platform other than X11 the first does nothing and the second is a plain
// setGeometry.

// Tells the window manager, in the Motif hints that X window managers read,
// that a top-level window has a caption and a border but no window menu and
// no minimise, maximise or close button, and whether it can be resized (from
// its minimum and maximum size). Qt states only the functions, not the
// decorations, and the move and resize functions even for a fixed window.
// Window managers differ in how much of this they follow: openbox, for one,
// draws its three buttons whatever a window asks for.
void askForNoControlBox(QWidget *window);

// Puts the client area of the hidden top-level `window` onto the client area
// of `target`, whatever frames a window manager gives either. Qt places
// windows in logical pixels, and on a scaled screen a frame border of one
// screen pixel puts a client area between two of them.
void placeClientAreaOn(QWidget *window, QWidget *target);
