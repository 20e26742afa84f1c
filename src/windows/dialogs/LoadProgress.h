#pragma once

#include "PatternFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;

// The window's side of a long read: once the read has lasted `showAfter`, a
// progress dialog with a Cancel button comes up over `parent`, and from then
// on the event loop keeps turning between chunks, so the windows repaint and
// Cancel answers. While it shows, the other windows of the program take no
// clicks or keys, their shortcuts included: nothing may change the universe
// in the middle of a read, nor start another read inside it.
// A close request on one of them, or Ctrl+Q, cancels the read; once the read
// has returned, that window is asked to close again, so the request acts as
// it would have without the read. A shorter read shows nothing.
class LoadProgress : public QObject, public ReadProgress {
public:
    // showAfter: how long a read goes before it shows; by default half a
    // second, or what setDefaultDelay set.
    LoadProgress(QWidget *parent, const QString &text, std::optional<std::chrono::milliseconds> showAfter = {});

    // A transfer from another program, which may take any time to answer:
    // the event loop turns from its start, with the windows' input held,
    // and the dialog shows when it lasts.
    static std::unique_ptr<LoadProgress> forTransfer(QWidget *parent, const QString &text);
    ~LoadProgress() override;
    LoadProgress(const LoadProgress &) = delete;
    LoadProgress &operator=(const LoadProgress &) = delete;

    bool carryOn(qint64 bytesRead, qint64 fileSize) override;

    // The delay of every read that names none; the tests of the windows
    // shorten it to reach the dialog without a file of hundreds of megabytes.
    static void setDefaultDelay(std::chrono::milliseconds delay);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show();
    void setValue(qint64 bytesRead, qint64 fileSize);
    void holdOtherWindows();
    void releaseOtherWindows();

    QWidget *parent_;
    QString text_;
    std::chrono::milliseconds showAfter_;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceEvents_;
    QPointer<QProgressDialog> dialog_;
    QPointer<QWidget> closeAfterwards_;  // asked to close during the read
    bool turnFromStart_ = false;
};
