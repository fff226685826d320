#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace hexlines {

// What the program needs of its application object: its title, the report
// of a failure that escapes an event handler, and the start-up, run and end
// of the main window. Works with the QApplication that already exists.
class Application {
public:
    explicit Application(const QString& executablePath);

    const QString& Title() const { return title_; }

    // Runs an event handler; a failure that escapes it is reported and the
    // program goes on.
    void RunHandler(const std::function<void()>& handler);
    void ReportException(const std::exception& failure);

    // Nothing registers start-up work with the application object yet.
    void Initialize() {}
    // Creates the main window. A failure here is reported as a start-up
    // failure by Run, which then returns 1 without showing a window.
    void CreateForm(const std::function<std::unique_ptr<QWidget>(Application&)>& create);
    // Shows the main window and runs the event loop until it is closed;
    // returns the process's exit code.
    int Run();

private:
    void ReportStartupFailure(const std::exception& failure);

    QString executablePath_;
    QString title_;
    std::unique_ptr<QWidget> mainForm_;
    std::exception_ptr startupFailure_;
};

// The program's entry, after the QApplication exists.
int RunHexlines(const QString& executablePath);

}  // namespace hexlines
