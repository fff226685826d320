#include "ui/job_runner.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "commands/job_control.h"
#include "ui/amount_text.h"
#include "ui/announcer.h"

namespace hexlines {
namespace {

constexpr int kProgressUpdateMilliseconds = 100;
// The bar's steps for a job of known size.
constexpr int kBarSteps = 1000;

std::atomic<int> leftJobCount{0};

QString progressText(const QString& label, JobRunner::Unit unit, std::uint64_t done, std::uint64_t total) {
    const auto amount = [unit](std::uint64_t value) {
        return unit == JobRunner::Unit::kLines ? countText(static_cast<std::size_t>(value))
                                               : sizeText(static_cast<std::size_t>(value));
    };
    if (total == 0) return QStringLiteral("%1\n%2").arg(label, amount(done));
    return QStringLiteral("%1\n%2").arg(label, JobRunner::tr("%1 of %2").arg(amount(done), amount(total)));
}

}  // namespace

// What the job's thread and the runner share: whichever lets go last frees
// it, so a job left running has all it needs until it ends.
struct JobRunner::Job {
    JobControl control;
    std::function<void(JobControl&)> work;
    std::exception_ptr failure;
    bool cancelled = false;
    std::mutex mutex;  // guards what follows, and the above once the work is over
    bool ended = false;
    bool left = false;
    QEventLoop* loop = nullptr;  // the runner's, while it waits
};

int JobRunner::leftJobs() {
    return leftJobCount.load();
}

JobRunner::JobRunner(QWidget* window) : QObject(window), window_(window) {}

JobRunner::~JobRunner() = default;

bool JobRunner::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr) return false;
    // Also in a window of the window's own (the Find window), where Esc
    // would close that window and leave the work going.
    const QWidget* window = widget->window();
    while (window != nullptr && window != window_)
        window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    if (window != window_) return false;
    cancel();
    return true;
}

void JobRunner::cancel() {
    if (control_ == nullptr) return;
    control_->Cancel();
    if (leaveDelay_ != nullptr && !leaveDelay_->isActive()) leaveDelay_->start(kLeaveMilliseconds);
}

bool JobRunner::runJob(const QString& label, Unit unit, std::function<void(JobControl&)> work,
                       bool mayLeave) {
    // One job at a time: the window disables what would start another.
    if (isRunning()) return false;
    const auto job = std::make_shared<Job>();
    job->work = std::move(work);
    JobControl& control = job->control;
    QEventLoop loop;
    job->loop = &loop;
    const auto ended = [&job] {
        const std::lock_guard<std::mutex> lock(job->mutex);
        return job->ended;
    };
    std::thread thread;
    try {
        thread = std::thread([job] {
            try {
                job->work(job->control);
            } catch (const JobCancelled&) {
                job->cancelled = true;
            } catch (...) {
                job->failure = std::current_exception();
            }
            // What the work took with it goes here, before a program that
            // waits for the last left job to end is told this one has.
            job->work = nullptr;
            const std::lock_guard<std::mutex> lock(job->mutex);
            job->ended = true;
            // Posted under the lock: the runner forgets its loop under it
            // before the loop goes.
            if (job->loop != nullptr)
                QMetaObject::invokeMethod(job->loop, &QEventLoop::quit, Qt::QueuedConnection);
            if (job->left) --leftJobCount;
        });
    } catch (const std::system_error&) {
        // No thread for it (the system's limit of threads or of memory):
        // reported as the memory that ran out.
        throw std::bad_alloc();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool busyCursor = true;
    const auto restoreCursor = [&busyCursor] {
        if (std::exchange(busyCursor, false)) QApplication::restoreOverrideCursor();
    };
    control_ = &control;
    QTimer leaveDelay;
    leaveDelay.setSingleShot(true);
    connect(&leaveDelay, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (mayLeave) leaveDelay_ = &leaveDelay;
    emit runningChanged(true);

    // Esc in the window stops the work also before its progress shows.
    qApp->installEventFilter(this);

    // The dialog is made only when the work lasts: most work is over before.
    std::unique_ptr<QProgressDialog> dialog;
    const auto showProgress = [&] {
        if (!dialog) {
            dialog = std::make_unique<QProgressDialog>(window_);
            dialog->setObjectName("progressDialog");
            dialog->setWindowTitle(QCoreApplication::applicationName());
            dialog->setAccessibleName(label);
            dialog->setAutoReset(false);
            dialog->setAutoClose(false);
            // Modeless: the areas stay scrollable while the work runs.
            dialog->setWindowModality(Qt::NonModal);
            dialog->setMinimumDuration(0);
            connect(dialog.get(), &QProgressDialog::canceled, this, &JobRunner::cancel);
            restoreCursor();
        }
        const std::uint64_t total = control.Total(), done = control.Done();
        dialog->setLabelText(progressText(label, unit, done, total));
        dialog->setRange(0, total == 0 ? 0 : kBarSteps);
        if (total != 0) dialog->setValue(static_cast<int>(std::min(done, total) * kBarSteps / total));
        // Cancel hides it at once; the work stops a moment later.
        if (!dialog->isVisible() && !dialog->wasCanceled()) dialog->show();
    };
    QTimer progressDelay;
    progressDelay.setSingleShot(true);
    QTimer progressUpdate;
    connect(&progressDelay, &QTimer::timeout, this, [&] {
        showProgress();
        progressUpdate.start(kProgressUpdateMilliseconds);
    });
    connect(&progressUpdate, &QTimer::timeout, this, showProgress);

    progressDelay.start(kProgressDelayMilliseconds);
    // The loop also ends when the program is told to quit, and a moment
    // after Cancel for work that may be left: the work is then stopped, and
    // waited for unless it may be left. It runs also when the work is over
    // already (its quit is waiting): what came meanwhile (the activation
    // back from a dialog) is handled as after any job.
    loop.exec();
    bool left = false;
    if (!ended()) {
        control.Cancel();
        // After this the work reads nothing it does not own.
        if (mayLeave) control.Leave();
    }
    {
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->loop = nullptr;
        if (mayLeave && !job->ended) {
            job->left = left = true;
            ++leftJobCount;
        }
    }
    if (left)
        thread.detach();
    else
        thread.join();
    leaveDelay_ = nullptr;
    qApp->removeEventFilter(this);
    progressDelay.stop();
    progressUpdate.stop();
    // The window manager need not give the activation back when the
    // dialog goes; without it, keys and a screen reader's focus are lost.
    const bool dialogWasActive = dialog && dialog->isActiveWindow();
    dialog.reset();
    if (dialogWasActive) window_->activateWindow();
    restoreCursor();
    control_ = nullptr;
    emit runningChanged(false);
    if (!left && job->failure) std::rethrow_exception(job->failure);
    // Cancel that came after the work's last look at it still counts: the
    // user asked for nothing to change.
    if (left || job->cancelled || control.Cancelled()) {
        QString what = label;
        if (what.endsWith(QChar(0x2026))) what.chop(1);  // "Opening …" said as done with
        Announcer::say(window_, tr("%1: cancelled.").arg(what));
        return false;
    }
    return true;
}

}  // namespace hexlines
