#pragma once

#include <QList>
#include <QObject>

#include <optional>

class QWidget;
namespace universe {
class EditableUniverse;
}
struct SelectionTransfer;

// The ways a pattern comes into the universe besides the Load dialog: a paste
// (Ctrl+V), the command line and a file dropped from a file manager, each
// acting as "Load" followed by the dialog's OK; and the way out to other
// programs, a copy as RLE (Ctrl+C). Pasting and dropping work while "Load"
// could be clicked, copying while "Save" could.
class PatternInbox : public QObject {
    Q_OBJECT

public:
    // What the inbox needs of the window it serves.
    class Host {
    public:
        virtual QWidget *window() = 0;  // takes the drops and the messages
        virtual universe::EditableUniverse &editableUniverse() = 0;
        virtual bool canLoad() const = 0;
        virtual bool canSave() const = 0;
        // A pattern came in: the command states of "Load" and its OK follow.
        virtual void patternLoaded() = 0;
        // The pattern came from the file at `path`.
        virtual void patternFileUsed(const QString &path) = 0;

    protected:
        ~Host() = default;
    };

    explicit PatternInbox(Host &host);

    void paste();
    // The clipboard's text as a paste takes it, fetched without holding the
    // window; none when there is no pattern text, which has been said.
    std::optional<QByteArray> clipboardPatternText();
    void copy();
    void loadFile(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dropped(const QList<QUrl> &urls);
    QString copiedFile(bool &goOn);
    // Another program's data, the window answering meanwhile.
    SelectionTransfer fetchOffered(const QByteArray &selection, const QList<QByteArray> &forms, qint64 maxBytes);
    // A refused pattern changes nothing and says why.
    void loaded(const QString &message);

    Host &host_;
};
