// Pattern files on disk: what is refused before a byte is read (FIFOs,
// devices, sockets, folders, also behind links and also when swapped in after
// the listing), what the load dialog's lists show, progress and cancel of a
// long read, and saves that fail with their real cause and the old file intact.

#include "AsOrdinaryUser.h"
#include "Background.h"
#include "FileList.h"
#include "FileName.h"
#include "FolderList.h"
#include "PatternFile.h"
#include "PatternFormat.h"
#include "SaveJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A read that blocks ends the test run with a message instead of hanging it.
class Watchdog {
public:
    // Arms the process's alarm for the scope of this object; the process has just one such alarm,
    // so a second Watchdog would reset the first one's countdown, and destroying either would
    // cancel it.
    explicit Watchdog(unsigned seconds)
    {
        // The handler may interrupt code at an arbitrary point, so it keeps to write() and
        // _exit(), which are async-signal-safe. _exit() skips destructors and exit handlers, and
        // its status 1 makes the run count as failed.
        std::signal(SIGALRM, [](int) {
            const char message[] = "FAIL: the read blocked\n";
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, message, sizeof message - 1);
            _exit(1);
        });
        alarm(seconds);
    }
    // alarm(0) cancels the pending signal; otherwise it would end a later test that has nothing to
    // do with this read.
    ~Watchdog() { alarm(0); }
};

// The seconds apply to one guarded scope, not to the whole run: a loop of SwapRounds guarded reads
// starts a new countdown in each round.
enum { WatchdogSeconds = 10, SwapRounds = 20000 };

ReadOutcome readGuarded(const QString &path, Progress *progress = nullptr)
{
    pattern::Reader reader(pattern::MaxBound);
    const Watchdog watchdog(WatchdogSeconds);
    return readPatternFile(path, reader, progress);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The marker text keeps a file that cannot be opened apart from an empty one, which gives an empty
// array. Not to be used on a FIFO without a writer, as the open would wait.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Binding is what creates the entry in the file system, and the entry stays after the descriptor
// is closed. No one listens on it; the tests need just its type.
bool makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit sun_path with a terminating zero, hence the refusal at equal length. The
    // structure starts zeroed, so the copied bytes are already terminated.
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Fails if the name is taken. The two kinds in makeEntry that link to a FIFO both create "fifo" in
// the folder, so one folder can hold just one of them.
bool makeFifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }

// Puts an entry of the given kind at `path`; its neighbours in `folder`.
bool makeEntry(const QString &kind, const QString &folder, const QString &path)
{
    // Makes the link at `path` itself, while `target` may be a neighbour created just before, a
    // device, or nothing at all.
    const auto link = [&](const QString &target) { return QFile::link(target, path); };
    if (kind == "file")
        return writeFile(path, "5,7\r\n");
    if (kind == "FIFO")
        return makeFifo(path);
    if (kind == "link to a FIFO")
        return makeFifo(folder + "/fifo") && link(folder + "/fifo");
    if (kind == "link to a link to a FIFO")
        return makeFifo(folder + "/fifo") && QFile::link(folder + "/fifo", folder + "/inner") &&
               link(folder + "/inner");
    if (kind == "link to /dev/ptmx")
        return link("/dev/ptmx");
    if (kind == "link to /dev/null")
        return link("/dev/null");
    if (kind == "socket")
        return makeSocket(path);
    if (kind == "link to a socket")
        return makeSocket(folder + "/socket") && link(folder + "/socket");
    if (kind == "folder")
        return QDir().mkdir(path);
    if (kind == "link to a folder")
        return QDir().mkdir(folder + "/sub") && link(folder + "/sub");
    if (kind == "dangling link")
        return link(folder + "/nowhere");
    // An unknown kind fails the caller's check, so a misspelt data row shows up as a failed test
    // and not as a missing entry.
    return false;
}

// Replaces the entry at `path` in one step, as someone racing the user would.
bool swapEntry(const QString &kind, const QString &folder, const QString &path)
{
    // The entry is built under another name in the same folder and then renamed over the old one,
    // so `path` has no moment without an entry. The kind must not be a folder when a file is
    // there: rename() refuses to put a folder over a file.
    const QString staged = folder + "/staged";
    return makeEntry(kind, folder, staged) &&
           ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) == 0;
}

// Row order is kept, so comparing the result with an expected list checks the sorting along with
// the contents.
QStringList texts(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// System brings in FIFOs, sockets and dangling links, and Hidden the names that start with a dot,
// such as the ".ondrel-save-" temporaries. Without both, a leftover of a failed save would go
// unnoticed. Sorted by name and joined with blanks: "link.lif store".
QString listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name).join(' ');
}

// Permission bits in octal without a leading zero, as in "644", with the set-id and sticky bits
// included. lstat() looks at a link itself, not at its target.
QString modeOf(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    return QString::number(status.st_mode & 07777, 8);
}

bool setMode(const QString &path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }

// What the name is, and what it leads to.
QString typeOf(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    // Reads the shared `status`, which is filled by the call passed as its argument; on failure
    // the stale contents are not looked at.
    const auto type = [&](int result) { return result == 0 ? QString::number(status.st_mode & S_IFMT, 8) : "none"; };
    return type(::lstat(name.constData(), &status)) + " -> " + type(::stat(name.constData(), &status));
}

// Valid records, exactly `size` bytes of them (at least a record's worth):
// blanks before the last line break make up the rest.
QByteArray recordsOfSize(qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    // The first number runs from 0 to 180, then the second moves on by one, so records repeat
    // after 181 * 181 = 32761 lines.
    for (int i = 0;; ++i) {
        const QByteArray record =
            QByteArray::number(i % 181) + ',' + QByteArray::number((i / 181) % 181) + "\r\n";
        if (out.size() + record.size() > size)
            break;
        out += record;
    }
    // The last line break is taken off and put back behind the blanks. For size 12, "0,0" and
    // "1,0" with their breaks take 10 bytes and a third record would make 15; chopping leaves 8,
    // two blanks and the break bring it to 12.
    out.chop(2);
    out += QByteArray(size - out.size() - 2, ' ') + "\r\n";
    return out;
}

