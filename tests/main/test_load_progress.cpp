// The progress of a long read over a window: nothing for a read that ends
// before the delay, otherwise a progress dialog that blocks the other windows,
// keeps the event loop turning and stops the read when the user cancels.

#include "PatternFile.h"
#include "PatternFormat.h"
#include "LoadProgress.h"

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>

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

// Passes each report on to the window's progress and notes what it showed.
struct Watching : ReadProgress {
    Watching(ReadProgress &inner, QWidget *parent) : inner(inner), parent(parent) {}
    bool carryOn(qint64 bytesRead, qint64 fileSize) override
    {
        ++reports;
        const bool goOn = inner.carryOn(bytesRead, fileSize);
        dialogShown = dialogShown || shownDialog(parent);
        return goOn;
    }
    ReadProgress &inner;
    QWidget *parent;
    int reports = 0;
    bool dialogShown = false;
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
    ReadOutcome read(ReadProgress &progress);
    // Through the window system, as a user's click comes: a modal dialog stops it there.
    void clickButton();

    std::unique_ptr<QWidget> window_;
    QPushButton *button_ = nullptr;
    std::unique_ptr<QTemporaryDir> dir_;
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
}

void TestLoadProgress::cleanup()
{
    dir_.reset();
    window_.reset();
}

ReadOutcome TestLoadProgress::read(ReadProgress &progress)
{
    pattern::Reader reader(pattern::MaxBound);
    return readPatternFile(dir_->filePath("large.lif"), reader, &progress);
}

void TestLoadProgress::clickButton()
{
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, button_->geometry().center());
}

void TestLoadProgress::aReadWithinTheDelayShowsNothing()
{
    bool eventsDelivered = false;
    QObject scope;  // the timer, which fires after the read, goes with the test's variables
    QTimer::singleShot(0, &scope, [&] { eventsDelivered = true; });
    ReadOutcome outcome;
    {
        LoadProgress progress(window_.get(), QStringLiteral("Loading large.lif"), Never);
        Watching watch(progress, window_.get());
        outcome = read(watch);
        QVERIFY(watch.reports > 1);
        QVERIFY(!watch.dialogShown);
    }
    QCOMPARE(outcome.status, ReadOutcome::Read);
    // Nothing was delivered in the middle of the read.
    QVERIFY(!eventsDelivered);
}

void TestLoadProgress::aLongerReadShowsItsProgress()
{
    int clicks = 0;
    connect(button_, &QPushButton::clicked, this, [&] { ++clicks; });
    // Runs inside the read, once the event loop turns.
    QString seen;
    QTimer::singleShot(0, [&] {
        QProgressDialog *dialog = shownDialog(window_.get());
        if (!dialog) {
            seen = QStringLiteral("no dialog");
            return;
        }
        seen = QStringLiteral("%1 | %2 of %3").arg(dialog->labelText())
                   .arg(dialog->value() > 0 && dialog->value() < dialog->maximum() ? "part" : "?")
                   .arg(dialog->maximum());
        // The window under the dialog takes no clicks while the read goes on.
        clickButton();
    });

    ReadOutcome outcome;
    {
        LoadProgress progress(window_.get(), QStringLiteral("Loading large.lif"), 0ms);
        outcome = read(progress);
    }
    QCOMPARE(outcome.status, ReadOutcome::Read);
    QCOMPARE(seen, QStringLiteral("Loading large.lif | part of 1000"));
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

    bool acted = false;
    QTimer::singleShot(0, [&] {
        QProgressDialog *dialog = shownDialog(window_.get());
        if (!dialog)
            return;
        acted = true;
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
    });

    {
        LoadProgress progress(window_.get(), QStringLiteral("Loading large.lif"), 0ms);
        Watching watch(progress, window_.get());
        const ReadOutcome outcome = read(watch);
        QVERIFY(acted);
        QCOMPARE(outcome.status, ReadOutcome::Cancelled);
        QCOMPARE(watch.reports, 1);  // the read stopped at the report that saw the cancel
    }
    // A close request, or Ctrl+Q, of the window acts once the read is over.
    QVERIFY(window_->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(window_->isVisible(), how != "close request on the window" && how != "Ctrl+Q");
}

// Slower than the file system: the first report comes late, so that a
// transfer's event loop turns before its dialog shows.
struct Slow : ReadProgress {
    explicit Slow(ReadProgress &inner) : inner(inner) {}
    bool carryOn(qint64 bytesRead, qint64 fileSize) override
    {
        if (reports++ < 2)
            QThread::msleep(30);
        return inner.carryOn(bytesRead, fileSize);
    }
    ReadProgress &inner;
    int reports = 0;
};

void TestLoadProgress::shortcutsWaitForTheRead_data()
{
    QTest::addColumn<bool>("transfer");  // a paste's transfer, whose loop turns before its dialog shows
    QTest::addColumn<bool>("quit");      // Ctrl+Q, the window's Exit, rather than Ctrl+V
    QTest::newRow("Ctrl+V during a read") << false << false;
    QTest::newRow("Ctrl+V during a transfer") << true << false;
    QTest::newRow("Ctrl+Q during a transfer") << true << true;
}

// The window's shortcuts (Ctrl+V pastes, Ctrl+L clears ...) act on the
// universe: pressed while a read goes on they do nothing then, as its keys
// and clicks do, and Ctrl+Q cancels the read and acts once it is over.
void TestLoadProgress::shortcutsWaitForTheRead()
{
    QFETCH(bool, transfer);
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
    bool pressed = false;
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        press();
        pressed = true;
    });

    ReadOutcome outcome;
    {
        std::unique_ptr<LoadProgress> progress =
            transfer ? LoadProgress::forTransfer(window_.get(), QStringLiteral("Waiting for the other program's data"))
                     : std::make_unique<LoadProgress>(window_.get(), QStringLiteral("Loading large.lif"), 0ms);
        Slow slow(*progress);
        outcome = read(slow);
        QVERIFY(pressed);
        QCOMPARE(activated, 0);
    }
    QCOMPARE(outcome.status, quit ? ReadOutcome::Cancelled : ReadOutcome::Read);
    QCoreApplication::processEvents();
    QCOMPARE(window_->isVisible(), !quit);
    if (!quit) {
        press();  // the shortcut itself works
        QCOMPARE(activated, 1);
    }
}

QTEST_MAIN(TestLoadProgress)
#include "test_load_progress.moc"
