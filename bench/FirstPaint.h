#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// Tells the process that measures start-up that the window has been painted
// once: one byte on the file descriptor named by ONDREL_SHOWN_FD, and then the
// program quits. The byte goes out after the whole first paint, children too.
class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                if (const char *fd = std::getenv("ONDREL_SHOWN_FD")) {
                    // "shown", then the peak resident memory of this program
                    // alone (the parent's would be counted in its rusage).
                    const std::string message = "shown " + std::to_string(peakKilobytes()) + "\n";
                    [[maybe_unused]] const auto written = ::write(std::atoi(fd), message.data(), message.size());
                }
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static long peakKilobytes()
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0)
                return std::atol(line.c_str() + 6);
        return 0;
    }

    bool seen_ = false;
};
