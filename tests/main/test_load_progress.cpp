// The progress of a long read over a window: nothing for a read that ends
// before the delay, otherwise a progress dialog; the other windows take no
// input while the read goes on in the background, and the read stops when
// the user cancels.

#include "Background.h"
#include "PatternFile.h"
#include "PatternFormat.h"
#include "LoadProgress.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr auto Never = std::chrono::hours(24);

// Valid records, a few megabytes of them: many chunks.
QByteArray manyRecords()
{
    QByteArray out;
    for (int i = 0; out.size() < 3 * 1024 * 1024; ++i)
        out += QByteArray::number(i % 181) + ',' + QByteArray::number((i / 181) % 181) + "\r\n";
    return out;
}

QProgressDialog *shownDialog(QWidget *parent)
{
    for (QProgressDialog *dialog : parent->findChildren<QProgressDialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Passes each report on, slower than the file system when asked, so that a
// read lasts long enough to be seen, and notes how far the read came.
struct Slowed : Progress {
    Slowed(Progress &inner, int msEach) : inner(inner), msEach(msEach) {}
    bool carryOn(std::int64_t bytesRead, std::int64_t fileSize) override
    {
        lastReached = bytesRead;
        QThread::msleep(msEach);
        return inner.carryOn(bytesRead, fileSize);
    }
    Progress &inner;
    int msEach;
    static inline std::atomic<std::int64_t> lastReached = 0;
};

}  // namespace

class TestLoadProgress : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aReadWithinTheDelayShowsNothing();
    void aLongerReadShowsItsProgress();
    void cancels_data();
    void cancels();
    void shortcutsWaitForTheRead_data();
    void shortcutsWaitForTheRead();

private:
    // Starts the read of the large file in the background, watched over the window.
    void startRead(std::chrono::milliseconds showAfter, int msEachReport);
    // Through the window system, as a user's click comes: a modal dialog stops it there.
    void clickButton();

    std::unique_ptr<QWidget> window_;
    QPushButton *button_ = nullptr;
    std::unique_ptr<QTemporaryDir> dir_;
    std::optional<ReadOutcome::Status> outcome_;  // once the read has ended; Cancelled when its future was
};

void TestLoadProgress::init()
{
    window_ = std::make_unique<QWidget>();
    window_->resize(300, 200);
    button_ = new QPushButton(QStringLiteral("Start"), window_.get());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QFile file(dir_->filePath("large.lif"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(manyRecords());
    outcome_.reset();
    Slowed::lastReached = 0;
}

void TestLoadProgress::cleanup()
{
    dir_.reset();
    window_.reset();
}

void TestLoadProgress::startRead(std::chrono::milliseconds showAfter, int msEachReport)
{
    const QString path = dir_->filePath("large.lif");
    LoadProgress::watch<ReadOutcome>(
        window_.get(), QStringLiteral("Loading large.lif"),
        background::run([path, msEachReport](Progress &progress) {
            Slowed slowed(progress, msEachReport);
            pattern::Reader reader(pattern::MaxBound);
            return readPatternFile(path, reader, &slowed);
        }),
        [this](const QFuture<ReadOutcome> &read) {
            outcome_ = read.isCanceled() || read.resultCount() == 0 ? ReadOutcome::Cancelled : read.result().status;
        },
        showAfter);
}

void TestLoadProgress::clickButton()
{
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, button_->geometry().center());
}

void TestLoadProgress::aReadWithinTheDelayShowsNothing()
{
    int clicks = 0;
    connect(button_, &QPushButton::clicked, this, [&] { ++clicks; });
    bool dialogShown = false;
    QTimer looking;
    connect(&looking, &QTimer::timeout, this, [&] { dialogShown = dialogShown || shownDialog(window_.get()); });
    looking.start(0);
    startRead(Never, 0);
    // Nothing reaches the window in the middle of the read.
    clickButton();
    QTRY_VERIFY(outcome_);
    QCOMPARE(*outcome_, ReadOutcome::Read);
    QVERIFY(!dialogShown);
    QCOMPARE(clicks, 0);
    clickButton();
    QCOMPARE(clicks, 1);
}

void TestLoadProgress::aLongerReadShowsItsProgress()
{
    int clicks = 0;
    connect(button_, &QPushButton::clicked, this, [&] { ++clicks; });
    startRead(0ms, 3);
    QProgressDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog(window_.get())) && dialog->value() > 0);
    const QString seen = QStringLiteral("%1 | %2 of %3").arg(dialog->labelText())
                             .arg(dialog->value() > 0 && dialog->value() < dialog->maximum() ? "part" : "?")
                             .arg(dialog->maximum());
    QCOMPARE(seen, QStringLiteral("Loading large.lif | part of 1000"));
    // The window under the dialog takes no clicks while the read goes on.
    clickButton();
    QTRY_VERIFY_WITH_TIMEOUT(outcome_, 20000);
    QCOMPARE(*outcome_, ReadOutcome::Read);
    QCOMPARE(clicks, 0);
    QCOMPARE(shownDialog(window_.get()), nullptr);  // gone with the read
    clickButton();
    QCOMPARE(clicks, 1);
}