// Changes the file under the read once its first chunk is in.
struct ChangingProgress : Progress {
    ChangingProgress(QByteArray file, QByteArray change) : file(std::move(file)), change(std::move(change)) {}
    bool carryOn(std::int64_t, std::int64_t) override
    {
        const int fd = ::open(file.constData(), O_WRONLY | (change == "truncate" ? 0 : O_APPEND));
        if (fd < 0)
            return false;
        if (change == "truncate")
            changed = ::ftruncate(fd, 1000) == 0;
        else if (change == "grow" || !changed)
            changed = ::write(fd, "1,1\r\n", 5) == 5;
        ::close(fd);
        return true;
    }
    QByteArray file, change;
    bool changed = false;
};

// Notes every report and cancels at the report numbered `cancelAt` (from 1).
struct RecordingProgress : Progress {
    explicit RecordingProgress(int cancelAt = 0) : cancelAt(cancelAt) {}
    bool carryOn(std::int64_t bytesRead, std::int64_t fileSize) override
    {
        reports.push_back({bytesRead, fileSize});
        return int(reports.size()) != cancelAt;
    }
    int cancelAt;
    std::vector<std::pair<qint64, qint64>> reports;
};

// A tmpfs of 64 KB mounted over a folder, to fill up for real.
class SmallDisk {
public:
    // Mounting takes privileges the test run may lack. Failure is kept as a state with its reason,
    // so the test can skip instead of fail.
    explicit SmallDisk(const QString &at) : at_(QFile::encodeName(at))
    {
        mounted_ = ::mount("tmpfs", at_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
        // errno must be read right after the failed mount(), before another call can overwrite it.
        if (!mounted_)
            why_ = qt_error_string(errno);
    }
    ~SmallDisk()
    {
        // The mount has to go before the temporary folder can be deleted. MNT_DETACH takes it out
        // of the tree even if something on it is still open.
        if (mounted_)
            ::umount2(at_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString why() const { return why_; }

    // Fills the disk with one file, then gives back `free` bytes of it.
    bool leaveFree(qint64 free) const
    {
        const QByteArray filler = at_ + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const std::vector<char> page(4096, 'x');
        qint64 size = 0;
        // Writes until one fails, counting what was really written, since a write near the end may
        // be short.
        for (ssize_t n; (n = ::write(fd, page.data(), page.size())) > 0;)
            size += n;
        // errno still belongs to the last write here, so this must stay ahead of close(). A stop
        // for another cause than a full disk counts as failure, as does a filler too small to give
        // `free` bytes back.
        const bool shrunk = errno == ENOSPC && size >= free && ::ftruncate(fd, size - free) == 0;
        ::close(fd);
        return shrunk && freeBytes() == free;
    }

    qint64 freeBytes() const
    {
        struct statvfs disk;
        // f_bavail counts blocks of f_frsize bytes, so the product is in bytes. -1 marks a failed
        // call and cannot equal a requested amount.
        return ::statvfs(at_.constData(), &disk) == 0 ? qint64(disk.f_bavail) * qint64(disk.f_frsize) : -1;
    }

private:
    QByteArray at_;
    bool mounted_ = false;
    QString why_;
};

}  // namespace

class TestPatternFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsARegularFile();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void refusesAFileSwappedAfterTheListing_data();
    void refusesAFileSwappedAfterTheListing();
    void neverBlocksWhileTheFileIsSwappedBackAndForth();
    void refusesAFileWithoutReadPermission();
    void refusesAFaultyPattern();
    void readsALargeFileAsItsBytes_data();
    void readsALargeFileAsItsBytes();

    void fileListShowsOnlyRegularFiles();
    void folderListShowsOnlyFolders();

    void reportsProgressThroughALargeFile_data();
    void reportsProgressThroughALargeFile();
    void cancelStopsTheRead_data();
    void cancelStopsTheRead();

    void savesAndReplaces();
    void keepsTheModeOfTheReplacedFile();
    void savesThroughALink();
    void refusesToSave_data();
    void refusesToSave();
    void fullDiskNamesItsCause_data();
    void fullDiskNamesItsCause();
    void refusesAFileThatChangesWhileRead_data();
    void refusesAFileThatChangesWhileRead();
    void linksInASharedStickyFolder_data();
    void linksInASharedStickyFolder();
    void keepsTheOwnerOfTheReplacedFile();
    void removesTheTemporaryFilesOfAbandonedSaves();
    void hostileJournalEntriesRemoveNothing_data();
    void hostileJournalEntriesRemoveNothing();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();

private:
    // Valid between init() and cleanup() only, as it goes through dir_.
    QString path(const QString &name) const { return dir_->filePath(name); }

    // Held by pointer so that cleanup() can destroy it, which deletes the folder with its
    // contents, and init() can make the next one.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestPatternFile::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Open to everyone, so the checks as an ordinary user reach inside.
    QFile::setPermissions(dir_->path(), QFileDevice::Permissions(0x7755));
}

void TestPatternFile::cleanup() { dir_.reset(); }

// --- Reading ----------------------------------------------------------------

void TestPatternFile::readsARegularFile()
{
    QVERIFY(writeFile(path("glider.lif"), "5,7\r\n12,3\r\n"));
    QVERIFY(QFile::link(path("glider.lif"), path("link.lif")));
    // The same file is read by its name and through a link: refusing links as such would be wrong,
    // what counts is where they lead.
    for (const QString name : {"glider.lif", "link.lif"}) {
        pattern::Reader reader(pattern::MaxBound);
        const ReadOutcome outcome = readPatternFile(path(name), reader);
        QCOMPARE(outcome.status, ReadOutcome::Read);
        QCOMPARE(outcome.reason, QString());
        QCOMPARE(reader.cells(), (std::vector<pattern::Cell>{{5, 7}, {12, 3}}));
    }
}

void TestPatternFile::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    // Without a writer, opening a FIFO for reading waits for one; reading a
    // terminal's master waits for its slave.
    QTest::newRow("FIFO") << "FIFO" << "not a regular file";
    QTest::newRow("link to a FIFO") << "link to a FIFO" << "not a regular file";
    QTest::newRow("link to a link to a FIFO") << "link to a link to a FIFO" << "not a regular file";
    QTest::newRow("link to /dev/ptmx") << "link to /dev/ptmx" << "not a regular file";
    // Reading this device would end at once with no bytes, so without a check of the type it would
    // pass for an empty pattern.
    QTest::newRow("link to /dev/null") << "link to /dev/null" << "not a regular file";
    QTest::newRow("socket") << "socket" << "not a regular file";
    QTest::newRow("link to a socket") << "link to a socket" << "not a regular file";
    QTest::newRow("folder") << "folder" << "it is a folder, not a file";
    QTest::newRow("link to a folder") << "link to a folder" << "it is a folder, not a file";
    // The link exists but its target does not, and the message is the one for a missing file.
    QTest::newRow("dangling link") << "dangling link" << "the file does not exist";
}

