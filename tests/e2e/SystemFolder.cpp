// The program in a folder its user may not write, as an installed program is:
// a copy of the built program in a folder of root's, run on Xvfb as the user
// nobody with a home of its own. Save starts in the user's documents folder,
// where the file lands, instead of failing in the program's folder.

#include "AsOrdinaryUser.h"
#include "Layout.h"
#include "ProgramOnX.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the child as nobody.
void asNobody()
{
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
    ProgramOnX ondrel_{x_, QStringLiteral("system-folder")};
};

void SystemFolder::saveWritesIntoTheDocumentsFolder()
{
    if (geteuid() != 0)
        QSKIP("needs root, to run the program as another user");
    const QString built = ProgramOnX::builtProgram();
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
    Launch how;
    how.program = program;
    how.environment = x_.environment();
    how.environment.insert(QStringLiteral("HOME"), home.path());
    how.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    how.environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    how.childSetup = asNobody;
    error = ondrel_.start(how);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QVERIFY(ondrel_.click("main.save"));
    const unsigned long save = ondrel_.waitForWindow(QStringLiteral("Salva"));
    QVERIFY2(save, "the save dialog did not open");
    QVERIFY(x_.focus(save));
    QVERIFY(x_.type(QStringLiteral("glider")));
    QVERIFY(ondrel_.click(ondrel_.originOf(save), layout::point("save.ok"), 1));

    const QString saved = QDir(documents).filePath(QStringLiteral("glider.lif"));
    pollUntil([&] { return QFile::exists(saved); }, 5000, 50);
    QVERIFY2(QFile::exists(saved), qPrintable(QStringLiteral("no %1").arg(saved)));
    QCOMPARE(QFileInfo(saved).ownerId(), uint(AsOrdinaryUser::Nobody));
    QVERIFY(!QFile::exists(system.filePath(QStringLiteral("glider.lif"))));
}

void SystemFolder::cleanup()
{
    ondrel_.kill();
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SystemFolder test;
    return XSession::execTest(test, argc, argv);
}

#include "SystemFolder.moc"
