// The job runner with work that hangs in a system call for real: a read()
// of a pipe whose writer the test holds and does not write.
#include "ui/job_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "commands/job_control.h"

namespace hexlines {
namespace {

// A pipe whose reading end blocks in read() until the test writes or
// closes the other end.
class HangingPipe {
public:
    HangingPipe() {
        if (::pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
    }
    ~HangingPipe() {
        release();
        if (ends_[0] >= 0) ::close(ends_[0]);
    }
    int readEnd() const { return ends_[0]; }
    // The read returns (at the end of the pipe).
    void release() {
        if (ends_[1] >= 0) ::close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int ends_[2];
};

// What the work holds: tells the test when it is freed.
struct Held {
    explicit Held(std::atomic<bool>& freed) : freed_(freed) {}
    ~Held() { freed_ = true; }
    std::atomic<bool>& freed_;
};

// Runs `action` on the window's thread once `ready` holds, looked at while
// a job's loop runs.
void whenReady(QObject* context, const std::function<bool()>& ready, const std::function<void()>& action) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [=] {
        if (!ready()) return;
        timer->deleteLater();
        timer->stop();
        action();
    });
    timer->start(10);
}

}  // namespace

class JobRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        window_->show();
        jobs_ = new JobRunner(window_.get());
    }
    void cleanup() { window_.reset(); }

    // Cancel (the progress dialog's button, Esc, closing the window) gives
    // control back while the work still waits in read(); the work's thread
    // ends later on its own, its result unused and what it holds freed.
    void workThatHangsInASystemCallIsLeftOnCancel() {
        for (const QString& how : {QString("Cancel button"), QString("Esc"), QString("job's cancel()")}) {
            HangingPipe pipe;
            QVERIFY(pipe.readEnd() >= 0);
            std::atomic<bool> reading{false}, freed{false}, returned{false};
            auto held = std::make_shared<Held>(freed);
            const int leftBefore = JobRunner::leftJobs();
            QProgressDialog* dialog = nullptr;
            // Once the work is in its read() and the dialog is up.
            whenReady(
                this,
                [&] {
                    dialog = window_->findChild<QProgressDialog*>("progressDialog");
                    return reading && dialog != nullptr && dialog->isVisible();
                },
                [&] {
                    if (how == "Cancel button")
                        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                    else if (how == "Esc")
                        QTest::keyClick(window_.get(), Qt::Key_Escape);
                    else
                        jobs_->cancel();
                });
            const std::optional<std::string> result = jobs_->runOwned<std::string>(
                "Reading…", JobRunner::Unit::kBytes,
                [fd = pipe.readEnd(), held, &reading, &returned](JobControl& control) {
                    reading = true;
                    char byte = 0;
                    [[maybe_unused]] const ssize_t got = ::read(fd, &byte, 1);  // waits until released
                    returned = true;
                    control.CheckCancelled();
                    return std::string("read");
                });
            QVERIFY2(!result, qPrintable(how));
            QVERIFY2(!returned, qPrintable(how));  // control came back while the read waits
            QVERIFY(!jobs_->isRunning());
            QCOMPARE(JobRunner::leftJobs(), leftBefore + 1);
            held.reset();
            QVERIFY(!freed);  // the left work still holds it
            pipe.release();
            QTRY_VERIFY(freed.load());
            QTRY_COMPARE(JobRunner::leftJobs(), leftBefore);
        }
    }

    // Work that reads what it does not own under a borrow is never left in
    // the middle of it: leaving waits for the borrow, and none starts after.
    void leavingWaitsForABorrowAndRefusesTheNext() {
        HangingPipe pipe;
        std::atomic<int> borrows{0};
        std::atomic<bool> inBorrow{false}, afterLeave{false};
        whenReady(
            this, [&] { return inBorrow.load(); }, [&] { jobs_->cancel(); });
        const std::optional<int> result = jobs_->runOwned<int>(
            "Writing…", JobRunner::Unit::kBytes, [&, fd = pipe.readEnd()](JobControl& control) {
                {
                    const auto borrowed = control.Borrow();
                    ++borrows;
                    inBorrow = true;
                    // The runner's Leave() waits here; the read below is what
                    // it leaves.
                    while (!control.Cancelled()) std::this_thread::yield();
                }
                char byte = 0;
                [[maybe_unused]] const ssize_t got = ::read(fd, &byte, 1);
                try {
                    const auto borrowed = control.Borrow();
                    ++borrows;
                } catch (const JobCancelled&) {
                    afterLeave = true;
                    throw;
                }
                return 1;
            });
        QVERIFY(!result);
        pipe.release();
        QTRY_VERIFY(afterLeave.load());
        QCOMPARE(borrows.load(), 1);
    }

    // Work of run() reads the caller's state: it is never left, and Cancel
    // waits until it stops.
    void workOfRunIsWaitedFor() {
        std::atomic<bool> stopped{false};
        QTimer::singleShot(JobRunner::kLeaveMilliseconds, this, [&] { jobs_->cancel(); });
        const bool finished = jobs_->run("Working…", JobRunner::Unit::kLines, [&](JobControl& control) {
            // Longer than a left job is waited for, then stops.
            while (!control.Cancelled()) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(4 * JobRunner::kLeaveMilliseconds));
            stopped = true;
        });
        QVERIFY(!finished);
        QVERIFY(stopped);
    }

private:
    std::unique_ptr<QWidget> window_;
    JobRunner* jobs_ = nullptr;
};

}  // namespace hexlines

QTEST_MAIN(hexlines::JobRunnerTest)
#include "job_runner_test.moc"