void TestPatternFile::refusesWhatIsNotARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QVERIFY(makeEntry(kind, dir_->path(), path("p.lif")));
    const ReadOutcome outcome = readGuarded(path("p.lif"));
    QCOMPARE(outcome.status, ReadOutcome::Refused);
    QCOMPARE(outcome.reason, reason);
}

void TestPatternFile::refusesAFileSwappedAfterTheListing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("link to a FIFO") << "link to a FIFO";
    QTest::newRow("link to /dev/ptmx") << "link to /dev/ptmx";
}

void TestPatternFile::refusesAFileSwappedAfterTheListing()
{
    QFETCH(QString, kind);

    QVERIFY(writeFile(path("p.lif"), "5,7\r\n"));
    FileList list;
    list.setFolder(dir_->path());
    // Shows that the list took the entry while it was a regular file, so the refusal below cannot
    // come from the listing.
    QCOMPARE(texts(list), QStringList{"p.lif"});

    QVERIFY(swapEntry(kind, dir_->path(), path("p.lif")));
    // The list is not refreshed after the swap: its old row still offers the name, as it would to
    // a user who picks it now.
    const ReadOutcome outcome = readGuarded(path(list.item(0)->text()));
    QCOMPARE(outcome.status, ReadOutcome::Refused);
    QCOMPARE(outcome.reason, QStringLiteral("not a regular file"));
}

void TestPatternFile::neverBlocksWhileTheFileIsSwappedBackAndForth()
{
    // Between any look at the name and the open, the name may change: only
    // the opened file can be judged. Each read meets one or the other.
    QVERIFY(writeFile(path("regular"), "5,7\r\n"));
    QVERIFY(makeFifo(path("fifo")));
    const QByteArray target = QFile::encodeName(path("p.lif"));
    std::atomic<bool> stop = false;
    QFuture<void> swapper = background::run([&] {
        for (int i = 0; !stop; ++i) {
            const QByteArray from = QFile::encodeName(path(i % 2 ? "fifo" : "regular"));
            const QByteArray staged = QFile::encodeName(path("staged"));
            if (::link(from.constData(), staged.constData()) == 0)
                ::rename(staged.constData(), target.constData());
        }
    });
    QSet<QString> seen;
    for (int i = 0; i < SwapRounds; ++i) {
        const ReadOutcome outcome = readGuarded(path("p.lif"));
        seen << (outcome.read() ? QStringLiteral("read") : outcome.reason);
    }
    stop = true;
    swapper.waitForFinished();
    seen.remove(QStringLiteral("the file does not exist"));  // before the first swap
    QVERIFY2((seen - QSet<QString>{"read", "not a regular file"}).isEmpty(), qPrintable(seen.values().join(", ")));
}

void TestPatternFile::refusesAFileWithoutReadPermission()
{
    QVERIFY(writeFile(path("secret.lif"), "5,7\r\n"));
    // Leaves write permission alone, so the file's type is fine and only the open for reading can
    // fail.
    QVERIFY(QFile::setPermissions(path("secret.lif"), QFileDevice::WriteOwner));
    ReadOutcome outcome;
    {
        // Root may read a file whatever its mode, so the read has to be made as another user. The
        // block ends that object's life before the outcome is compared.
        AsOrdinaryUser user;
        if (user.failed())
            QSKIP("running as root and cannot act as an ordinary user");
        outcome = readGuarded(path("secret.lif"));
    }
    QCOMPARE(outcome.status, ReadOutcome::Refused);
    QCOMPARE(outcome.reason, QStringLiteral("Permission denied"));
}

void TestPatternFile::refusesAFaultyPattern()
{
    // The reader's own message comes through, and a missing file says so.
    QVERIFY(writeFile(path("bad.lif"), "5,7\r\n12,abc\r\n"));
    // The first line is valid, yet the outcome as a whole is a refusal, and the line number in the
    // message counts from 1.
    ReadOutcome outcome = readGuarded(path("bad.lif"));
    QCOMPARE(outcome.status, ReadOutcome::Refused);
    QCOMPARE(outcome.reason, QStringLiteral("line 2: \"abc\" is not a number"));

    outcome = readGuarded(path("nothing.lif"));
    QCOMPARE(outcome.status, ReadOutcome::Refused);
    QCOMPARE(outcome.reason, QStringLiteral("the file does not exist"));

    // The kernel refuses to read page 0 of the process's own memory.
    outcome = readGuarded(QStringLiteral("/proc/self/mem"));
    // This entry counts as a regular file, so it gets past the check of the type and the error
    // comes from the read itself.
    QCOMPARE(outcome.status, ReadOutcome::Refused);
    QCOMPARE(outcome.reason, QStringLiteral("reading failed (Input/output error)"));
}

// A file of many chunks reads as its bytes fed whole do: every cell, or the
// fault far into it named at its line.
void TestPatternFile::readsALargeFileAsItsBytes_data()
{
    QTest::addColumn<qsizetype>("faultAt");  // the byte made a letter, -1 for none
    QTest::addColumn<QString>("reason");
    QTest::newRow("records only") << qsizetype(-1) << QString();
    QTest::newRow("a fault in the second chunk") << qsizetype(70000) << "line 9719: \"53x\" is not a number";
    QTest::newRow("a fault in the last chunk") << qsizetype(3 * 1024 * 1024 - 100)
                                               << "line 404916: \"6x\" is not a number";
}

