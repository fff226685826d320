#include "ui/startup.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "codec/errors.h"
#include "encoding/code_page.h"
#include "hexlines_version.h"
#include "platform/display.h"
#include "platform/temporaries.h"
#include "platform/termination.h"
#include "ui/error_box.h"
#include "ui/job_runner.h"
#include "ui/report_text.h"

namespace hexlines {
namespace {

// A request to end the process (a session ending, Ctrl+C in a terminal)
// closes the window as the close button does: the program ends with 0.
void endOnTerminationRequest() {
    const int descriptor = platform::TerminationRequestDescriptor();
    if (descriptor < 0) return;
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        platform::TakeTerminationRequests();
        QApplication::closeAllWindows();
    });
}

// A window destroyed by another client (`xdotool windowclose`, a window
// manager's kill) is closed as by its close button, as GTK does: the
// program would otherwise run on without a window.
class ForeignDestructionWatcher final : public QAbstractNativeEventFilter {
public:
    explicit ForeignDestructionWatcher(QWidget* window) : window_(window) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType == "xcb_generic_event_t" && window_ != nullptr &&
            platform::IsX11WindowDestroyed(message, static_cast<unsigned long>(window_->internalWinId())))
            QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QWidget> window_;
};

std::string& startupModule() {
    static std::string module;
    return module;
}

