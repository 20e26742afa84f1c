#include "XSession.h"

#include "XWindowInfo.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace {

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

}  // namespace

XSession::~XSession()
{
    stop(windowManager_);
    stop(server_);
}

QStringList XSession::missingTools(const QStringList &more)
{
    QStringList missing;
    for (const QString &tool : QStringList{QStringLiteral("Xvfb"), QStringLiteral("xdotool")} + more)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    return missing;
}

int XSession::execTest(QObject &test, int argc, char *argv[], const QStringList &moreTools)
{
    const QStringList missing = missingTools(moreTools);
    if (!missing.isEmpty()) {
        std::printf("SKIP: not installed: %s (scripts/setup installs them)\n",
                    qPrintable(missing.join(QLatin1String(", "))));
        return 77;
    }
    return QTest::qExec(&test, argc, argv);
}

// A test killed by its time limit must not leave an X server or the program behind.
void XSession::dieWithParent()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

bool XSession::start(QSize screen, QString *error)
{
    // -displayfd lets the server pick a free display and tell us which one it took.
    server_.setChildProcessModifier(dieWithParent);
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(5000)) {
        *error = QStringLiteral("Xvfb did not start: ") + server_.errorString();
        return false;
    }
    QByteArray number;
    QDeadlineTimer deadline(10000);
    while (!number.contains('\n') && !deadline.hasExpired()) {
        if (!server_.waitForReadyRead(200) && server_.state() == QProcess::NotRunning)
            break;
        number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        *error = QStringLiteral("Xvfb reported no display: ")
                 + QString::fromLocal8Bit(server_.readAllStandardError());
        return false;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

bool XSession::startWindowManager(QString *error)
{
    const QString settings = QStringLiteral("/etc/xdg/openbox/rc.xml");
    QStringList args{QStringLiteral("--sm-disable")};
    if (QFileInfo::exists(settings))
        args << QStringLiteral("--config-file") << settings;
    windowManager_.setChildProcessModifier(dieWithParent);
    windowManager_.setProcessEnvironment(environment());
    windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    windowManager_.start(QStringLiteral("openbox"), args);
    if (!windowManager_.waitForStarted(5000)) {
        *error = QStringLiteral("openbox did not start: ") + windowManager_.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!windowManagerRunning(qPrintable(display_))) {
        if (deadline.hasExpired() || windowManager_.state() == QProcess::NotRunning) {
            *error = QStringLiteral("openbox did not take over the display");
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome_.path());
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "XAUTHORITY"})
        env.remove(QLatin1String(name));
    return env;
}

std::unique_ptr<QProcess> XSession::launch(const QString &program, const QProcessEnvironment &env,
                                           const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setChildProcessModifier(dieWithParent);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments);
    return process;
}

bool XSession::run(const QString &tool, const QStringList &args, QString *output, int timeoutMs)
{
    QProcess process;
    process.setChildProcessModifier(dieWithParent);
    process.setProcessEnvironment(environment());
    process.start(tool, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

unsigned long XSession::findWindow(const QString &title)
{
    QString out;
    // xdotool search exits with 1 when nothing matches.
    if (!run(QStringLiteral("xdotool"),
             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
              QLatin1Char('^') + title + QLatin1Char('$')},
             &out))
        return 0;
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULong();
}

unsigned long XSession::waitForWindow(const QString &title, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (unsigned long window = findWindow(title))
            return window;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return 0;
}

bool XSession::waitUntilGone(unsigned long window, const QString &title, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    do {
        // A hidden or destroyed window is no longer among the visible ones.
        QString out;
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QLatin1Char('^') + title + QLatin1Char('$')},
            &out);
        if (!out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).contains(QString::number(window)))
            return true;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

// Read from the X server itself: under a window manager, xdotool adds the
// frame's offset to a client area's position once more.
QRect XSession::geometry(unsigned long window)
{
    const XArea area = windowArea(qPrintable(display_), window);
    return area.valid() ? QRect(area.x, area.y, area.width, area.height) : QRect();
}

QMargins XSession::frame(unsigned long window)
{
    const std::vector<long> extents = frameExtents(qPrintable(display_), window);
    if (extents.size() != 4)
        return {};
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

bool XSession::click(QPoint screen, int button)
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()),
                QStringLiteral("click"), QString::number(button)});
}

bool XSession::key(const QString &keysym)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("key"), keysym});
}

// Without a window manager nothing gives a newly shown window the focus, as a
// desktop would; the test does it.
bool XSession::focus(unsigned long window)
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

QImage XSession::screenshot()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    if (!run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}, nullptr,
             10000))
        return {};
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}