void TestPatternFile::readsALargeFileAsItsBytes()
{
    QFETCH(qsizetype, faultAt);
    QFETCH(QString, reason);

    // The odd length keeps the end of the file off any even chunk boundary, so the last read is a
    // partial one.
    QByteArray file = recordsOfSize(3 * 1024 * 1024 + 123);
    if (faultAt >= 0)
        file[faultAt] = 'x';
    QVERIFY(writeFile(path("large.lif"), file));
    // The yardstick: the same bytes given to a second reader in a single feed. finish() must come
    // before its error and cells are compared.
    pattern::Reader whole(pattern::MaxBound);
    whole.feed(file.constData(), std::size_t(file.size()));
    whole.finish();

    pattern::Reader reader(pattern::MaxBound);
    const Watchdog watchdog(WatchdogSeconds);
    const ReadOutcome outcome = readPatternFile(path("large.lif"), reader);
    QCOMPARE(outcome.status, reason.isEmpty() ? ReadOutcome::Read : ReadOutcome::Refused);
    QCOMPARE(outcome.reason, reason);
    QCOMPARE(QString::fromStdString(whole.error()), reason);
    // Compared in the faulty rows as well: what the reader holds after a fault must not depend on
    // how the bytes were cut up.
    QCOMPARE(reader.cells(), whole.cells());
    // The file runs through the 32761 different cells more than 12 times, so this count also shows
    // that repeated cells are kept once.
    if (reason.isEmpty())
        QCOMPARE(int(reader.cells().size()), 181 * 181);
}

// --- The load dialog's lists --------------------------------------------------

void TestPatternFile::fileListShowsOnlyRegularFiles()
{
    const QString folder = dir_->path();
    // "fifo", "sub" and "socket" style neighbours that makeEntry adds land in the same folder and
    // are covered by the expectation too.
    const QStringList kinds = {"file", "FIFO", "link to a FIFO", "link to /dev/ptmx", "link to /dev/null",
                               "socket", "folder", "link to a folder", "dangling link"};
    for (int i = 0; i < kinds.size(); ++i) {
        // The number in front fixes the sort order and keeps names apart; a slash from a kind such
        // as "link to /dev/null" cannot be part of a name.
        const QString name = QStringLiteral("%1 %2.lif").arg(i).arg(kinds[i]).replace('/', '_');
        QVERIFY2(makeEntry(kinds[i], folder, folder + '/' + name), qPrintable(kinds[i]));
    }
    QVERIFY(QFile::link(folder + "/0 file.lif", folder + "/9 link to a file.lif"));

    FileList list;
    list.setFolder(folder);
    QCOMPARE(texts(list), (QStringList{"0 file.lif", "9 link to a file.lif"}));
}

void TestPatternFile::folderListShowsOnlyFolders()
{
    // A subfolder with a known name, so that its row can be found among the rows for the folders
    // above it.
    const QString folder = dir_->path() + "/here";
    QVERIFY(QDir().mkdir(folder));
    const QStringList kinds = {"file", "FIFO", "link to a FIFO", "link to /dev/ptmx", "link to /dev/null",
                               "socket", "link to a socket", "folder", "link to a folder", "dangling link"};
    for (int i = 0; i < kinds.size(); ++i) {
        const QString name = QStringLiteral("%1 %2").arg(i).arg(kinds[i]).replace('/', '_');
        QVERIFY2(makeEntry(kinds[i], folder, folder + '/' + name), qPrintable(kinds[i]));
    }

    FolderList list;
    list.setFolder(folder);
    // The path down to the folder, then its subfolders.
    const QStringList shown = texts(list);
    const qsizetype here = shown.indexOf("here");
    // Greater than 0, not just found: at least one row for a folder further up has to come before
    // it.
    QVERIFY(here > 0);
    // "sub" is the neighbour makeEntry created as the target of "link to a folder"; it is a real
    // folder and rightly listed.
    QCOMPARE(shown.mid(here + 1), (QStringList{"7 folder", "8 link to a folder", "sub"}));
}

// --- Progress and cancel -----------------------------------------------------

// Large files are read ahead in the background by blocks of several chunks;
// sizes about the edges of chunks and blocks come through whole, with a
// report at every chunk.
void TestPatternFile::reportsProgressThroughALargeFile_data()
{
    enum : qsizetype { Chunk = 64 * 1024 };
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("the smallest read ahead") << qsizetype(2 * Chunk + 1);
    QTest::newRow("a block of eight chunks") << qsizetype(8 * Chunk);
    QTest::newRow("a block and a byte") << qsizetype(8 * Chunk + 1);
    QTest::newRow("two blocks") << qsizetype(16 * Chunk);
    QTest::newRow("three megabytes and some") << qsizetype(3 * 1024 * 1024 + 123);
}

void TestPatternFile::reportsProgressThroughALargeFile()
{
    QFETCH(qsizetype, size);
    const QByteArray file = recordsOfSize(size);
    QCOMPARE(file.size(), size);
    QVERIFY(writeFile(path("large.lif"), file));

    RecordingProgress progress;
    pattern::Reader read(pattern::MaxBound);
    QCOMPARE(readPatternFile(path("large.lif"), read, &progress).status, ReadOutcome::Read);
    pattern::Reader whole(pattern::MaxBound);
    whole.feed(file.constData(), std::size_t(file.size()));
    QVERIFY(whole.finish());
    QVERIFY(read.cells() == whole.cells());

    qint64 before = 0;
    for (const auto &[done, fileSize] : progress.reports) {
        QVERIFY(done > before && done - before <= 64 * 1024);
        QCOMPARE(fileSize, qint64(file.size()));
        before = done;
    }
    QCOMPARE(progress.reports.back().first, qint64(file.size()));
}

void TestPatternFile::cancelStopsTheRead_data()
{
    QTest::addColumn<bool>("atLastReport");  // else at the first
    QTest::newRow("at the first report") << false;
    QTest::newRow("at the last report") << true;
}

