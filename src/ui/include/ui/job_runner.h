#pragma once

#include <QObject>
#include <QString>
#include <functional>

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
    bool run(const QString& label, Unit unit, const std::function<void(JobControl&)>& work);
    bool isRunning() const { return control_ != nullptr; }
    // Asks the running job to stop.
    void cancel();

    // How long work runs before its progress shows.
    static constexpr int kProgressDelayMilliseconds = 300;

signals:
    void runningChanged(bool running);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    JobControl* control_ = nullptr;
};

}  // namespace hexlines
