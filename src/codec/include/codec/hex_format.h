#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The ways of writing hex that people paste: digit pairs alone or with a
// separator or a prefix per byte, and the lines of hex dumps.
namespace hexlines {

enum class HexFormat {
    kPlain,    // 414243
    kSpaced,   // 41 42 43
    kColons,   // 41:42:43
    kCBytes,   // 0x41, 0x42, 0x43
    kEscaped,  // \x41\x42\x43
    kUrl,      // %41%42%43
    kDump,     // 00000000: 41 42 43  ABC
};

inline constexpr std::array<HexFormat, 7> kHexFormats = {
    HexFormat::kPlain,   HexFormat::kSpaced, HexFormat::kColons, HexFormat::kCBytes,
    HexFormat::kEscaped, HexFormat::kUrl,    HexFormat::kDump};

// How "String -> Hex" writes: the format and the case of the digits.
struct HexStyle {
    HexFormat format = HexFormat::kPlain;
    bool lowerCase = false;
    bool operator==(const HexStyle&) const = default;
};

// The format's name on the command line: "plain", "spaced", "colons",
// "c-bytes", "escaped", "url", "dump".
std::string_view FormatName(HexFormat format);
std::optional<HexFormat> FormatNamed(std::string_view name);

// The bytes written in `style`, appended to `out`: every byte's prefix and
// two digits, a separator between bytes and none after the last; under
// Dump, a dump line (WriteDumpLine). No bytes give nothing.
void AppendHexFormatted(std::string_view bytes, HexStyle style, std::string& out);
// The same written from `out` on, into room for FormattedHexSize bytes (the
// most it writes); returns the end.
std::size_t FormattedHexSize(std::size_t size, HexStyle style);
char* WriteHexFormatted(std::string_view bytes, HexStyle style, char* out);
// The most `lines` lines of `bytes` bytes in all are written as: a dump
// line takes room of its own besides its bytes'.
std::size_t FormattedHexLinesSize(std::size_t lines, std::size_t bytes, HexStyle style);
std::string StringToHex(std::string_view bytes, HexStyle style);

// Reads hex the lenient way: each byte two digits of either case with an
// optional 0x, \x or % before them, bytes separated by any run (or none) of
// spaces, tabs, colons, dashes and commas. Appends the bytes and returns
// true, or returns false and leaves `out` as it was when the text is not
// such text or holds no byte. A text written exactly as `expected` writes
// it, the usual one, is read in a faster pass.
// A C array's braces and a Python bytes literal are read too
// (AppendCodeLiteralDecoded): b'' and {} hold no byte and are read.
bool AppendLenientHexDecoded(std::string_view text, std::string& out, HexFormat expected = HexFormat::kPlain);

// Reads a trimmed text as "Hex -> String" reads it under `format`: a dump
// line under Dump (AppendDumpLineDecoded), the lenient way under every
// other (Plain's own reading is the line commands'). Appends the bytes and
// returns true, or returns false with `out` as it was.
bool AppendFormattedHexDecoded(std::string_view text, HexFormat format, std::string& out);

}  // namespace hexlines
