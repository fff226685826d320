#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace hexlines {

// Names the application after its executable (the title rule of
// ApplicationTitle; desktops show it as the window class, and error boxes
// take it as their caption) and gives it its icon.
void setApplicationIdentity(const QString& executablePath);

// Creates the main window, shows it and runs the event loop until it is
// closed; gives the process's exit code: 0, or 1 after a failure while
// creating the window, which is shown in the start-up failure box.
int runMainWindow(const std::function<std::unique_ptr<QWidget>()>& createWindow);

// The box for a failure that ends the start-up.
void showStartupFailure(const std::exception& failure);

}  // namespace hexlines
