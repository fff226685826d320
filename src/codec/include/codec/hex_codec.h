#pragma once

#include <string>
#include <string_view>

// Hexadecimal text over byte strings: a std::string holds raw bytes of any
// value, a std::string_view passes them in.
namespace hexlines {

// Two upper-case digits per byte, high half first, no separators.
std::string StringToHex(std::string_view bytes);

// True for a text of even length, at least 2, made only of 0-9, A-F and a
// lower-case x (anywhere). Case-sensitive: a-f and X are refused.
bool IsHexText(std::string_view text);

// Reads the text as pairs of hexadecimal digits (either case) after an
// optional leading "0x"; an odd last character is ignored. Throws
// ConversionError "'$<pair>' is not a valid integer value" at the first pair
// that is not two hexadecimal digits, delivering nothing.
std::string HexToString(std::string_view text);

// The same two conversions, appending to `out` so that callers building one
// large result avoid a temporary per piece. On failure AppendHexDecoded
// leaves `out` as it found it.
void AppendHexEncoded(std::string_view bytes, std::string& out);
void AppendHexDecoded(std::string_view text, std::string& out);
// HexToString writing from `out` on (at most text.size() / 2 bytes), which
// may be the text itself; returns the end. On failure what it wrote means
// nothing.
char* DecodeHexTo(std::string_view text, char* out);

}  // namespace hexlines
