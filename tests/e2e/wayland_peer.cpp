// A clipboard owner on Wayland for the tests: a small window that, at a key
// pressed in it, puts text on the clipboard and then serves it, or never
// answers.
//   wayland_peer serve TEXT | silent
// It prints "focused" once it has the keyboard and "ready" once the
// clipboard is its own, and runs until killed.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <cstdio>

namespace {

class Offered : public QMimeData {
public:
    Offered(QString mode, QByteArray text) : mode_(std::move(mode)), text_(std::move(text)) {}

    // Not UTF-8 text first: weston keeps a copy of such a clipboard itself
    // and then serves it in the owner's place.
    QStringList formats() const override
    {
        return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
    }
    bool hasFormat(const QString &form) const override { return formats().contains(form); }

protected:
    QVariant retrieveData(const QString &, QMetaType) const override
    {
        // The toolkit writes what this returns; a wait here is an owner that never answers.
        if (mode_ == QLatin1String("silent")) {
            QThread::sleep(600);
            return {};
        }
        return text_;
    }

private:
    QString mode_;
    QByteArray text_;
};

// The compositor takes a new clipboard only with a serial newer than the
// current owner's, and the toolkit uses that of the last key or button: the
// window says "focused" once it has the keyboard, and the test's key press
// then makes the clipboard its own.
class OwnerWindow : public QWidget {
public:
    OwnerWindow(QString mode, QByteArray text) : mode_(std::move(mode)), text_(std::move(text))
    {
        setWindowTitle(QStringLiteral("clipboard owner"));
        resize(200, 100);
    }

protected:
    void focusInEvent(QFocusEvent *) override { say("focused"); }
    void keyPressEvent(QKeyEvent *) override
    {
        if (owner_)
            return;
        owner_ = true;
        QGuiApplication::clipboard()->setMimeData(new Offered(mode_, text_));
        // Out of the way of the screen the tests read: the clipboard stays its own.
        hide();
        say("ready");
    }

private:
    static void say(const char *what)
    {
        std::puts(what);
        std::fflush(stdout);
    }

    QString mode_;
    QByteArray text_;
    bool owner_ = false;
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // the window hides, the owner stays
    if (argc < 2)
        return 2;
    OwnerWindow window(QString::fromLocal8Bit(argv[1]), argc > 2 ? QByteArray(argv[2]) : QByteArray());
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    return app.exec();
}
