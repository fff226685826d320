/*
 * Turns bytes into hex text in a chosen style and reads such text back. PartsOf gives each format
 * its name, prefix and separator, and both the sizes and the kernel calls take their framing from
 * it; dump lines are sized and written by functions of their own. A caller of WriteHexFormatted
 * first makes room for FormattedHexSize characters, as AppendHexFormatted does for a string.
 * Reading tries the expected format's exact layout, then a tolerant character loop, then
 * source-code literals.
 */
#include "codec/hex_format.h"

#include <array>

#include "codec/code_literals.h"
#include "codec/dump_line.h"
#include "codec/hex_codec.h"
#include "codec/hex_kernels.h"
#include "hex_digits.h"

namespace hexlines {
namespace {

struct FormatParts {
    std::string_view name, prefix, separator;
};

constexpr FormatParts PartsOf(HexFormat format) {
    switch (format) {
        case HexFormat::kPlain:
            return {"plain", "", ""};
        case HexFormat::kSpaced:
            return {"spaced", "", " "};
        case HexFormat::kColons:
            return {"colons", "", ":"};
        case HexFormat::kCBytes:
            return {"c-bytes", "0x", ", "};
        case HexFormat::kEscaped:
            return {"escaped", "\\x", ""};
        case HexFormat::kUrl:
            return {"url", "%", ""};
        case HexFormat::kDump:  // its bytes' part of the line
            return {"dump", "", " "};
    }
    return {};
}

// What each byte is to the lenient reading: a digit's value (0-15), or one
// of the classes below.
enum : unsigned char { kSeparator = 16, kBackslash, kPercent, kOther };

// Every class is 16 or more, so one comparison tells digits from the rest.
constexpr std::array<unsigned char, 256> kLenientClasses = [] {
    std::array<unsigned char, 256> classes = kHexDigitValues;
    for (unsigned char& c : classes) {
        if (c == kNoHexDigit) c = kOther;
    }
    for (const char c : {' ', '\t', ':', '-', ','}) classes[static_cast<unsigned char>(c)] = kSeparator;
    classes['\\'] = kBackslash;
    classes['%'] = kPercent;
    return classes;
}();

// The cast keeps a char above 127 from becoming a negative index.
unsigned ClassOf(char c) {
    return kLenientClasses[static_cast<unsigned char>(c)];
}

}  // namespace

std::string_view FormatName(HexFormat format) {
    return PartsOf(format).name;
}

std::optional<HexFormat> FormatNamed(std::string_view name) {
    for (const HexFormat format : kHexFormats) {
        if (PartsOf(format).name == name) return format;
    }
    return std::nullopt;
}

// Counts a separator after the last byte too, because the unit kernel writes one there: three
// spaced bytes give 9, though the text is 8 long.
std::size_t FormattedHexSize(std::size_t size, HexStyle style) {
    if (style.format == HexFormat::kDump) return DumpLineSize(size);
    const FormatParts parts = PartsOf(style.format);
    return (parts.prefix.size() + 2 + parts.separator.size()) * size;
}

// Each dump line's first byte is counted in both terms, so one line of one byte gives
// DumpLineSize(2). Other formats ignore the line count and get no room for line breaks.
std::size_t FormattedHexLinesSize(std::size_t lines, std::size_t bytes, HexStyle style) {
    if (style.format != HexFormat::kDump) return FormattedHexSize(bytes, style);
    // A line's columns with one byte, and each further byte's pair,
    // separator and character.
    return lines * DumpLineSize(1) + bytes * (DumpLineSize(2) - DumpLineSize(1));
}

char* WriteHexFormatted(std::string_view bytes, HexStyle style, char* out) {
    // Without this, taking off the last separator would return a pointer before out.
    if (bytes.empty()) return out;
    if (style.format == HexFormat::kDump) return WriteDumpLine(bytes, style.lowerCase, out);
    const FormatParts parts = PartsOf(style.format);
    // EncodeHex writes bare uppercase pairs, so this shortcut relies on the default style being
    // plain and upper case.
    if (style == HexStyle{}) {
        kernels::EncodeHex(bytes.data(), bytes.size(), out);
    } else {
        kernels::EncodeHexUnits(bytes.data(), bytes.size(), parts.prefix, parts.separator, style.lowerCase,
                                out);
    }
    return out + FormattedHexSize(bytes.size(), style) - parts.separator.size();  // none after the last byte
}

// Grows to the upper bound, then trims to the end the writer returns. The bytes must not view out
// itself, since resizing may move its storage.
void AppendHexFormatted(std::string_view bytes, HexStyle style, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + FormattedHexSize(bytes.size(), style));
    out.resize(static_cast<std::size_t>(WriteHexFormatted(bytes, style, out.data() + start) - out.data()));
}

std::string StringToHex(std::string_view bytes, HexStyle style) {
    std::string hex;
    AppendHexFormatted(bytes, style, hex);
    return hex;
}

bool AppendLenientHexDecoded(std::string_view text, std::string& out, HexFormat expected) {
    const std::size_t start = out.size();
    out.resize(start + text.size() / 2);  // the most bytes the text can hold
    // Most texts are as the expected format writes them.
    const FormatParts parts = PartsOf(expected);
    // Zero means some character broke the layout; bytes already stored are overwritten by the loop
    // below.
    if (const std::size_t decoded = kernels::DecodeHexUnits(text.data(), text.size(), parts.prefix,
                                                            parts.separator, out.data() + start);
        decoded > 0) {
        out.resize(start + decoded);
        return true;
    }
    char* written = out.data() + start;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        unsigned high = ClassOf(*at);
        if (high == kSeparator) {
            ++at;
            continue;
        }
        // A prefix: \x, %, or 0x (a 0 before an x is no digit of a pair).
        const bool xFollows = at + 1 < end && (at[1] == 'x' || (at[1] == 'X' && high == 0));
        if ((high == kBackslash && xFollows && at[1] == 'x') || (high == 0 && xFollows)) {
            at += 2;
        } else if (high == kPercent) {
            at += 1;
        }
        // Classified again because a prefix may have been skipped. A missing character counts as
        // kOther, so "4" or "0x4" fails as a pair, as does "4 1", split by a separator.
        high = at < end ? ClassOf(*at) : unsigned{kOther};
        const unsigned low = at + 1 < end ? ClassOf(at[1]) : unsigned{kOther};
        if (high >= 16 || low >= 16) {
            // Source code's bytes: their braces and quotes are no lenient
            // hex, so they are looked for only here.
            out.resize(start);
            return AppendCodeLiteralDecoded(text, out) == LiteralReading::kRead;
        }
        *written++ = static_cast<char>(high << 4 | low);
        at += 2;
    }
    out.resize(static_cast<std::size_t>(written - out.data()));
    // Empty text or separators alone yield no byte and so return false.
    return out.size() > start;
}

// Except for dumps, the format is only the first guess: "41 42" still reads when colons are
// expected.
bool AppendFormattedHexDecoded(std::string_view text, HexFormat format, std::string& out) {
    if (format == HexFormat::kDump) return AppendDumpLineDecoded(text, out);
    return AppendLenientHexDecoded(text, out, format);
}

}  // namespace hexlines
