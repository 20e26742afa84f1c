#pragma once

#include <QObject>

class Ondrel;

// The ways a pattern comes into the universe besides the Load dialog: a paste
// (Ctrl+V), the command line and a file dropped from a file manager, each
// acting as "Load" followed by the dialog's OK; and the way out to other
// programs, a copy as RLE (Ctrl+C). Pasting and dropping work while "Load"
// could be clicked, copying while "Save" could.
class PatternInbox : public QObject {
    Q_OBJECT

public:
    explicit PatternInbox(Ondrel &window);

    void paste();
    void copy();
    void loadFile(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dropped(const QList<QUrl> &urls);
    // A refused pattern changes nothing and says why.
    void loaded(const QString &message);

    Ondrel &window_;
};
