#pragma once

#include <QString>

#include <cstddef>
#include <deque>

// The file the document's pattern came from, and whether the universe has
// changed since that file was read or written, kept step by step beside the
// undo history: every step keeps the file as it was before it, so that an
// undo or a redo brings back the name and its mark with the universe. An
// undo back to the step at which the file was loaded or saved takes the mark
// away again.
class DocumentFile {
public:
    struct Name {
        QString path;  // empty: a pattern of no file
        bool changed = false;
        bool operator==(const Name &) const = default;
    };

    const Name &current() const { return current_; }

    // A step of the history: the universe changes from what it held.
    void recorded();
    void undone();
    void redone();
    // The history keeps these many steps each way; it drops its oldest first.
    void keepSteps(std::size_t undoSteps, std::size_t redoSteps);

    // The universe now holds the pattern read from `path`, unchanged; an empty
    // path is a pattern of no file (a pasted text, Clear, a kept session).
    void cameFrom(const QString &path);
    // The universe was written to `path`: the other steps of the history that
    // named that file differ from what it now holds.
    void savedTo(const QString &path);

private:
    Name current_;
    std::deque<Name> undo_, redo_;
};
