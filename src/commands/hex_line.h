#pragma once

// What the line commands share among themselves to read and write one line
// of hex; not part of the library's interface.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/line_commands.h"

namespace hexlines {

// The value of each upper-case hex digit, 16 for every other byte: a plain
// line, the usual one, is read with it a pair at a time.
inline constexpr std::array<unsigned char, 256> kUpperHexDigits = [] {
    std::array<unsigned char, 256> digits{};
    digits.fill(16);
    for (unsigned c = '0'; c <= '9'; ++c) digits[c] = static_cast<unsigned char>(c - '0');
    for (unsigned c = 'A'; c <= 'F'; ++c) digits[c] = static_cast<unsigned char>(c - 'A' + 10);
    return digits;
}();

// The bytes "Hex -> String" trims from both ends of a line: 0..32.
inline bool IsTrimmedByte(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// The byte two upper-case hex digits stand for, or a value above 255 when
// either is no such digit: a short plain line is read a pair per look-up.
extern const std::array<std::uint16_t, 65536> kUpperHexPairs;
inline unsigned UpperHexPairValue(const char* pair) {
    return kUpperHexPairs[static_cast<unsigned char>(pair[0]) |
                          static_cast<unsigned>(static_cast<unsigned char>(pair[1])) << 8];
}

// "Hex -> String" for one line, written from `out` on: at most
// MostHexLineResult(line.size()) bytes; returns the end. A ConversionError
// leaves nothing written that counts. Decoded bytes may be written over the
// line itself (`out` at or before its first byte): each is written only
// behind the digits it came from. An error line adds one to `errorLines`.
char* HexLineToString(std::string_view line, std::int32_t start, char* out, std::size_t& errorLines);
constexpr std::size_t MostHexLineResult(std::size_t lineSize) {
    return kErrorLinePrefix.size() + lineSize;
}

}  // namespace hexlines
