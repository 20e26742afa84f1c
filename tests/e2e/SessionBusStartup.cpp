// Start-up on a real X server with and without a D-Bus session bus. Where no bus
// can be found and dbus-launch could not keep one (no home folder to write
// it down in), the program must not start dbus-launch at all: that start only
// ends in a dead bus, three seconds later. Where a bus is named or listens at
// $XDG_RUNTIME_DIR/bus, the program must be on it, for screen readers to reach
// it; and where dbus-launch can keep a bus, it is still asked for one.
//
// strace records every program the process and its threads try to start, so
// the check holds whether or not dbus-x11 is installed.

#include "ProgramOnX.h"
#include "XCloseRequest.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

// Runs a tool to its end; its standard output, or a null string on failure.
QString output(const QString &tool, const QStringList &args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// strace must be there and allowed to trace its children.
bool canTrace()
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        return false;
    QProcess probe;
    probe.start(QStringLiteral("strace"), {QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                           QStringLiteral("true")});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

}  // namespace

class SessionBusStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWithoutUselessAutolaunchAndStaysOnAnExistingBus_data();
    void startsWithoutUselessAutolaunchAndStaysOnAnExistingBus();
    void cleanup();

private:
    static qint64 childOf(qint64 parent, const QString &program);
    bool isOnBus(const QString &address, qint64 pid);

    XSession x_;
    QString program_;
    QProcess bus_;
    std::unique_ptr<QProcess> traced_;
    qint64 ondrelPid_ = 0;
};

void SessionBusStartup::initTestCase()
{
    program_ = ProgramOnX::builtProgram();
    QVERIFY2(!program_.isEmpty(), "ONDREL_E2E_PROGRAM names no program");
    QString error;
    QVERIFY2(x_.start(QSize(1280, 1024), &error), qPrintable(error));
}

void SessionBusStartup::startsWithoutUselessAutolaunchAndStaysOnAnExistingBus_data()
{
    QTest::addColumn<QString>("bus");  // none, named (DBUS_SESSION_BUS_ADDRESS), runtime ($XDG_RUNTIME_DIR/bus)
    QTest::addColumn<bool>("homeUsable");  // a home folder dbus-launch may write the bus down in
    QTest::addColumn<bool>("autolaunch");  // dbus-launch is started
    QTest::addColumn<bool>("onBus");       // the program is on the bus the test started

    // With a bus there is no home for dbus-launch either: a bus found wins over that.
    QTest::newRow("no bus, no home for dbus-launch") << "none" << false << false << false;
    QTest::newRow("no bus, a home dbus-launch may write in") << "none" << true << true << false;
    QTest::newRow("a bus named by the address") << "named" << false << false << true;
    QTest::newRow("a bus at the runtime folder") << "runtime" << false << false << true;
}

