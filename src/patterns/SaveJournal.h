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

// Removes the temporary files of saves whose writer is gone and whose entry
// is older than `minimumAgeSeconds`: a running save is never touched.
// Returns how many files were removed.
int removeAbandonedSaveTemporaries(int minimumAgeSeconds = 60);
