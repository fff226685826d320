#include "ui/job_runner.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>
#include <utility>

#include "commands/job_control.h"
#include "ui/amount_text.h"
#include "ui/announcer.h"

namespace hexlines {
namespace {

constexpr int kProgressUpdateMilliseconds = 100;
// The bar's steps for a job of known size.
constexpr int kBarSteps = 1000;

QString progressText(const QString& label, JobRunner::Unit unit, std::uint64_t done, std::uint64_t total) {
    const auto amount = [unit](std::uint64_t value) {
        return unit == JobRunner::Unit::kLines ? countText(static_cast<std::size_t>(value))
                                               : sizeText(static_cast<std::size_t>(value));
    };
    if (total == 0) return QStringLiteral("%1\n%2").arg(label, amount(done));
    return QStringLiteral("%1\n%2").arg(label, JobRunner::tr("%1 of %2").arg(amount(done), amount(total)));
}

}  // namespace

JobRunner::JobRunner(QWidget* window) : QObject(window), window_(window) {}

JobRunner::~JobRunner() = default;

bool JobRunner::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr || widget->window() != window_) return false;
    cancel();
    return true;
}

void JobRunner::cancel() {
    if (control_ != nullptr) control_->Cancel();
}

bool JobRunner::run(const QString& label, Unit unit, const std::function<void(JobControl&)>& work) {
    // One job at a time: the window disables what would start another.
    if (isRunning()) return false;
    JobControl control;
    std::exception_ptr failure;
    bool cancelled = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(control);
        } catch (const JobCancelled&) {
            cancelled = true;
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool busyCursor = true;
    const auto restoreCursor = [&busyCursor] {
        if (std::exchange(busyCursor, false)) QApplication::restoreOverrideCursor();
    };
    control_ = &control;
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

    QEventLoop loop;
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    progressDelay.start(kProgressDelayMilliseconds);
    // The loop also ends when the program is told to quit: the work is
    // then stopped and waited for.
    if (!thread->isFinished()) loop.exec();
    if (!thread->isFinished()) {
        control.Cancel();
        thread->wait();
    }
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
    if (failure) std::rethrow_exception(failure);
    // Cancel that came after the work's last look at it still counts: the
    // user asked for nothing to change.
    if (cancelled || control.Cancelled()) {
        QString what = label;
        if (what.endsWith(QChar(0x2026))) what.chop(1);  // "Opening …" said as done with
        Announcer::say(window_, tr("%1: cancelled.").arg(what));
        return false;
    }
    return true;
}

}  // namespace hexlines
