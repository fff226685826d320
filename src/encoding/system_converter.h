#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "encoding/code_page.h"

namespace hexlines::encoding_detail {

enum class Outcome { kConverted, kIncomplete, kInvalid };

// The system's own converter for one code page: iconv on POSIX systems,
// MultiByteToWideChar / WideCharToMultiByte on Windows. It is asked about
// one character at a time, while CodePage builds its tables.
class SystemConverter {
public:
    // `name` is the system's name of a code page: an iconv name ("CP949"),
    // or on Windows a code page number ("949"). Throws std::runtime_error
    // when the system has no such code page.
    explicit SystemConverter(const std::string& name);
    ~SystemConverter();
    SystemConverter(const SystemConverter&) = delete;
    SystemConverter& operator=(const SystemConverter&) = delete;

    // The UTF-8 of the one character that is exactly `bytes`; kIncomplete
    // when `bytes` only begins one.
    Outcome Decode(std::string_view bytes, CodePage::Unit& utf8) const;
    // The bytes of `codePoint`; false when the code page has no such
    // character (no look-alike is taken instead).
    bool Encode(char32_t codePoint, CodePage::Unit& bytes) const;

    static bool IsAvailable(const std::string& name);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The system's name of the code page its programs use for text: the
// LC_CTYPE locale's character set (call setlocale first), or on Windows the
// ANSI code page.
std::string SystemCodePageName();

}  // namespace hexlines::encoding_detail
