// Another program on Wayland for the tests. As a clipboard owner, a small
// window that, at a key pressed in it, puts text on the clipboard and then
// serves it, or never answers; as a drag source, a window all magenta, so
// that the tests find it on the screen, that drags the address of PATH from
// a press in it.
//   wayland_peer serve TEXT | silent | drag PATH
// It prints "focused" once it has the keyboard and "ready" once the
// clipboard is its own, and runs until killed.

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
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

class DragSource : public QWidget {
public:
    explicit DragSource(QString path) : path_(std::move(path))
    {
        setWindowTitle(QStringLiteral("drag source"));
        resize(200, 100);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::magenta); }
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path_)});
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QString path_;
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // the window hides, the owner stays
    if (argc < 2)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    if (mode == QLatin1String("drag")) {
        DragSource source(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
        source.show();
        return app.exec();
    }
    OwnerWindow window(mode, argc > 2 ? QByteArray(argv[2]) : QByteArray());
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    return app.exec();
}
