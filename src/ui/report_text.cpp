/*
 * Builds two texts for the user: a title taken from the program's path, and a failure report that
 * ends its lines in CR LF.
 */
#include "ui/report_text.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace hexlines {

std::string ApplicationTitle(std::string_view executablePath) {
    std::string_view name = executablePath;
    if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // The cut is at the first dot, not the last: "/opt/HexLines.1.exe" gives "HexLines", then
    // "Hexlines". A name without a dot stays whole.
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    }
    return title;
}

std::string StartupFailureText(std::string_view className, std::string_view moduleName, const void* address,
                               std::string_view message) {
    // Two hex digits for each byte of a pointer, and the terminator. A null address prints as
    // zeros at full width.
    char addressText[2 * sizeof(void*) + 1];
    std::snprintf(addressText, sizeof addressText, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
    std::string text = "Exception ";
    text.append(className).append(" in module ").append(moduleName).append(" at ").append(addressText);
    text.append(".\r\n");
    std::string body(message);
    // A message gets one closing full stop, and an empty one gets none.
    if (!body.empty() && !body.ends_with('.')) body += '.';
    text.append(body).append("\r\n");
    return text;
}

}  // namespace hexlines
