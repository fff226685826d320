/*
 * Decodes a line written as a Python bytes literal or as a C array of hex literals and appends its
 * bytes to a string. The Python form is tried first, and the C form only when the text does not
 * begin like Python's. The readers append as they go and may stop halfway; the entry function then
 * cuts the output back to its former length.
 */
#include "codec/code_literals.h"

#include <optional>

namespace hexlines {
namespace {

constexpr unsigned kMostByte = 0xFF;

std::optional<unsigned> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The C hex literals between the braces, separated by commas and blanks.
bool AppendCHexLiterals(std::string_view items, std::string& out) {
    std::size_t at = 0;
    while (at < items.size()) {
        const char c = items[at];
        // Commas and blanks count alike and in any number, so an empty list is valid and gives no
        // bytes.
        if (c == ',' || IsBlank(c)) {
            ++at;
            continue;
        }
        if (c != '0' || at + 1 >= items.size() || (items[at + 1] != 'x' && items[at + 1] != 'X'))
            return false;
        at += 2;
        unsigned value = 0;
        std::size_t digits = 0;
        for (; at < items.size(); ++at, ++digits) {
            const std::optional<unsigned> digit = HexDigitValue(items[at]);
            if (!digit) break;
            value = value << 4 | *digit;
            // Checked at each digit, so the value cannot overflow: "0x0041" gives 0x41, while
            // "0x100" fails at its third digit.
            if (value > kMostByte) return false;
        }
        if (digits == 0 || (at < items.size() && items[at] != ',' && !IsBlank(items[at]))) return false;
        out += static_cast<char>(value);
    }
    return true;
}

// An array may be spread over lines, so one brace is enough: "char a[] = {0x41," and "0x42};" are
// both read. Text before the opening brace must end with "=". A line with neither brace is no
// literal.
LiteralReading ReadCArray(std::string_view text, std::string& out) {
    std::string_view items = text;
    const std::size_t brace = text.find('{');
    if (brace != std::string_view::npos) {
        const std::string_view declaration = TrimBlanks(text.substr(0, brace));
        if (!declaration.empty() && declaration.back() != '=') return LiteralReading::kInvalid;
        items = text.substr(brace + 1);
    }
    std::string_view closed = TrimBlanks(items);
    if (!closed.empty() && closed.back() == ';') closed = TrimBlanks(closed.substr(0, closed.size() - 1));
    if (!closed.empty() && closed.back() == '}') {
        items = closed.substr(0, closed.size() - 1);
    } else if (brace == std::string_view::npos) {
        return LiteralReading::kNoLiteral;
    }
    return AppendCHexLiterals(items, out) ? LiteralReading::kRead : LiteralReading::kInvalid;
}

// The escape after a backslash at `at` (past it), as Python reads it in a
// bytes literal; `at` moves behind it.
std::optional<char> PythonEscape(std::string_view text, std::size_t& at) {
    // The caller makes sure that a character follows the backslash.
    const char c = text[at++];
    switch (c) {
        case '\\':
        case '\'':
        case '"':
            return c;
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        case 'x': {
            if (at + 1 >= text.size()) return std::nullopt;
            const std::optional<unsigned> high = HexDigitValue(text[at]), low = HexDigitValue(text[at + 1]);
            if (!high || !low) return std::nullopt;
            at += 2;
            return static_cast<char>(*high << 4 | *low);
        }
        default:
            break;
    }
    if (c < '0' || c > '7') return std::nullopt;
    unsigned value = static_cast<unsigned>(c - '0');
    // At most three octal digits count: "\101" is 1 * 64 + 0 * 8 + 1 = 65, "A". Three digits can
    // reach 511, hence the check below.
    for (int more = 0; more < 2 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++more)
        value = value << 3 | static_cast<unsigned>(text[at++] - '0');
    if (value > kMostByte) return std::nullopt;
    return static_cast<char>(value);
}

LiteralReading ReadPythonBytes(std::string_view text, std::string& out) {
    if (text.size() < 3 || (text[0] != 'b' && text[0] != 'B') || (text[1] != '\'' && text[1] != '"'))
        return LiteralReading::kNoLiteral;
    const char quote = text[1];
    std::size_t at = 2;
    while (at < text.size()) {
        const char c = text[at++];
        // The first unescaped quote must be the last character; text behind it makes the literal
        // invalid.
        if (c == quote) return at == text.size() ? LiteralReading::kRead : LiteralReading::kInvalid;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (at == text.size()) break;
        const std::optional<char> escaped = PythonEscape(text, at);
        if (!escaped) return LiteralReading::kInvalid;
        out += *escaped;
    }
    return LiteralReading::kInvalid;  // no closing quote
}

}  // namespace

LiteralReading AppendCodeLiteralDecoded(std::string_view text, std::string& out) {
    // Bytes already in the string belong to the caller and are kept when reading fails.
    const std::size_t start = out.size();
    LiteralReading reading = ReadPythonBytes(text, out);
    if (reading == LiteralReading::kNoLiteral) reading = ReadCArray(text, out);
    if (reading != LiteralReading::kRead) out.resize(start);
    return reading;
}

}  // namespace hexlines