void TestPatternFile::cancelStopsTheRead()
{
    QFETCH(bool, atLastReport);

    QVERIFY(writeFile(path("large.lif"), recordsOfSize(3 * 1024 * 1024)));
    // A first, uncancelled run counts the reports, so the test needs no knowledge of the chunk
    // size.
    RecordingProgress all;
    QCOMPARE(readGuarded(path("large.lif"), &all).status, ReadOutcome::Read);

    RecordingProgress progress(atLastReport ? int(all.reports.size()) : 1);
    const ReadOutcome outcome = readGuarded(path("large.lif"), &progress);
    // At the last report all bytes are already in, and the outcome must still be Cancelled and not
    // Read.
    QCOMPARE(outcome.status, ReadOutcome::Cancelled);
    QCOMPARE(outcome.reason, QString());
    // Not a chunk further once cancelled.
    QCOMPARE(int(progress.reports.size()), progress.cancelAt);
}

// --- Saving -------------------------------------------------------------------

void TestPatternFile::savesAndReplaces()
{
    // The mask decides the mode of a new file and belongs to the whole process, so it is pinned
    // for this save and then put back.
    const mode_t oldMask = ::umask(022);
    QCOMPARE(savePatternFile(path("new.lif"), "5,7\r\n"), QString());
    ::umask(oldMask);
    QCOMPARE(bytesOf(path("new.lif")), QByteArray("5,7\r\n"));
    QCOMPARE(modeOf(path("new.lif")), QStringLiteral("644"));

    // An empty string means success. This save meets an existing file, and the shorter one after
    // it shows that no old bytes remain at the end.
    QCOMPARE(savePatternFile(path("new.lif"), "1,1\r\n2,2\r\n"), QString());
    QCOMPARE(bytesOf(path("new.lif")), QByteArray("1,1\r\n2,2\r\n"));
    QCOMPARE(savePatternFile(path("new.lif"), ""), QString());
    QCOMPARE(bytesOf(path("new.lif")), QByteArray());
    QCOMPARE(listing(dir_->path()), QStringLiteral("new.lif"));  // no temporary file left behind
}

void TestPatternFile::keepsTheModeOfTheReplacedFile()
{
    QVERIFY(writeFile(path("shared.lif"), "5,7\r\n"));
    // 0664 has the group's write bit, which a usual mask of 022 takes from new files; a
    // replacement that did not copy the old mode would end up as 644. chmod() is not subject to
    // the mask.
    QVERIFY(::chmod(QFile::encodeName(path("shared.lif")).constData(), 0664) == 0);
    QCOMPARE(savePatternFile(path("shared.lif"), "1,1\r\n"), QString());
    QCOMPARE(modeOf(path("shared.lif")), QStringLiteral("664"));
}

void TestPatternFile::savesThroughALink()
{
    QVERIFY(QDir().mkdir(path("store")));
    QVERIFY(writeFile(path("store/real.lif"), "5,7\r\n"));
    // The target is relative and counts from the link's own folder, so the save has to resolve it
    // from there and not from the current directory.
    QVERIFY(QFile::link("store/real.lif", path("link.lif")));

    QCOMPARE(savePatternFile(path("link.lif"), "1,1\r\n"), QString());
    // The link must survive with its target, while the new bytes land in the file behind it.
    // Renaming over the link would leave the old file as it was.
    QCOMPARE(QFileInfo(path("link.lif")).symLinkTarget(), path("store/real.lif"));
    QCOMPARE(bytesOf(path("store/real.lif")), QByteArray("1,1\r\n"));
    QCOMPARE(listing(dir_->path()), QStringLiteral("link.lif store"));
    QCOMPARE(listing(path("store")), QStringLiteral("real.lif"));
}

void TestPatternFile::refusesToSave_data()
{
    QTest::addColumn<QString>("kind");    // of what has the name already
    QTest::addColumn<bool>("asUser");     // root writes where a user may not
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder") << "folder" << false << "a folder has that name";
    QTest::newRow("link to a folder") << "link to a folder" << false << "a folder has that name";
    QTest::newRow("FIFO") << "FIFO" << false << "not a regular file";
    QTest::newRow("link to a FIFO") << "link to a FIFO" << false << "not a regular file";
    QTest::newRow("socket") << "socket" << false << "not a regular file";
    // These two rows need a user other than root, for whom the permission bits would not hold.
    QTest::newRow("read-only file") << "read-only file" << true << "Permission denied";
    QTest::newRow("file in a read-only folder") << "file in a read-only folder" << true << "Permission denied";
}

void TestPatternFile::refusesToSave()
{
    QFETCH(QString, kind);
    QFETCH(bool, asUser);
    QFETCH(QString, reason);

    // The tests' ordinary user owns neither the folder nor the file.
    const QString folder = dir_->path();
    const QString target = path("p.lif");
    if (kind == "read-only file") {
        // Renaming over a file asks for rights on the folder, not on the file. With the folder at
        // 0777 the save succeeds unless the file's own mode is respected.
        QVERIFY(writeFile(target, "5,7\r\n"));
        QVERIFY(setMode(target, 0444));
        QVERIFY(setMode(folder, 0777));  // the folder would let the file be replaced
    } else if (kind == "file in a read-only folder") {
        // The reverse case: the file itself may be written, but no entry can be added to or
        // replaced in its folder.
        QVERIFY(writeFile(target, "5,7\r\n"));
        QVERIFY(setMode(target, 0666));
        QVERIFY(setMode(folder, 0555));
    } else {
        QVERIFY(makeEntry(kind, folder, target));
    }
    // Taken after the setup and before the save, so the neighbours made by makeEntry count as part
    // of the old state.
    const QString before = listing(folder);
    const QString typeBefore = typeOf(target);
    const QByteArray oldBytes = QFileInfo(target).isFile() ? bytesOf(target) : QByteArray();  // a FIFO would block

    QString message;
    {
        const Watchdog watchdog(WatchdogSeconds);
        if (asUser) {
            AsOrdinaryUser user;
            if (user.failed())
                QSKIP("running as root and cannot act as an ordinary user");
            message = savePatternFile(target, "1,1\r\n");
        } else {
            message = savePatternFile(target, "1,1\r\n");
        }
    }
    // Restored before the comparisons, since a failing one returns from the function at once.
    QVERIFY(setMode(folder, 0755));
    QCOMPARE(message, reason);
    QCOMPARE(listing(folder), before);
    QCOMPARE(typeOf(target), typeBefore);
    if (QFileInfo(target).isFile())
        QCOMPARE(bytesOf(target), oldBytes);
}

