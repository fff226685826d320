/*
 * Starts the main window, runs the event loop and shows failures in message boxes. A failure while
 * the window is created is kept as an exception pointer until Run rethrows and reports it; one
 * that escapes an event handler is reported by RunHandler at once. Both reports take their text
 * through MessageOf and ShownText.
 */
#include "ui/application.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "codec/errors.h"
#include "ui/code_page.h"
#include "ui/main_window.h"
#include "ui/report_text.h"

namespace hexlines {
namespace {

std::string ClassNameOf(const std::exception& failure) {
    if (const auto* own = dynamic_cast<const Exception*>(&failure)) return own->ClassName();
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status);
    // On failure the demangled pointer is null, from which no string may be built, so the raw type
    // name is used.
    std::string name = status == 0 ? demangled : typeid(failure).name();
    // __cxa_demangle allocates with malloc; `name` already holds its own copy.
    std::free(demangled);
    return name;
}

std::string MessageOf(const std::exception& failure) {
    if (const auto* own = dynamic_cast<const Exception*>(&failure)) return own->Message();
    return failure.what();
}

// A message holds bytes in the locale's code page, quoted input included.
QString ShownText(const std::string& bytes) {
    QString text = QString::fromStdString(CodePage::ForCurrentLocale().ToDisplay(bytes));
    return text.replace("\r\n", "\n");
}

}  // namespace

Application::Application(const QString& executablePath)
    : executablePath_(executablePath),
      title_(QString::fromStdString(ApplicationTitle(executablePath.toStdString()))) {
    // The application name is what the desktop shows for the program (its
    // window class); the main window keeps its own caption.
    QCoreApplication::setApplicationName(title_);
    QGuiApplication::setWindowIcon(QIcon(":/hexlines/hexlines.png"));
}

// Catches what derives from std::exception; anything else thrown passes through to the caller.
void Application::RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        ReportException(failure);
    }
}

void Application::ReportException(const std::exception& failure) {
    // A widget that still holds the mouse would keep taking the clicks meant for the box.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QMessageBox box(QMessageBox::Critical, title_, ShownText(MessageWithFullStop(MessageOf(failure))),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void Application::CreateForm(const std::function<std::unique_ptr<QWidget>(Application&)>& create) {
    try {
        // If this throws, `mainForm_` stays null, which is why Run looks at `startupFailure_`
        // before it touches the form.
        mainForm_ = create(*this);
    } catch (const std::exception&) {
        startupFailure_ = std::current_exception();
    }
}

int Application::Run() {
    if (startupFailure_) {
        try {
            // Rethrowing is how the stored exception is reached as an object again.
            std::rethrow_exception(startupFailure_);
        } catch (const std::exception& failure) {
            ReportStartupFailure(failure);
        }
        return 1;
    }
    mainForm_->show();
    QApplication::exec();
    // The form was given a reference to this object, so it is destroyed while all members still
    // exist.
    mainForm_.reset();
    return 0;
}

void Application::ReportStartupFailure(const std::exception& failure) {
    const std::string text = StartupFailureText(ClassNameOf(failure),
                                                QFileInfo(executablePath_).fileName().toStdString(),
                                                nullptr, MessageOf(failure));
    QMessageBox box(QMessageBox::Critical, "Application Error", ShownText(text), QMessageBox::Ok);
    box.exec();
}

int RunHexlines(const QString& executablePath) {
    Application application(executablePath);
    application.Initialize();
    application.CreateForm([](Application& app) { return std::make_unique<TForm1>(app); });
    return application.Run();
}

}  // namespace hexlines