void TestLoadProgress::cancels_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "Cancel button";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close request") << "close request";
    QTest::newRow("close request on the window") << "close request on the window";
    QTest::newRow("Ctrl+Q") << "Ctrl+Q";
}

void TestLoadProgress::cancels()
{
    QFETCH(QString, how);
    startRead(0ms, 20);
    QProgressDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog(window_.get())));
    if (how == "Cancel button")
        QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
    else if (how == "Escape") {
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    else if (how == "close request on the window")
        window_->close();
    else if (how == "Ctrl+Q") {
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(dialog, Qt::Key_Q, Qt::ControlModifier);
    }
    else
        dialog->close();
    // A close request, or Ctrl+Q, of the window acts once the read is over.
    QVERIFY(window_->isVisible());
    QTRY_VERIFY(outcome_);
    QCOMPARE(*outcome_, ReadOutcome::Cancelled);
    // The read stopped at the report that saw the cancel, far from the end.
    QTRY_VERIFY(Slowed::lastReached > 0);
    QVERIFY(Slowed::lastReached < manyRecords().size() / 2);
    QTRY_COMPARE(window_->isVisible(), how != "close request on the window" && how != "Ctrl+Q");
}

void TestLoadProgress::shortcutsWaitForTheRead_data()
{
    QTest::addColumn<bool>("dialog");  // pressed with the dialog up, rather than before it shows
    QTest::addColumn<bool>("quit");    // Ctrl+Q, the window's Exit, rather than Ctrl+V
    QTest::newRow("Ctrl+V during a read") << true << false;
    QTest::newRow("Ctrl+V before the dialog shows") << false << false;
    QTest::newRow("Ctrl+Q before the dialog shows") << false << true;
}

// The window's shortcuts (Ctrl+V pastes, Ctrl+L clears ...) act on the
// universe: pressed while a read goes on they do nothing then, as its keys
// and clicks do, and Ctrl+Q cancels the read and acts once it is over.
void TestLoadProgress::shortcutsWaitForTheRead()
{
    QFETCH(bool, dialog);
    QFETCH(bool, quit);
    const QKeySequence keys(quit ? Qt::CTRL | Qt::Key_Q : Qt::CTRL | Qt::Key_V);
    int activated = 0;
    auto *shortcut = new QShortcut(keys, window_.get());
    connect(shortcut, &QShortcut::activated, this, [&] {
        ++activated;
        if (quit)
            window_->close();
    });
    const auto press = [&] {
        QApplication::setActiveWindow(window_.get());
        QTest::keyClick(window_.get(), Qt::Key(keys[0].key()), keys[0].keyboardModifiers());
    };

    startRead(dialog ? 0ms : Never, 2);
    if (dialog)
        QTRY_VERIFY(shownDialog(window_.get()));
    press();
    QTRY_VERIFY_WITH_TIMEOUT(outcome_, 20000);
    QCOMPARE(activated, 0);
    QCOMPARE(*outcome_, quit ? ReadOutcome::Cancelled : ReadOutcome::Read);
    QTRY_COMPARE(window_->isVisible(), !quit);
    if (!quit) {
        press();  // the shortcut itself works
        QCOMPARE(activated, 1);
    }
}

QTEST_MAIN(TestLoadProgress)
#include "test_load_progress.moc"