void TestPatternFile::fullDiskNamesItsCause_data()
{
    QTest::addColumn<qint64>("free");  // bytes left on the disk
    QTest::addColumn<int>("size");     // of the file to save

    // The filler leaves whole pages, so 0 means that the first byte of data already finds no room.
    QTest::newRow("no room at all: the write fails") << qint64(0) << 16 * 1024;
    QTest::newRow("room for part: a short write") << qint64(8 * 1024) << 32 * 1024;
    // Two free pages of 4096 bytes hold 8192 bytes; the 8193rd needs a third one.
    QTest::newRow("room for all but one byte") << qint64(8 * 1024) << 8 * 1024 + 1;
}

void TestPatternFile::fullDiskNamesItsCause()
{
    QFETCH(qint64, free);
    QFETCH(int, size);

    const QString folder = path("disk");
    QVERIFY(QDir().mkdir(folder));
    // Unmounts when the function returns, thus before cleanup() deletes the folder it is mounted
    // on.
    const SmallDisk disk(folder);
    if (!disk.mounted())
        QSKIP(qPrintable("cannot mount a small tmpfs here: " + disk.why()));
    const QByteArray oldBytes = recordsOfSize(2000);
    // The old file has to be written before the disk is filled, as there may be no room for it
    // afterwards.
    QVERIFY(writeFile(folder + "/old.lif", oldBytes));
    QVERIFY2(disk.leaveFree(free), qPrintable(QString::number(disk.freeBytes())));
    const QString before = listing(folder);

    const QByteArray bytes = recordsOfSize(size);
    QCOMPARE(savePatternFile(folder + "/old.lif", bytes.toStdString()), QStringLiteral("No space left on device"));
    QCOMPARE(bytesOf(folder + "/old.lif"), oldBytes);
    QCOMPARE(listing(folder), before);
    // The space taken by the failed attempt is back, so nothing of it is left on the disk, not
    // even under a name the listing would miss.
    QCOMPARE(disk.freeBytes(), free);
}

void TestPatternFile::refusesAFileThatChangesWhileRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("cut short") << "truncate";
    QTest::newRow("growing without end") << "grow";
    QTest::newRow("grown once") << "grow once";
}

// Nothing of a file that changes under the read is loaded: neither the part
// read before it shrank nor a file that keeps growing.
void TestPatternFile::refusesAFileThatChangesWhileRead()
{
    QFETCH(QString, change);
    QVERIFY(writeFile(path("moving.lif"), recordsOfSize(1024 * 1024)));
    ChangingProgress progress(QFile::encodeName(path("moving.lif")), change.toLatin1());
    const ReadOutcome outcome = readGuarded(path("moving.lif"), &progress);
    // Checked first: without a real change, the outcome below would prove nothing.
    QVERIFY(progress.changed);
    QCOMPARE(outcome.status, ReadOutcome::Refused);
    QCOMPARE(outcome.reason, QStringLiteral("the file changed while it was read"));
}

void TestPatternFile::linksInASharedStickyFolder_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("linkOfAnotherUser");
    QTest::addColumn<QString>("reason");  // empty: followed and saved

    // Only this row meets all three conditions at once: sticky, writable by everyone, and a link
    // of someone else. Each of the other rows drops one of them and must be saved as usual.
    QTest::newRow("sticky, open to all, another user's link")
        << 01777 << true << "\"planted.lif\" is a link owned by another user: not followed";
    QTest::newRow("sticky, open to all, the user's own link") << 01777 << false << "";
    QTest::newRow("open to all, not sticky, another user's link") << 0777 << true << "";
    QTest::newRow("sticky, not open to all, another user's link") << 01775 << true << "";
}

// A link planted in /tmp under the name the user types would let another
// user pick the file a save overwrites.
void TestPatternFile::linksInASharedStickyFolder()
{
    QFETCH(int, folderMode);
    QFETCH(bool, linkOfAnotherUser);
    QFETCH(QString, reason);
    if (::geteuid() != 0)
        QSKIP("needs root to give the link to another user");

    QVERIFY(QDir().mkdir(path("victim")));
    QVERIFY(writeFile(path("victim/precious.lif"), "5,7\r\n"));
    QVERIFY(QDir().mkdir(path("shared")));
    // Set with chmod() after the folder is made, because the mask could take bits from a mode
    // given at creation.
    QVERIFY(setMode(path("shared"), mode_t(folderMode)));
    QVERIFY(QFile::link(path("victim/precious.lif"), path("shared/planted.lif")));
    // lchown() changes the link itself; chown() would follow it and give away the file it leads
    // to. Otherwise the link stays with root, the user who saves here.
    if (linkOfAnotherUser)
        QVERIFY(::lchown(QFile::encodeName(path("shared/planted.lif")).constData(), AsOrdinaryUser::Nobody,
                         AsOrdinaryUser::Nobody) == 0);

    const QString message = savePatternFile(path("shared/planted.lif"), "1,1\r\n");
    QCOMPARE(message, reason);
    // Looks at the file behind the link: new bytes if the link was followed, the old ones if the
    // save was refused.
    QCOMPARE(bytesOf(path("victim/precious.lif")), QByteArray(reason.isEmpty() ? "1,1\r\n" : "5,7\r\n"));
    // Holds for both outcomes: the link is neither replaced by a file nor removed.
    QVERIFY(QFileInfo(path("shared/planted.lif")).isSymLink());
    QCOMPARE(listing(path("shared")), QStringLiteral("planted.lif"));
}

