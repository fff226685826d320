#include "codec/dump_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "codec/hex_kernels.h"
#include "hex_digits.h"

namespace hexlines {
namespace {

constexpr std::string_view kWrittenOffset = "00000000: ";
constexpr std::string_view kColumnGap = "  ";
// The shortest offset that may stand with one space after it (od's 6
// digits; Wireshark's 4 always have two or more).
constexpr std::size_t kShortOffset = 6;
constexpr std::size_t kLeastOffset = 4, kMostOffset = 16;
// Where hexdump -C and older Wireshark put a second space between bytes,
// and older Wireshark one in the text column.
constexpr std::size_t kHalfLine = 8;
constexpr unsigned kNoDigit = kNoHexDigit;

unsigned DigitValue(char c) {
    return kHexDigitValues[static_cast<unsigned char>(c)];
}

// The byte of each two characters that are hex digits of either case, and
// kNoPair for every other two: a dump's pairs are read one look-up each.
constexpr unsigned kNoPair = 0x100;
const std::array<std::uint16_t, 65536> kPairValues = [] {
    std::array<std::uint16_t, 65536> values{};
    for (unsigned index = 0; index < values.size(); ++index) {
        const unsigned high = kHexDigitValues[index & 0xFF], low = kHexDigitValues[index >> 8];
        values[index] =
            static_cast<std::uint16_t>(high < kNoDigit && low < kNoDigit ? high << 4 | low : kNoPair);
    }
    return values;
}();

unsigned PairValue(const char* pair) {
    return kPairValues[static_cast<unsigned char>(pair[0]) |
                       static_cast<unsigned>(static_cast<unsigned char>(pair[1])) << 8];
}

bool IsShownAsItself(char byte) {
    return static_cast<unsigned char>(byte - 0x20) < 0x5F;
}

// Every tool shows printable ASCII as itself and the rest as '.', or as
// itself where the locale has it (hexdump in a Latin-1 locale).
// Without branches: random bytes show as a mix of both, which no branch
// predicts.
bool Shows(char shown, char byte) {
    return (shown == byte) | ((shown == '.') & !IsShownAsItself(byte));
}

// `column` shows `bytes` one character a byte; spaces at the bytes' end may
// be missing, as trimming the line took them.
bool ShowsBytes(std::string_view column, std::string_view bytes) {
    if (column.size() > bytes.size()) return false;
    bool shows = true;
    for (std::size_t i = 0; i < column.size(); ++i) shows &= Shows(column[i], bytes[i]);
    for (std::size_t i = column.size(); i < bytes.size(); ++i) shows &= bytes[i] == ' ';
    return shows;
}

bool IsTextColumn(std::string_view column, std::string_view bytes) {
    if (ShowsBytes(column, bytes)) return true;
    if (column.size() >= 2 &&
        ((column.front() == '|' && column.back() == '|') ||
         (column.front() == '>' && column.back() == '<')) &&
        ShowsBytes(column.substr(1, column.size() - 2), bytes))
        return true;
    return bytes.size() > kHalfLine && column.size() > kHalfLine && column[kHalfLine] == ' ' &&
           ShowsBytes(column.substr(0, kHalfLine), bytes.substr(0, kHalfLine)) &&
           ShowsBytes(column.substr(kHalfLine + 1), bytes.substr(kHalfLine));
}

std::size_t SpacesAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] == ' ') ++end;
    return end - at;
}

std::size_t DigitsAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && DigitValue(text[end]) < kNoDigit) ++end;
    return end - at;
}

// The bytes after the offset column, decoded into `out`; returns where they
// end, or nullptr for no dump line.
char* DecodeDumpBytes(std::string_view text, std::size_t at, bool colon, char* const out) {
    const char* next = text.data() + at;
    const char* const end = text.data() + text.size();
    char* written = out;
    bool pairsOnly = true;
    while (true) {
        // A group: pairs of digits, decoded as they are read.
        const char* const group = next;
        while (end - next >= 2) {
            const unsigned value = PairValue(next);
            if (value == kNoPair) break;
            *written++ = static_cast<char>(value);
            next += 2;
        }
        const auto digits = static_cast<std::size_t>(next - group);
        if (digits == 0 || (!colon && digits != 2)) return nullptr;
        pairsOnly = pairsOnly && digits == 2;
        if (next == end) return written;
        if (*next != ' ') return nullptr;  // an odd digit, or no digit at all
        const char* const gap = next;
        while (next < end && *next == ' ') ++next;
        if (next == end) return written;  // spaces no trimming took
        const auto spaces = static_cast<std::size_t>(next - gap);
        if (spaces == 1) continue;
        const std::string_view bytes(out, static_cast<std::size_t>(written - out));
        const auto column = static_cast<std::size_t>(next - text.data());
        // Spaces the column starts with (bytes 0x20) look like more of the
        // gap, which keeps two of its own.
        const std::size_t leading = std::min(bytes.find_first_not_of(' '), spaces - 2);
        if (IsTextColumn(text.substr(column - leading), bytes) ||
            (leading > 0 && IsTextColumn(text.substr(column), bytes)))
            return written;
        if (!(pairsOnly && spaces == 2 && bytes.size() == kHalfLine)) return nullptr;
    }
}

}  // namespace

std::size_t DumpLineSize(std::size_t size) {
    if (size == 0) return 0;
    return kWrittenOffset.size() + 3 * size - 1 + kColumnGap.size() + size;
}

std::size_t DumpLinesBytes(std::size_t lines, std::size_t size) {
    const std::size_t perByte = DumpLineSize(2) - DumpLineSize(1), perLine = DumpLineSize(1) - perByte;
    return (size - std::min(size, lines * perLine)) / perByte;
}

char* WriteDumpLine(std::string_view bytes, bool lowerCase, char* out) {
    if (bytes.empty()) return out;
    std::memcpy(out, kWrittenOffset.data(), kWrittenOffset.size());
    out += kWrittenOffset.size();
    // Each pair with a space behind it; the last one's is the gap's first.
    kernels::EncodeHexUnits(bytes.data(), bytes.size(), "", " ", lowerCase, out);
    out += 3 * bytes.size() - 1;
    std::memcpy(out, kColumnGap.data(), kColumnGap.size());
    out += kColumnGap.size();
    for (const char byte : bytes) *out++ = IsShownAsItself(byte) ? byte : '.';
    return out;
}

bool AppendDumpLineDecoded(std::string_view text, std::string& out) {
    std::size_t at = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
    const std::size_t offset = DigitsAt(text, at);
    if (offset < kLeastOffset || offset > kMostOffset) return false;
    at += offset;
    const bool colon = at < text.size() && text[at] == ':';
    at += colon;
    const std::size_t spaces = SpacesAt(text, at);
    at += spaces;
    // An offset alone closes hexdump's and od's dumps: no bytes.
    if (at == text.size()) return colon || offset >= kShortOffset;
    if (!colon && (spaces == 0 || (spaces == 1 && offset < kShortOffset))) return false;
    const std::size_t start = out.size();
    out.resize(start + (text.size() - at + 1) / 2);  // the most the bytes can be
    const char* end = DecodeDumpBytes(text, at, colon, out.data() + start);
    out.resize(end == nullptr ? start : static_cast<std::size_t>(end - out.data()));
    return end != nullptr;
}

}  // namespace hexlines
