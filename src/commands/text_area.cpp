#include "commands/text_area.h"

#include <cstring>

namespace hexlines {

std::vector<std::string_view> SplitAreaLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t lineStart = 0;
    std::size_t searchFrom = 0;
    while (searchFrom < text.size()) {
        const void* found = std::memchr(text.data() + searchFrom, '\n', text.size() - searchFrom);
        if (found == nullptr) break;
        const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        searchFrom = lf + 1;
        if (lf > lineStart && text[lf - 1] == '\r') {
            lines.push_back(text.substr(lineStart, lf - 1 - lineStart));
            lineStart = lf + 1;
        }
    }
    if (lineStart < text.size()) lines.push_back(text.substr(lineStart));
    return lines;
}

void AppendAreaLine(std::string& text, std::string_view line) {
    const bool atLineStart = text.empty() || text.ends_with(kAreaLineBreak);
    if (atLineStart) {
        text.append(line);
        text.append(kAreaLineBreak);
    } else {
        text.append(kAreaLineBreak);
        text.append(line);
    }
}

}  // namespace hexlines
