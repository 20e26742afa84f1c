#pragma once

#include "Identify.h"

#include <QMessageBox>
#include <QObject>
#include <QProgressDialog>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

class QTimer;
class QWidget;

// What a pattern becomes (I), worked out on a worker thread from a copy of
// the cells, so the universe, its counters and the command states stay as
// they are and the window keeps answering. A search that lasts longer than
// `showAfter` shows its progress in a dialog with a Cancel button; the answer
// comes as a message over the window.
class IdentifyCommand : public QObject {
    Q_OBJECT

public:
    explicit IdentifyCommand(QWidget *window, std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));
    ~IdentifyCommand() override;

    // Starts a search of `cells` under the mode `mode`; nothing while one is going.
    void start(const universe::Bits &cells, universe::Mode mode, std::int64_t limit = universe::IdentifyLimit);
    bool isSearching() const { return worker_.joinable(); }

    // The message of the last answer while it is shown; null otherwise.
    QMessageBox *message() const { return message_.data(); }
    QProgressDialog *progressDialog() const { return dialog_.data(); }

signals:
    void answered(const QString &text);

private:
    class Progress;
    void showProgress();
    void poll();
    void finish();

    QWidget *window_;
    std::chrono::milliseconds showAfter_;
    std::thread worker_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::int64_t> done_{0};
    std::atomic<std::int64_t> total_{1};
    std::optional<universe::Identity> result_;
    QTimer *poll_;
    qint64 startedAt_ = 0;
    QPointer<QProgressDialog> dialog_;
    QPointer<QMessageBox> message_;
};
