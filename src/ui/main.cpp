/*
 * Answers requests for information on standard output before Qt starts; otherwise checks for a
 * display, builds the application, reads the code page from the arguments and runs the main
 * window.
 */
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/display.h"
#include "platform/termination.h"
#include "ui/main_window.h"
#include "ui/report_text.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    hexlines::platform::ReportFileSizeLimitAsWriteFailure();
    hexlines::platform::ReportClosedPipeAsWriteFailure();
    // Answered as a command-line program answers, with no display needed.
    if (const std::optional<std::string> information = hexlines::informationAsked(argc, argv)) {
        std::fputs(information->c_str(), stdout);
        // The text may still sit in stdout's buffer, so a failed write can show only at the flush;
        // it gives status 2.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
    // Qt aborts when it cannot reach a display; tell the user plainly instead.
    const std::string path = argv[0];
    // With no slash, npos + 1 wraps to 0 and the whole path is kept; "/usr/bin/app" gives "app".
    const std::string module = path.substr(path.find_last_of('/') + 1);
    if (!hexlines::platform::DisplayAvailable()) {
        std::fputs(
            hexlines::StartupFailureText("Exception", module, nullptr,
                                         "Cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set")
                .c_str(),
            stderr);
        return 1;
    }
    // A display can be named yet unreachable, which Qt finds only while constructing the
    // application, so the reporting spans just that.
    hexlines::reportDisplayFailuresAsStartupFailures(module);
    QApplication application(argc, argv);
    hexlines::stopReportingDisplayFailures();
    hexlines::setApplicationIdentity(QApplication::applicationFilePath());
    hexlines::installTranslations(hexlines::translationFolders(QApplication::applicationDirPath()));
    std::string codePage;
    try {
        // Qt has already removed its own options from this list.
        codePage = hexlines::codePageOfArguments(QApplication::arguments());
    } catch (const std::invalid_argument& failure) {
        return hexlines::reportUsageFailure(QString::fromStdString(failure.what()));
    }
    return hexlines::runMainWindow([&] { return std::make_unique<hexlines::MainWindow>(codePage); });
}
