#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTimer;
class QWidget;

namespace hexlines {

class JobControl;

// Runs the window's long work (a conversion, a file read, a code-page
// switch, a save) on a thread of its own while the window's event loop goes
// on: the window repaints, moves and scrolls. Work that lasts longer than a
// moment shows a progress dialog with Cancel (Esc too, also before the
// dialog shows); the busy cursor shows until then.
class JobRunner : public QObject {
    Q_OBJECT
public:
    enum class Unit { kLines, kBytes };

    explicit JobRunner(QWidget* window);
    ~JobRunner() override;

    // Runs `work` and returns when it has ended: true when it ran to its
    // end, false when it was cancelled (JobCancelled out of it, or Cancel
    // asked for before it returned: its result is then not to be used). Any other
    // exception out of `work` is thrown again here. `label` says what runs;
    // the dialog adds how far it has come in `unit`s, of JobControl's total
    // where it is known. While a job runs, another is refused (false).
    bool run(const QString& label, Unit unit, const std::function<void(JobControl&)>& work) {
        return runJob(label, unit, work, false);
    }
    // The same for work that owns everything it touches (what it was given
    // by value, and its result) and reads anything else only under
    // JobControl::Borrow(): on Cancel, or when the program is told to quit,
    // it is waited for at most kLeaveMilliseconds. Work still running then
    // (a read or write of a file system that does not answer) is left to
    // end on its own: its result is dropped, and what it holds is freed when
    // it ends. The result, or nothing as for run()'s false.
    template <typename Result>
    std::optional<Result> runOwned(const QString& label, Unit unit, std::function<Result(JobControl&)> work) {
        auto result = std::make_shared<std::optional<Result>>();
        const bool finished = runJob(
            label, unit, [result, work = std::move(work)](JobControl& control) { *result = work(control); },
            true);
        if (!finished) return std::nullopt;
        return std::move(*result);
    }
    bool isRunning() const { return control_ != nullptr; }
    // Asks the running job to stop.
    void cancel();

    // How many jobs of runOwned() were left running and have not ended yet
    // (in every window): a program that ends with any cannot wait for them.
    static int leftJobs();

    // How long work runs before its progress shows.
    static constexpr int kProgressDelayMilliseconds = 300;
    // How long Cancel waits for work that may be left.
    static constexpr int kLeaveMilliseconds = 50;

signals:
    void runningChanged(bool running);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job;
    bool runJob(const QString& label, Unit unit, std::function<void(JobControl&)> work, bool mayLeave);

    QWidget* window_;
    JobControl* control_ = nullptr;
    // Started by Cancel for work that may be left: ends the wait for it.
    QTimer* leaveDelay_ = nullptr;
};

}  // namespace hexlines
