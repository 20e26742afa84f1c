#pragma once

#include <QList>
#include <QObject>

#include <optional>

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
    bool canLoad() const;
    bool canSave() const;
    // A refused pattern changes nothing and says why.
    void refused(const QString &message);

    PatternDocument &document_;
    QWidget &window_;
    const QWidget &load_;
    const QWidget &save_;
};