// Root saving over a user's file leaves it the user's; a user replacing a
// file that is not theirs is told that it now is.
void TestPatternFile::keepsTheOwnerOfTheReplacedFile()
{
    if (::geteuid() != 0)
        QSKIP("needs root to own files of two users");
    const QByteArray theirs = QFile::encodeName(path("theirs.lif"));
    QVERIFY(writeFile(path("theirs.lif"), "5,7\r\n"));
    QVERIFY(::chown(theirs.constData(), AsOrdinaryUser::Nobody, AsOrdinaryUser::Nobody) == 0);
    QVERIFY(setMode(path("theirs.lif"), 0640));
    // Filled beforehand, so the check for an empty note shows that the save sets it even when
    // there is nothing to tell.
    QString note = QStringLiteral("not set");
    // The mode 0666 passed here must give way to the 0640 of the file being replaced, as the check
    // of the mode below shows.
    QCOMPARE(savePatternFile(path("theirs.lif"), "1,1\r\n", 0666, &note), QString());
    QCOMPARE(note, QString());
    struct stat status;
    QVERIFY(::stat(theirs.constData(), &status) == 0);
    QCOMPARE(int(status.st_uid), int(AsOrdinaryUser::Nobody));
    QCOMPARE(int(status.st_gid), int(AsOrdinaryUser::Nobody));
    QCOMPARE(modeOf(path("theirs.lif")), QStringLiteral("640"));

    // Root's file, writable by all, in a folder the user may write.
    const QByteArray roots = QFile::encodeName(path("roots.lif"));
    QVERIFY(writeFile(path("roots.lif"), "5,7\r\n"));
    // File and folder both allow the write, so the save goes through and ownership is the one
    // thing that cannot be kept: an ordinary user may not give files to root.
    QVERIFY(setMode(path("roots.lif"), 0666));
    QVERIFY(setMode(dir_->path(), 0777));
    {
        AsOrdinaryUser user;
        if (user.failed())
            QSKIP("cannot act as an ordinary user");
        QCOMPARE(savePatternFile(path("roots.lif"), "1,1\r\n", 0666, &note), QString());
    }
    QVERIFY(setMode(dir_->path(), 0755));
    QVERIFY(note.contains(QStringLiteral("owner")));
    QCOMPARE(bytesOf(path("roots.lif")), QByteArray("1,1\r\n"));
}

// A save killed between writing its temporary file and the rename leaves
// the file; the next start removes it once its writer is gone.
void TestPatternFile::removesTheTemporaryFilesOfAbandonedSaves()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(path("state")));
    const auto plant = [&](pid_t writer, const QString &name, bool old) {
        const QString temporary = path(name.arg(writer));
        const QString entry = path(QStringLiteral("state/ondrel/saves/%1-abc").arg(writer));
        QDir().mkpath(path("state/ondrel/saves"));
        writeFile(temporary, "1,1\r\n");
        writeFile(entry, QFile::encodeName(temporary));
        if (old) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 120, 0}};
            ::utimensat(AT_FDCWD, QFile::encodeName(entry).constData(), times, 0);
        }
        return temporary;
    };
    // A writer that is gone: a process number no process can have (the
    // kernel's pid_max is one past the last), so that no other process of a
    // parallel test run can take it, as it could an ended child's.
    QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
    QVERIFY(pidMax.open(QIODevice::ReadOnly));
    const pid_t child = pid_t(pidMax.readAll().trimmed().toLong());
    QVERIFY(child > 0);

    const QString abandoned = plant(child, QStringLiteral(".ondrel-save-%1-1f"), true);
    const QString recent = plant(child + 100000, QStringLiteral(".ondrel-save-%1-2f"), false);
    const QString running = plant(::getpid(), QStringLiteral(".ondrel-save-%1-3f"), true);
    QCOMPARE(removeAbandonedSaveTemporaries(), 1);
    qunsetenv("XDG_STATE_HOME");
    QVERIFY(!QFileInfo::exists(abandoned));
    QVERIFY(QFileInfo::exists(recent));
    QVERIFY(QFileInfo::exists(running));

    // An entry naming anything else than a temporary of its writer removes nothing.
    qputenv("XDG_STATE_HOME", QFile::encodeName(path("state")));
    const QString stranger = plant(child, QStringLiteral("precious-%1.lif"), true);
    QCOMPARE(removeAbandonedSaveTemporaries(), 0);
    qunsetenv("XDG_STATE_HOME");
    QVERIFY(QFileInfo::exists(stranger));

    // A save of its own leaves no entry behind.
    qputenv("XDG_STATE_HOME", QFile::encodeName(path("own")));
    QCOMPARE(savePatternFile(path("saved.lif"), "1,1\r\n"), QString());
    qunsetenv("XDG_STATE_HOME");
    QCOMPARE(listing(path("own/ondrel/saves")), QString());
    QCOMPARE(modeOf(path("own/ondrel")), QStringLiteral("700"));
}

// Whoever could write an entry of the journal could make the next start
// remove any file the user may remove; an entry is trusted only for the
// temporary names its writer makes, in a folder of the user's. The entry
// is the bytes given, with "DIR" standing for the folder of the test and
// "PID" for the writer, a process that has ended; every file of the folder
// is still there after the start's clean-up.
void TestPatternFile::hostileJournalEntriesRemoveNothing_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("plant");  // made beside the victim: "link", "theirs/" or nothing
    const QByteArray temporary = "/.ondrel-save-PID-1f";
    QTest::newRow("cut by a NUL at the victim") << QByteArray("DIR/victim.txt\0", 15) + temporary << QByteArray();
    QTest::newRow("a NUL inside the folder") << QByteArray("DIR\0/x", 6) + temporary << QByteArray();
    QTest::newRow("a NUL after the name") << QByteArray("DIR") + temporary + QByteArray("\0/victim.txt", 12)
                                          << QByteArray();
    QTest::newRow("back out of the folder") << QByteArray("DIR/sub/..") + temporary << QByteArray();
    QTest::newRow("this folder as a part") << QByteArray("DIR/.") + temporary << QByteArray();
    QTest::newRow("an empty part") << QByteArray("DIR/") + temporary << QByteArray();
    QTest::newRow("a slash after the name") << QByteArray("DIR") + temporary + "/victim.txt" << QByteArray();
    QTest::newRow("a line break after the name") << QByteArray("DIR") + temporary + "\n" << QByteArray();
    QTest::newRow("a relative path") << QByteArray(temporary).mid(1) << QByteArray();
    QTest::newRow("the victim itself") << QByteArray("DIR/victim.txt") << QByteArray();
    QTest::newRow("another writer's name") << QByteArray("DIR/.ondrel-save-1-1f") << QByteArray();
    QTest::newRow("a name not all hex") << QByteArray("DIR/.ondrel-save-PID-1fz") << QByteArray();
    QTest::newRow("a link under the temporary's name") << QByteArray("DIR") + temporary << QByteArray("link");
    QTest::newRow("another user's folder") << QByteArray("DIR/theirs") + temporary << QByteArray("theirs/");
    QTest::newRow("a line longer than any path")
        << QByteArray("DIR") + QByteArray(4200, 'a').replace("aa", "/a") + temporary << QByteArray();
}

