#include "CommandLine.h"
#include "Headless.h"
#include "Ondrel.h"
#include "SessionBus.h"
#include "SessionKeeping.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {

std::vector<std::string> wordsAfterName(int argc, char *argv[])
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace

int main(int argc, char *argv[])
{
    const std::string program = argc > 0 ? argv[0] : "ondrel";
    const commandline::Request request = commandline::parse(wordsAfterName(argc, argv));
    switch (request.action) {
    case commandline::Request::Help:
        std::fputs(commandline::usage(program).c_str(), stdout);
        return 0;
    case commandline::Request::Version:
        std::fputs(commandline::version().c_str(), stdout);
        return 0;
    case commandline::Request::Usage:
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), request.problem.c_str(),
                     commandline::usage(program).c_str());
        return 2;
    case commandline::Request::Identify:
    case commandline::Request::Generations:
        return runWithoutWindow(request, program);
    case commandline::Request::Run:
        break;
    }

    avoidFutileSessionBusAutolaunch();  // before Qt makes its first D-Bus call

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ondrel"));
    QApplication::setApplicationVersion(QStringLiteral(ONDREL_VERSION));
    Ondrel window;
    SessionKeeping session(window, sessions::stateFolder());
    window.show();
    // On an X display without a window manager nothing else gives it the keyboard.
    window.activateWindow();
    if (request.restore) {
        QTimer::singleShot(0, &window, [&session, program] {
            QString said;
            if (!session.restoreLast(&said))
                std::fprintf(stderr, "%s: %s\n", program.c_str(), qPrintable(said));
        });
    }
    if (!request.file.empty()) {
        const QString file = QString::fromLocal8Bit(request.file.c_str());
        QTimer::singleShot(0, &window, [&window, file] { window.loadFromCommandLine(file); });
    }
    return app.exec();
}
