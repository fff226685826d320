#include "ui/startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>

#include "codec/errors.h"
#include "ui/error_box.h"
#include "ui/report_text.h"

namespace hexlines {

void setApplicationIdentity(const QString& executablePath) {
    QCoreApplication::setApplicationName(
        QString::fromStdString(ApplicationTitle(executablePath.toStdString())));
    QGuiApplication::setWindowIcon(QIcon(":/hexlines/hexlines.png"));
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
    return QApplication::exec();
}

void showStartupFailure(const std::exception& failure) {
    const auto* own = dynamic_cast<const Error*>(&failure);
    const std::string text =
        StartupFailureText(own != nullptr ? own->ReportedClassName() : "Exception",
                           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString(),
                           nullptr, own != nullptr ? own->Message() : failure.what());
    ErrorBox box(
        "Application Error",
        QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())).replace("\r\n", "\n"));
    box.exec();
}

}  // namespace hexlines
