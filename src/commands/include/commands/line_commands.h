#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "codec/hex_format.h"
#include "commands/line_list.h"

namespace hexlines {

inline constexpr std::string_view kErrorLinePrefix = "-- Error --:";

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

// "String -> Hex": one line of hexadecimal text per input line, two digits
// for every byte (a line of one byte too); an empty line gives an empty line.
// Another style writes the bytes in its format and case.
void StringLinesToHex(const InputLineList& input, OutputLineList& output, HexStyle style = {});

// "Hex -> String": trims bytes 0..32 from both ends of each line, keeps it from
// position `start` (counted from 1) when 1 < start < trimmed length, and
// appends the decoded bytes, an empty line for a text shorter than 2 bytes, or
// kErrorLinePrefix + the text when it is not hexadecimal text. A
// ConversionError from the decoder ends the run; the lines appended before it
// stay. Under a format other than plain, a text is read the lenient way
// (AppendLenientHexDecoded): no ConversionError, an error line for a text
// that is not such hex.
void HexLinesToString(const InputLineList& input, std::int32_t start, OutputLineList& output,
                      HexFormat format = HexFormat::kPlain);

// "Hex -> String" for one line, written from `out` on: at most
// MostHexLineResult(line.size()) bytes; returns the end. A ConversionError
// leaves nothing written that counts. Decoded bytes may be written over the
// line itself (`out` at or before its first byte): each is written only
// behind the digits it came from.
char* HexLineToString(std::string_view line, std::int32_t start, char* out);
constexpr std::size_t MostHexLineResult(std::size_t lineSize) {
    return kErrorLinePrefix.size() + lineSize;
}

// The text "Hex -> String" tries to decode for one input line.
std::string_view TrimAndCut(std::string_view line, std::int32_t start);

}  // namespace hexlines
