// The program in a folder its user may not write, as an installed program is:
// a copy of the built program in a folder of root's, run on Xvfb as the user
// nobody with a home of its own. Save starts in the user's documents folder,
// where the file lands, instead of failing in the program's folder.

#include "AsOrdinaryUser.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QPoint SaveButton(48 + 20, 552 + 12), SaveOk(264 + 20, 128 + 16);

// Runs the child as nobody, and kills it with the test.
void asNobody()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (setgid(AsOrdinaryUser::Nobody) != 0 || setuid(AsOrdinaryUser::Nobody) != 0)
        _exit(126);
}

}  // namespace

class SystemFolder : public QObject {
    Q_OBJECT

private slots:
    void saveWritesIntoTheDocumentsFolder();
    void cleanup();

private:
    XSession x_;
    QProcess ondrel_;
};

void SystemFolder::saveWritesIntoTheDocumentsFolder()
{
    if (geteuid() != 0)
        QSKIP("needs root, to run the program as another user");
    const QString built = QString::fromLocal8Bit(qgetenv("ONDREL_E2E_PROGRAM"));
    QVERIFY2(!built.isEmpty(), "ONDREL_E2E_PROGRAM names no program");

    // The program's folder: root's, read and searched by all.
    QTemporaryDir system;
    QVERIFY(system.isValid());
    QVERIFY(QFile::setPermissions(system.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                     | QFile::ExeOther));
    const QString program = system.filePath(QStringLiteral("ondrel"));
    QVERIFY(QFile::copy(built, program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               | QFile::ReadOther | QFile::ExeOther));

    // The user's home, with its documents folder.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString documents = home.filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkdir(documents));
    for (const QString &folder : {home.path(), documents})
        QVERIFY(chown(QFile::encodeName(folder).constData(), AsOrdinaryUser::Nobody, AsOrdinaryUser::Nobody) == 0);

    QString error;
    QVERIFY2(x_.start(QSize(1280, 1024), &error), qPrintable(error));
    QProcessEnvironment env = x_.environment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    ondrel_.setChildProcessModifier(asNobody);
    ondrel_.setProcessEnvironment(env);
    ondrel_.setProcessChannelMode(QProcess::ForwardedChannels);
    ondrel_.start(program, {});
    QVERIFY2(ondrel_.waitForStarted(5000), qPrintable(ondrel_.errorString()));

    const unsigned long main = x_.waitForWindow(QStringLiteral("Ondrel"), 15000);
    QVERIFY2(main, "no window named Ondrel appeared");
    QVERIFY(x_.focus(main));
    const QPoint origin = x_.geometry(main).topLeft();
    QVERIFY(x_.click(origin + SaveButton, 1));
    const unsigned long save = x_.waitForWindow(QStringLiteral("Salva"), 5000);
    QVERIFY2(save, "the save dialog did not open");
    QVERIFY(x_.focus(save));
    QVERIFY(x_.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("glider")}));
    QVERIFY(x_.click(x_.geometry(save).topLeft() + SaveOk, 1));

    const QString saved = QDir(documents).filePath(QStringLiteral("glider.lif"));
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(saved) && !deadline.hasExpired())
        QThread::msleep(50);
    QVERIFY2(QFile::exists(saved), qPrintable(QStringLiteral("no %1").arg(saved)));
    QCOMPARE(QFileInfo(saved).ownerId(), uint(AsOrdinaryUser::Nobody));
    QVERIFY(!QFile::exists(system.filePath(QStringLiteral("glider.lif"))));
}

void SystemFolder::cleanup()
{
    if (ondrel_.state() != QProcess::NotRunning) {
        ondrel_.kill();
        ondrel_.waitForFinished(5000);
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SystemFolder test;
    return XSession::execTest(test, argc, argv);
}

#include "SystemFolder.moc"
