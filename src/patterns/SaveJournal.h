#pragma once

#include <QByteArray>
#include <QString>

// A save writes a temporary file beside its target and renames it over the
// target at the end. A save killed on the way (a crash, a power cut) leaves
// that temporary file behind; the journal remembers it, one small entry per
// save in progress in the program's state folder, so that the next start
// can remove it.

// The start of every temporary file name, followed by the writer's process id.
inline constexpr char SaveTemporaryPrefix[] = ".ondrel-save-";

// Where the program keeps what is its own: $XDG_STATE_HOME/ondrel, or
// ~/.local/state/ondrel when the variable is unset or not absolute.
QString programStateFolder();

// Notes the temporary file while it lives. A journal that cannot be written
// never stops a save: the temporary file is then only not cleaned up after
// a crash.
class SaveJournalEntry {
public:
    explicit SaveJournalEntry(const QByteArray &temporaryFile);
    ~SaveJournalEntry();
    SaveJournalEntry(const SaveJournalEntry &) = delete;
    SaveJournalEntry &operator=(const SaveJournalEntry &) = delete;

private:
    QByteArray entry_;
};

// A save is abandoned once its writer has ended and what it left (its
// entry, or its temporary file) has not changed for `minimumAgeSeconds`: a
// save in progress never is, however long it takes.

// Removes the temporary files of abandoned saves that the journal notes.
// Returns how many files were removed.
int removeAbandonedSaveTemporaries(int minimumAgeSeconds = 60);
// Removes `temporaryFile`, a save's temporary file by its name, if its save
// is abandoned; true when it was removed.
bool removeIfAbandoned(const QByteArray &temporaryFile, int minimumAgeSeconds = 60);
