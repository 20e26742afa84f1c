#pragma once

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A private X server (Xvfb) and the X tools that act on it as a user would: xdotool
// moves the pointer, clicks and types through the XTEST extension, and ImageMagick's
// import reads the screen. Every call has a time limit, and every process started
// here dies with the test, however the test ends.
class XSession {
public:
    XSession() = default;
    ~XSession();

    // Xvfb and xdotool, and any of `more`, when they are not on PATH: without
    // them there is no session.
    static QStringList missingTools(const QStringList &more = {});
    // Runs a QtTest object, or skips it (exit status 77 for CTest) when the tools are missing.
    static int execTest(QObject &test, int argc, char *argv[], const QStringList &moreTools = {});

    bool start(QSize screen, QString *error);
    // Starts openbox with Debian's own settings on the display and waits until
    // it manages windows: the session then is a desktop's, frames, placement
    // and stacking included.
    bool startWindowManager(QString *error);
    QString display() const { return display_; }
    // For a program shown on this display; its kept sessions go to a state
    // folder of the session's own, never to the user's.
    QProcessEnvironment environment() const;
    QString stateHome() const { return stateHome_.path(); }

    // Starts a program on the display; its output goes to the test's own output.
    std::unique_ptr<QProcess> launch(const QString &program, const QProcessEnvironment &env,
                                     const QStringList &arguments = {});

    // Runs an X tool to its end (or kills it at the time limit); false on any failure.
    bool run(const QString &tool, const QStringList &args, QString *output = nullptr,
             int timeoutMs = 5000);

    // The visible top-level window with exactly this title, or 0 when there is none.
    unsigned long findWindow(const QString &title);
    unsigned long waitForWindow(const QString &title, int timeoutMs);
    bool waitUntilGone(unsigned long window, const QString &title, int timeoutMs);
    // The window's own area (under a window manager its client area) in screen pixels; null when unknown.
    QRect geometry(unsigned long window);
    // The window manager's frame around the window: the client area's margins, zero without one.
    QMargins frame(unsigned long window);

    // Pointer input at screen pixels, and keys to the window that has the focus.
    bool click(QPoint screen, int button);
    bool key(const QString &keysym);
    bool focus(unsigned long window);

    QImage screenshot();

private:
    static void dieWithParent();

    QProcess server_;
    QProcess windowManager_;
    QString display_;
    QTemporaryDir stateHome_;
};
