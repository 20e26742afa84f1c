// Runs the real program's main window in its own process and ends it the way
// a user can: "Exit", a close request while idle, a close request during a
// run. The event loop must end by itself with status 0 and every secondary
// window gone, as the program's main() then unloads the main window; anything
// else is a failure the exit status reports.

#include "MainWindowDriver.h"
#include "Espanso.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString scenario = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    auto main = std::make_unique<Ondrel>();
    QPointer<Espanso> zoom = main->zoomWindow();
    MainWindowDriver ui{*main};
    main->show();

    QString generationAtClose;
    QTimer afterEachGeneration;
    if (scenario == QLatin1String("exit")) {
        QTimer::singleShot(0, main.get(), [&] { ui.click("Esci"); });
    } else if (scenario == QLatin1String("close-idle")) {
        QTimer::singleShot(0, main.get(), [&] { main->close(); });
    } else if (scenario == QLatin1String("close-during-run")) {
        for (int x = 10; x <= 12; ++x)
            main->CopiaEspanso(true, x, 10);
        ui.click("Configura");
        // A zero timer started after the click on "Start" comes once after
        // each generation of the run, where a user's close request comes.
        QObject::connect(&afterEachGeneration, &QTimer::timeout, [&] {
            if (ui.text("Iterazioni").toInt() < 3)
                return;
            afterEachGeneration.stop();
            generationAtClose = ui.text("Iterazioni");
            main->close();
        });
        afterEachGeneration.setInterval(0);
        QTimer::singleShot(0, main.get(), [&] {
            ui.click("Start");
            afterEachGeneration.start();
        });
    } else {
        std::fprintf(stderr, "unknown scenario\n");
        return 3;
    }
    QTimer::singleShot(10000, [] {
        std::fprintf(stderr, "the program did not end\n");
        QCoreApplication::exit(4);
    });

    const int status = app.exec();
    if (!zoom.isNull() || main->loadDialog() || main->saveDialog()) {
        std::fprintf(stderr, "a window was left behind\n");
        return 5;
    }
    main.reset();
    if (scenario == QLatin1String("close-during-run") && generationAtClose != QLatin1String("3")) {
        std::fprintf(stderr, "the run did not stop after the generation in progress\n");
        return 6;
    }
    return status;
}
