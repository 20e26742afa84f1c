#pragma once

#include "PatternFile.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <chrono>

class QProgressDialog;
class QWidget;

// The window's side of a long read: once the read has lasted `showAfter`, a
// progress dialog with a Cancel button comes up over `parent`, and from then
// on the event loop keeps turning between chunks, so the windows repaint and
// Cancel answers. The dialog is application-modal: nothing else can be
// clicked while the universe may still change. A shorter read shows nothing.
class LoadProgress : public ReadProgress {
public:
    LoadProgress(QWidget *parent, const QString &text,
                 std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));
    ~LoadProgress() override;
    LoadProgress(const LoadProgress &) = delete;
    LoadProgress &operator=(const LoadProgress &) = delete;

    bool carryOn(qint64 bytesRead, qint64 fileSize) override;

private:
    void show();
    void setValue(qint64 bytesRead, qint64 fileSize);

    QWidget *parent_;
    QString text_;
    std::chrono::milliseconds showAfter_;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceEvents_;
    QPointer<QProgressDialog> dialog_;
};