void SessionBusStartup::startsWithoutUselessAutolaunchAndStaysOnAnExistingBus()
{
    QFETCH(QString, bus);
    QFETCH(bool, homeUsable);
    QFETCH(bool, autolaunch);
    QFETCH(bool, onBus);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString runtimeDir = root.filePath(QStringLiteral("run"));
    const QString homeDir = root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkdir(runtimeDir));
    QVERIFY(QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (homeUsable)
        QVERIFY(QDir().mkdir(homeDir));

    QProcessEnvironment env = x_.environment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("HOME"), homeDir);

    QString address;
    if (bus != QLatin1String("none")) {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
            QSKIP("dbus-daemon and dbus-send are not installed (scripts/setup installs them)");
        const QString socket = bus == QLatin1String("runtime") ? runtimeDir + QStringLiteral("/bus")
                                                               : root.filePath(QStringLiteral("private-bus"));
        address = QStringLiteral("unix:path=") + socket;
        QVERIFY2(startSessionBus(bus_, QProcessEnvironment::systemEnvironment(), address).startsWith(address),
                 "the test's own bus did not start");
        if (bus == QLatin1String("named"))
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    }

    const QString log = root.filePath(QStringLiteral("exec.log"));
    traced_ = x_.launch(QStringLiteral("strace"), env,
                        {QStringLiteral("-f"), QStringLiteral("-q"), QStringLiteral("-e"),
                         QStringLiteral("trace=execve"), QStringLiteral("-e"), QStringLiteral("signal=none"),
                         QStringLiteral("-o"), log, program_});
    QVERIFY2(traced_->waitForStarted(5000), qPrintable(traced_->errorString()));
    ondrelPid_ = childOf(traced_->processId(), program_);
    QVERIFY2(ondrelPid_ > 0, "strace started no program");
    // This program's window, not one of a case before that the server still shows.
    const unsigned long window = x_.waitForWindow(QStringLiteral("Ondrel"), 15000, ondrelPid_);
    QVERIFY2(window, "no window named Ondrel appeared");
    QVERIFY(x_.focus(window));

    if (onBus)
        QVERIFY2(isOnBus(address, ondrelPid_), "the program is not on the session bus");

    // The program ends as a close request asks. strace reports its end; it
    // may itself go on following a bus that dbus-launch started.
    QVERIFY(sendCloseRequest(qPrintable(x_.display()), window));
    const QRegularExpression ended(QStringLiteral(R"(^%1 +\+\+\+ (.*) \+\+\+$)").arg(ondrelPid_),
                                   QRegularExpression::MultilineOption);
    QString trace, end;
    pollUntil(
        [&] {
            QFile file(log);
            trace = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
            end = ended.match(trace).captured(1);
            return !end.isEmpty();
        },
        10000);
    QVERIFY2(!end.isEmpty(), "the program is still running 10 s after the close request");
    QCOMPARE(end, QStringLiteral("exited with 0"));
    ondrelPid_ = 0;

    static const QRegularExpression dbusLaunch(QStringLiteral(R"(execve\("[^"]*/dbus-launch")"));
    QCOMPARE(trace.contains(dbusLaunch), autolaunch);
}

void SessionBusStartup::cleanup()
{
    // The programs strace follows go on without it: the program itself, if a
    // check failed, is killed here; an autolaunched bus ends with the X server.
    if (ondrelPid_ > 0)
        ::kill(pid_t(ondrelPid_), SIGKILL);
    ondrelPid_ = 0;
    if (traced_ && traced_->state() != QProcess::NotRunning) {
        traced_->kill();
        traced_->waitForFinished(5000);
    }
    traced_.reset();
    if (bus_.state() != QProcess::NotRunning) {
        bus_.kill();
        bus_.waitForFinished(5000);
    }
}

// The process the parent runs the program in (strace also starts short-lived
// processes of its own first); 0 when there is none.
qint64 SessionBusStartup::childOf(qint64 parent, const QString &program)
{
    const QString executable = QFileInfo(program).canonicalFilePath();
    qint64 child = 0;
    pollUntil(
        [&] {
            for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                // pid (name) state ppid ...: the name may hold spaces and parentheses.
                const QByteArray line = stat.readAll();
                const QList<QByteArray> fields = line.mid(line.lastIndexOf(") ") + 2).split(' ');
                if (fields.size() > 1 && fields[1].toLongLong() == parent
                    && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == executable) {
                    child = entry.toLongLong();
                    return true;
                }
            }
            return false;
        },
        5000, 20);
    return child;
}

// Whether one of the bus's connections belongs to the process.
bool SessionBusStartup::isOnBus(const QString &address, qint64 pid)
{
    static const QRegularExpression uniqueName(QStringLiteral(R"re(string "(:[0-9.]+)")re"));
    static const QRegularExpression processId(QStringLiteral(R"(uint32 ([0-9]+))"));
    const QStringList ask{QStringLiteral("--bus=") + address, QStringLiteral("--print-reply"),
                          QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")};
    return pollUntil(
        [&] {
            const QString names = output(QStringLiteral("dbus-send"),
                                         ask + QStringList{QStringLiteral("org.freedesktop.DBus.ListNames")});
            for (auto match = uniqueName.globalMatch(names); match.hasNext();) {
                const QString owner = output(
                    QStringLiteral("dbus-send"),
                    ask + QStringList{QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                                      QStringLiteral("string:") + match.next().captured(1)});
                if (processId.match(owner).captured(1).toLongLong() == pid)
                    return true;
            }
            return false;
        },
        10000);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!canTrace()) {
        std::printf("SKIP: strace is not installed or may not trace here (scripts/setup installs it)\n");
        return 77;
    }
    SessionBusStartup test;
    return XSession::execTest(test, argc, argv);
}
#include "SessionBusStartup.moc"
