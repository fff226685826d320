#pragma once

#include <string>
#include <vector>

namespace hexlines::testing {

// A text area's rows by the rule (only CR LF ends a row), the slow way: the
// model the row index is checked against.
inline std::vector<std::string> NaiveRows(const std::string& text) {
    std::vector<std::string> rows(1);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "\r\n") == 0) {
            rows.emplace_back();
            ++at;
        } else {
            rows.back() += text[at];
        }
    }
    return rows;
}

}  // namespace hexlines::testing
