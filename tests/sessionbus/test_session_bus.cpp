// When the program turns libdbus's autolaunch off before it starts: only where
// no session bus can be found and dbus-launch could not keep one it started.
// Every case builds its own runtime and home folders and reads back the
// DBUS_SESSION_BUS_ADDRESS that libdbus would see.

#include "SessionBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString Unset = QStringLiteral("(unset)");
const QString Disabled = QStringLiteral("disabled:");

}  // namespace

class SessionBusTest : public QObject {
    Q_OBJECT

private slots:
    void autolaunchIsTurnedOffOnlyWhereItWouldBeFutile_data();
    void autolaunchIsTurnedOffOnlyWhereItWouldBeFutile();
    void cleanup();

private:
    bool makeSocket(const QString &path);
    bool makeFile(const QString &path);

    int socket_ = -1;
};

void SessionBusTest::autolaunchIsTurnedOffOnlyWhereItWouldBeFutile_data()
{
    QTest::addColumn<QString>("address");  // DBUS_SESSION_BUS_ADDRESS before
    QTest::addColumn<QString>("runtime");  // what $XDG_RUNTIME_DIR/bus is
    QTest::addColumn<QString>("home");     // what $HOME is
    QTest::addColumn<QString>("expected");

    const QString someBus = QStringLiteral("unix:path=/run/user/1000/bus");
    QTest::newRow("a bus address is kept") << someBus << "none" << "missing" << someBus;
    QTest::newRow("an empty address is kept") << "" << "none" << "missing" << "";
    QTest::newRow("a bus socket in the runtime folder") << Unset << "socket" << "missing" << Unset;
    QTest::newRow("a file named bus is no bus") << Unset << "file" << "missing" << Disabled;
    QTest::newRow("a link to a socket is no bus") << Unset << "link" << "missing" << Disabled;
    QTest::newRow("no runtime folder, no home") << Unset << "unset" << "missing" << Disabled;
    QTest::newRow("no bus, a home dbus-launch may write in") << Unset << "none" << "empty" << Unset;
    QTest::newRow("no bus, dbus-launch's folder already made") << Unset << "none" << "session-bus" << Unset;
    QTest::newRow("no bus, no home folder") << Unset << "none" << "missing" << Disabled;
    QTest::newRow("no bus, ~/.dbus is a file") << Unset << "none" << "dbus-is-file" << Disabled;
    QTest::newRow("no bus, a read-only home") << Unset << "none" << "read-only" << Disabled;
}

void SessionBusTest::autolaunchIsTurnedOffOnlyWhereItWouldBeFutile()
{
    QFETCH(QString, address);
    QFETCH(QString, runtime);
    QFETCH(QString, home);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString runtimeDir = root.filePath(QStringLiteral("run"));
    const QString homeDir = root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkdir(runtimeDir));

    if (address == Unset)
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());

    if (runtime == QLatin1String("unset"))
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
    if (runtime == QLatin1String("socket"))
        QVERIFY(makeSocket(runtimeDir + QStringLiteral("/bus")));
    else if (runtime == QLatin1String("file"))
        QVERIFY(makeFile(runtimeDir + QStringLiteral("/bus")));
    else if (runtime == QLatin1String("link")) {
        QVERIFY(makeSocket(runtimeDir + QStringLiteral("/real-bus")));
        QVERIFY(QFile::link(runtimeDir + QStringLiteral("/real-bus"), runtimeDir + QStringLiteral("/bus")));
    }

    qputenv("HOME", QFile::encodeName(homeDir));
    if (home == QLatin1String("empty"))
        QVERIFY(QDir().mkdir(homeDir));
    else if (home == QLatin1String("session-bus"))
        QVERIFY(QDir().mkpath(homeDir + QStringLiteral("/.dbus/session-bus")));
    else if (home == QLatin1String("dbus-is-file")) {
        QVERIFY(QDir().mkdir(homeDir));
        QVERIFY(makeFile(homeDir + QStringLiteral("/.dbus")));
    } else if (home == QLatin1String("read-only")) {
        if (::geteuid() == 0)
            QSKIP("root may write in a read-only folder");
        QVERIFY(QDir().mkdir(homeDir));
        QVERIFY(QFile::setPermissions(homeDir, QFile::ReadOwner | QFile::ExeOwner));
    }

    avoidFutileSessionBusAutolaunch();

    const QString seen = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                             ? qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")
                             : Unset;
    QCOMPARE(seen, expected);
}

void SessionBusTest::cleanup()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

// A bound Unix socket, as a bus daemon leaves at its address.
bool SessionBusTest::makeSocket(const QString &path)
{
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (socket_ < 0 || std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    return ::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

bool SessionBusTest::makeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("\n") == 1;
}

QTEST_APPLESS_MAIN(SessionBusTest)
#include "test_session_bus.moc"