// What the platform plugin said first: why the display could not be opened
// (what follows is Qt giving up on it).
QString& lastPlatformMessage() {
    static QString message;
    return message;
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        // An earlier message of the platform plugin says more than Qt's fatal one. Without it, the
        // first line of the fatal message is the reason.
        const QString reason =
            lastPlatformMessage().isEmpty() ? message.section('\n', 0, 0) : lastPlatformMessage();
        const std::string text = StartupFailureText("Exception", startupModule(), nullptr,
                                                    "Cannot open a display: " + reason.toStdString());
        std::fputs(text.c_str(), stderr);
        // _Exit does not promise to flush streams, and it runs no destructors or exit handlers.
        // Returning from a fatal message instead would let Qt abort the process.
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The category may be null, which a string_view must not be built from. The first message that
    // fits is kept, and later ones do not replace it.
    if (context.category != nullptr && std::string_view(context.category).starts_with("qt.qpa") &&
        lastPlatformMessage().isEmpty())
        lastPlatformMessage() = message;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

void reportDisplayFailuresAsStartupFailures(const std::string& module) {
    // The name is stored before the handler that reads it is installed.
    startupModule() = module;
    qInstallMessageHandler(startupMessageHandler);
}

void stopReportingDisplayFailures() {
    // A null handler brings back Qt's default one.
    qInstallMessageHandler(nullptr);
}

void setApplicationIdentity(const QString& executablePath) {
    QCoreApplication::setApplicationName(
        QString::fromStdString(ApplicationTitle(executablePath.toStdString())));
    QGuiApplication::setApplicationVersion(kHexlinesVersion);
    // Desktops match the window to its desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(kHexlinesAppId);
    QIcon icon;
    for (const int size : {16, 32, 48, 256})
        icon.addFile(QString(":/icons/%1/%2.png").arg(size).arg(kHexlinesAppId));
    QGuiApplication::setWindowIcon(icon);
}

QStringList translationFolders(const QString& executableFolder) {
    return {executableFolder, executableFolder + "/../share/hexlines/translations"};
}

void installTranslations(const QStringList& folders) {
    const QLocale language;  // the user's
    const auto install = [&](const QString& name, const QStringList& where) {
        for (const QString& folder : where) {
            // installTranslator takes no ownership. A translator that loads is released to its
            // parent, the application; one that fails is deleted before the next folder is tried.
            // If no folder has a file, the source texts stay.
            auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
            if (translator->load(language, name, "_", folder)) {
                QCoreApplication::installTranslator(translator.release());
                return;
            }
        }
    };
    // Qt's own (its buttons and dialogs) from the system, or beside the
    // program where a Windows deployment puts them.
    install("qtbase", {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                       QCoreApplication::applicationDirPath() + "/translations"});
    // Qt asks the translator installed last first, so the program's own texts go before Qt's.
    install("hexlines", folders);
}

int runMainWindow(const std::function<std::unique_ptr<QWidget>()>& createWindow) {
    std::unique_ptr<QWidget> window;
    try {
        window = createWindow();
    } catch (const std::exception& failure) {
        showStartupFailure(failure);
        return 1;
    }
    window->show();
    endOnTerminationRequest();
    ForeignDestructionWatcher destructionWatcher(window.get());
    qApp->installNativeEventFilter(&destructionWatcher);
    const int status = QApplication::exec();
    qApp->removeNativeEventFilter(&destructionWatcher);
    window.reset();
    if (JobRunner::leftJobs() > 0) {
        // A read or write that never returned keeps its thread: the
        // program ends without waiting for it or running the destructors
        // that it could still meet, its temporary removed first. A
        // temporary that its file system holds for that write is removed
        // when the write returns: until then the program, without a
        // window, waits (Linux would keep it anyway, killed or not), and a
        // second request to end ends it at once.
        // A write into the file itself is waited for as well, until the
        // file is whole, new or old.
        platform::EndAtTerminationRequest();
        if (!platform::RemoveWatchedTemporaries()) platform::WaitForWatchedRemovals();
        platform::WaitForInPlaceWrites();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

void showStartupFailure(const std::exception& failure) {
    // Errors of the program's own type bring their class name and message; other exceptions are
    // reported as "Exception" with their what().
    const auto* own = dynamic_cast<const Error*>(&failure);
    const std::string text =
        StartupFailureText(own != nullptr ? own->ReportedClassName() : "Exception",
                           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString(),
                           nullptr, own != nullptr ? own->Message() : failure.what());
    // The report ends its lines in CR LF, while the box gets plain line feeds.
    ErrorBox box(
        "Application Error",
        QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())).replace("\r\n", "\n"));
    box.exec();
}

// Returns an empty string when the option is absent, and throws std::invalid_argument for a
// missing or unknown name. The last of several options wins: "--code-page a --code-page=b" looks
// up b. Other arguments are passed over.
std::string codePageOfArguments(const QStringList& arguments) {
    const QString option = "--code-page";
    std::string name;
    bool given = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == option) {
            if (i + 1 == arguments.size()) throw std::invalid_argument("--code-page needs a name.");
            // The index moves past the value, so that the value is not itself read as an option.
            name = arguments[++i].toStdString();
            given = true;
        } else if (argument.startsWith(option + "=")) {
            name = argument.mid(option.size() + 1).toStdString();
            given = true;
        }
    }
    if (!given) return {};
    // The result is the name as offered, not as typed.
    if (const std::optional<CodePageChoice> choice = FindOfferedCodePage(name)) return choice->name;
    std::string known;
    for (const CodePageChoice& offered : OfferedCodePages())
        known += (known.empty() ? "" : ", ") + offered.name;
    throw std::invalid_argument("Unknown code page '" + name + "'. Known code pages: " + known + ".");
}

std::optional<std::string> informationAsked(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (argument == "--version") return std::string("hexlines ") + kHexlinesVersion + "\n";
        if (argument != "--help" && argument != "-h") continue;
        return "Usage: hexlines [--code-page NAME] [Qt options]\n"
               "\n"
               "Opens the window: type or paste lines into the upper area and press\n"
               "String -> Hex or Hex -> String; each input line gives one line in the lower\n"
               "area.\n"
               "\n"
               "  --code-page NAME\n"
               "                start with code page NAME chosen (949, EUC-KR, 932, 1252,\n"
               "                UTF-8 ...; an unknown NAME lists them); without it the\n"
               "                system's\n"
               "  --help        show this help\n"
               "  --version     show the version\n"
               "\n"
               "Qt's options (-platform NAME, -style NAME ...) are taken too.\n"
               "Exit status: 0 the window was closed, 1 it could not start (no display),\n"
               "2 an unknown code page.\n";
    }
    return std::nullopt;
}

// Writes to stderr as well as to a box, and returns the exit code for the caller to use.
int reportUsageFailure(const QString& message) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(message));
    ErrorBox box(QCoreApplication::applicationName(), message);
    box.exec();
    return 2;
}

}  // namespace hexlines
