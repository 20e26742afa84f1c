#pragma once

#include <QList>
#include <QObject>

#include <functional>

class PatternDocument;
class QWidget;
struct SelectionTransfer;

// The ways a pattern comes into the universe besides the Load dialog: a paste
// (Ctrl+V), the command line and a file dropped from a file manager, each
// acting as "Load" followed by the dialog's OK; and the way out to other
// programs, a copy as RLE (Ctrl+C). Pasting and dropping work while "Load"
// could be clicked, copying while "Save" could. What comes in goes to the
// document, which the window follows.
class PatternInbox : public QObject {
    Q_OBJECT

public:
    // `window` takes the keys, the drops and the messages; `load` and `save`
    // are its commands of those names.
    PatternInbox(PatternDocument &document, QWidget &window, const QWidget &load, const QWidget &save);

    void paste();
    // The clipboard's text as a paste takes it, fetched without holding the
    // window: `then` gets it once it is there, and is not called when there
    // is no pattern text, which has been said.
    void clipboardPatternText(const std::function<void(const QByteArray &)> &then);
    void copy();
    void loadFile(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dropped(const QList<QUrl> &urls);
    // What a drop from another program offers, once it has come.
    void droppedFrom(const SelectionTransfer &transfer);
    // The paste once the clipboard has told whether it holds a file's address.
    void pasteAfter(const SelectionTransfer &addresses);
    QString copiedFile(const SelectionTransfer &transfer, bool &goOn);
    // Another program's data, the window answering meanwhile: `then` gets
    // it once it has come, at once when no other program is asked.
    void fetchOffered(const QByteArray &selection, const QList<QByteArray> &forms, qint64 maxBytes,
                      std::function<void(const SelectionTransfer &)> then);
    bool canLoad() const;
    bool canSave() const;
    // A refused pattern changes nothing and says why.
    void refused(const QString &message);

    PatternDocument &document_;
    QWidget &window_;
    const QWidget &load_;
    const QWidget &save_;
};
