#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace hexlines {

// Names the application after its executable (the title rule of
// ApplicationTitle; desktops show it as the window class, and error boxes
// take it as their caption) and gives it its icon.
void setApplicationIdentity(const QString& executablePath);

// The folders where the program's translations are looked for: beside the
// executable (a build), then ../share/hexlines/translations (an install).
QStringList translationFolders(const QString& executableFolder);
// Loads the program's translation and Qt's own for the user's language,
// when there are ones; the design's fixed texts stay as they are.
void installTranslations(const QStringList& folders);

// Creates the main window, shows it and runs the event loop until it is
// closed; gives the process's exit code: 0, or 1 after a failure while
// creating the window, which is shown in the start-up failure box.
int runMainWindow(const std::function<std::unique_ptr<QWidget>()>& createWindow);

// Until the application object exists, a display that cannot be opened
// (DISPLAY naming no server, a platform plugin that cannot start) ends the
// program with its own start-up failure text on standard error and exit
// code 1, instead of Qt's abort. `module` is the executable's file name.
void reportDisplayFailuresAsStartupFailures(const std::string& module);
// Hands messages back to Qt's own handling, once the application exists.
void stopReportingDisplayFailures();

// The box for a failure that ends the start-up.
void showStartupFailure(const std::exception& failure);

// The program's own options, read after Qt has taken its own: the code page
// named by --code-page NAME (or --code-page=NAME), or empty for the
// system's. Other arguments are left to Qt, as before. Throws
// std::invalid_argument, with the message for the user, for a missing or
// unknown name.
std::string codePageOfArguments(const QStringList& arguments);

// What --help (or -h) and --version ask, answered on standard output
// before any display is needed; nothing for other arguments. The first of
// them counts; "--" ends the options.
std::optional<std::string> informationAsked(int argc, const char* const* argv);

// Tells of a bad argument on standard error and in a box (a program started
// from a menu has no terminal); gives the exit code, 2.
int reportUsageFailure(const QString& message);

}  // namespace hexlines
