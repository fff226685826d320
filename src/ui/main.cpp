#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/application.h"
#include "process/huge_pages.h"
#include "ui/report_text.h"

namespace {

bool HasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt aborts when it cannot reach a display; tell the user plainly instead.
bool DisplayAvailable() {
    return HasEnv("QT_QPA_PLATFORM") || HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    hexlines::RestartWithHugePagesIfUnset(argv);
    std::setlocale(LC_ALL, "");
    if (!DisplayAvailable()) {
        const std::string path = argv[0];
        const std::string module = path.substr(path.find_last_of('/') + 1);
        std::fputs(hexlines::StartupFailureText("Exception", module, nullptr,
                                                "Cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set")
                       .c_str(),
                   stderr);
        return 1;
    }
    QApplication qtApplication(argc, argv);
    return hexlines::RunHexlines(QApplication::applicationFilePath());
}
