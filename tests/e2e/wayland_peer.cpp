// A clipboard owner on Wayland for the tests: a small window that, once it
// has the keyboard, puts text on the clipboard and then serves it, or
// never answers.
//   wayland_peer serve TEXT | silent
// It prints "ready" once the clipboard is its own, and runs until killed.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QThread>
#include <QTimer>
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

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // the window hides, the owner stays
    if (argc < 2)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QByteArray text = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    QWidget window;
    window.setWindowTitle(QStringLiteral("clipboard owner"));
    window.resize(200, 100);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window.isActiveWindow())
            return;
        poll.stop();
        // Out of the way of the screen the tests read first: the clipboard
        // needs the keyboard's last event, not a window.
        window.hide();
        QTimer::singleShot(300, [&] {
            QGuiApplication::clipboard()->setMimeData(new Offered(mode, text));
            std::puts("ready");
            std::fflush(stdout);
        });
    });
    poll.start(50);
    return app.exec();
}
