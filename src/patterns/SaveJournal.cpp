#include "SaveJournal.h"

#include "FileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray journalFolder()
{
    return bytesOfPath(programStateFolder() + QStringLiteral("/saves"));
}

// Each folder on the way is the user's alone, as the state folder should be.
bool makePrivateFolder(const QByteArray &folder)
{
    const int slash = folder.lastIndexOf('/');
    if (slash > 0) {
        struct stat status;
        const QByteArray parent = folder.left(slash);
        if (::stat(parent.constData(), &status) != 0 && !makePrivateFolder(parent))
            return false;
    }
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

bool writerAlive(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// The entry names "<pid>-<random>" and holds the temporary file's path; the
// temporary file names SaveTemporaryPrefix "<pid>-<random>".
pid_t writerOf(const QByteArray &entryName)
{
    bool ok = false;
    const pid_t pid = pid_t(entryName.left(entryName.indexOf('-')).toLong(&ok));
    return ok ? pid : 0;
}

bool abandoned(pid_t writer, const struct stat &left, int minimumAgeSeconds)
{
    return !writerAlive(writer) && ::time(nullptr) - left.st_mtime >= minimumAgeSeconds;
}

QByteArray contentOf(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[8192];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

// Only a regular file of this user that is named as the writer named its
// temporaries is removed: an entry can never make the program delete
// anything else.
void removeTemporary(const QByteArray &path, pid_t writer)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (!name.startsWith(QByteArray(SaveTemporaryPrefix) + QByteArray::number(writer) + '-'))
        return;
    struct stat status;
    if (::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
        ::unlink(path.constData());
}

}  // namespace

QString programStateFolder()
{
    const QString state = pathFromBytes(qgetenv("XDG_STATE_HOME"));
    const QString base = QDir::isAbsolutePath(state) ? state : homeFolder() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/ondrel"));
}

SaveJournalEntry::SaveJournalEntry(const QByteArray &temporaryFile)
{
    const QByteArray folder = journalFolder();
    if (!makePrivateFolder(folder))
        return;
    const QByteArray entry = folder + '/' + QByteArray::number(::getpid()) + '-'
                             + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    const int fd = ::open(entry.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, temporaryFile.constData(), size_t(temporaryFile.size())) == temporaryFile.size();
    ::close(fd);
    if (written)
        entry_ = entry;
    else
        ::unlink(entry.constData());
}

SaveJournalEntry::~SaveJournalEntry()
{
    if (!entry_.isEmpty())
        ::unlink(entry_.constData());
}

int removeAbandonedSaveTemporaries(int minimumAgeSeconds)
{
    const QByteArray folder = journalFolder();
    int removed = 0;
    for (const FolderEntry &listed : folderEntries(pathFromBytes(folder))) {
        const QByteArray entryName = bytesOfPath(listed.name);
        const QByteArray entry = folder + '/' + entryName;
        struct stat status;
        if (::lstat(entry.constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const pid_t writer = writerOf(entryName);
        if (!abandoned(writer, status, minimumAgeSeconds))
            continue;
        const QByteArray temporary = contentOf(entry);
        struct stat before;
        const bool existed = ::lstat(temporary.constData(), &before) == 0;
        removeTemporary(temporary, writer);
        removed += existed && ::lstat(temporary.constData(), &before) != 0;
        ::unlink(entry.constData());
    }
    return removed;
}

bool removeIfAbandoned(const QByteArray &temporaryFile, int minimumAgeSeconds)
{
    const QByteArray name = temporaryFile.mid(temporaryFile.lastIndexOf('/') + 1);
    if (!name.startsWith(SaveTemporaryPrefix))
        return false;
    const pid_t writer = writerOf(name.mid(int(sizeof SaveTemporaryPrefix) - 1));
    struct stat status;
    if (::lstat(temporaryFile.constData(), &status) != 0 || !abandoned(writer, status, minimumAgeSeconds))
        return false;
    removeTemporary(temporaryFile, writer);
    return ::lstat(temporaryFile.constData(), &status) != 0;
}