void TestPatternFile::hostileJournalEntriesRemoveNothing()
{
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, plant);
    const pid_t child = ::fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const QByteArray pid = QByteArray::number(child);
    const QByteArray folder = QFile::encodeName(dir_->path());

    QVERIFY(writeFile(path("victim.txt"), "the thesis"));
    QVERIFY(QDir().mkpath(path("sub")));
    const QByteArray temporaryName = ".ondrel-save-" + pid + "-1f";
    if (plant == "link") {
        QCOMPARE(::symlink(QFile::encodeName(path("victim.txt")).constData(),
                           (folder + '/' + temporaryName).constData()), 0);
    } else if (plant == "theirs/") {
        // A temporary file of the user's, in a folder that is not.
        QVERIFY(QDir().mkpath(path("theirs")));
        QVERIFY(writeFile(path("theirs/" + temporaryName), "1,1\r\n"));
        QCOMPARE(::chown(QFile::encodeName(path("theirs")).constData(), AsOrdinaryUser::Nobody,
                         AsOrdinaryUser::Nobody), 0);
    }
    QVERIFY(QDir().mkpath(path("state/ondrel/saves")));
    const QString before = listing(dir_->path()) + listing(path("theirs"));

    qputenv("XDG_STATE_HOME", QFile::encodeName(path("state")));
    const QString entryPath = path("state/ondrel/saves/" + pid + "-abc");
    QVERIFY(writeFile(entryPath, QByteArray(entry).replace("DIR", folder).replace("PID", pid)));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 120, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(entryPath).constData(), times, 0), 0);
    const int removed = removeAbandonedSaveTemporaries();
    qunsetenv("XDG_STATE_HOME");

    QCOMPARE(removed, 0);
    QCOMPARE(listing(dir_->path()) + listing(path("theirs")), before);
    QCOMPARE(bytesOf(path("victim.txt")), QByteArray("the thesis"));
    QVERIFY(!QFileInfo::exists(entryPath));  // a hostile entry goes
}

void TestPatternFile::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QByteArray>("name");   // the file system's bytes
    QTest::addColumn<QString>("readable");  // as a message or a list shows it
    // The byte E9 alone is not valid UTF-8 and is shown as the four characters \xE9; in the last
    // row C3 A9 is valid and shows as one letter.
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.lif") << QStringLiteral("caf\\xE9.lif");
    QTest::newRow("bytes of no text") << QByteArray("\xff\xfe.lif") << QStringLiteral("\\xFF\\xFE.lif");
    // C3 announces a second byte, but a dot follows, so only the C3 is escaped and the dot stays
    // text.
    QTest::newRow("cut short UTF-8") << QByteArray("a\xc3.lif") << QStringLiteral("a\\xC3.lif");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.lif") << QStringLiteral("caf\u00e9.lif");
}

// A name is its bytes: it goes to text and back unchanged, lists, reads and
// saves, in a folder that is no text either.
void TestPatternFile::namesThatAreNotUtf8()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, readable);
    // The round trip must return the same bytes, while the readable form is for display and need
    // not lead back to the file.
    QCOMPARE(bytesOfPath(pathFromBytes(name)), name);
    QCOMPARE(readablePath(pathFromBytes(name)), readable);

    // Made with raw system calls on bytes, so the setup does not lean on the conversions under
    // test.
    const QByteArray folder = QFile::encodeName(dir_->path()) + "/in \xe9";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    const QByteArray file = folder + '/' + name;
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "5,7\r\n", 5), ssize_t(5));
    ::close(fd);

    FileList list;
    list.setFolder(pathFromBytes(folder));
    QCOMPARE(list.count(), 1);
    // The row shows the readable form, which is not the name on disk; the path to open is
    // therefore built from folder() and selectedName() below.
    QCOMPARE(list.item(0)->text(), readable);
    list.setCurrentRow(0);
    list.item(0)->setSelected(true);
    const QString chosen = list.folder() + '/' + list.selectedName();
    // The decisive check: what a user picks in the list leads back to the exact bytes of the file
    // created above.
    QCOMPARE(bytesOfPath(chosen), file);

    pattern::Reader reader(pattern::MaxBound);
    QCOMPARE(readPatternFile(chosen, reader).status, ReadOutcome::Read);
    QCOMPARE(int(reader.cells().size()), 1);

    QCOMPARE(savePatternFile(chosen, "1,1\r\n"), QString());
    QCOMPARE(folderEntries(pathFromBytes(folder)).size(), 1);  // replaced, no temporary left
    // Zeroed and longer than the 5 bytes expected, so the text made from it below ends right after
    // them, and a longer file would show in the count returned by read().
    char saved[16] = {};
    const int in = ::open(file.constData(), O_RDONLY);
    QVERIFY(in >= 0);
    QCOMPARE(::read(in, saved, sizeof saved), ssize_t(5));
    ::close(in);
    QCOMPARE(QByteArray(saved), QByteArray("1,1\r\n"));

    FolderList folders;
    folders.setFolder(dir_->path());
    QStringList shown;
    for (int i = 0; i < folders.count(); ++i)
        shown << folders.item(i)->text();
    // The folder list has to show an unreadable name in the same escaped form as the file list.
    QVERIFY2(shown.contains(QStringLiteral("in \\xE9")), qPrintable(shown.join('|')));
}

// Supplies main() with the application object that the list widgets in these tests need.
QTEST_MAIN(TestPatternFile)
#include "test_pattern_file.moc"
