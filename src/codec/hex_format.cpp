#include "codec/hex_format.h"

#include <cstring>
#include <utility>

#include "codec/hex_codec.h"

namespace hexlines {
namespace {

// One byte as written: its prefix, digits and separator, in the first
// `size` bytes of an 8-byte slot, so that a byte is one 8-byte copy.
struct Unit {
    std::array<char, 8> bytes{};
    std::size_t size = 0;
};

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
    }
    return {};
}

using UnitTable = std::array<Unit, 256>;

constexpr UnitTable MakeUnits(HexFormat format, bool lowerCase) {
    const FormatParts parts = PartsOf(format);
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    UnitTable units{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        Unit& unit = units[byte];
        for (const char c : parts.prefix) unit.bytes[unit.size++] = c;
        unit.bytes[unit.size++] = digits[byte >> 4];
        unit.bytes[unit.size++] = digits[byte & 15];
        for (const char c : parts.separator) unit.bytes[unit.size++] = c;
    }
    return units;
}

template <std::size_t... I>
constexpr std::array<UnitTable, 2 * sizeof...(I)> MakeAllUnits(std::index_sequence<I...>) {
    return {MakeUnits(kHexFormats[I], false)..., MakeUnits(kHexFormats[I], true)...};
}

// Every format in both cases, made at compile time.
constexpr auto kUnits = MakeAllUnits(std::make_index_sequence<kHexFormats.size()>());

const UnitTable& UnitsOf(HexStyle style) {
    return kUnits[static_cast<std::size_t>(style.format) + (style.lowerCase ? kHexFormats.size() : 0)];
}

// What each byte is to the lenient reading: a digit's value (0-15), or one
// of the classes below.
enum : unsigned char { kSeparator = 16, kBackslash, kPercent, kOther };

constexpr std::array<unsigned char, 256> kLenientClasses = [] {
    std::array<unsigned char, 256> classes{};
    classes.fill(kOther);
    for (unsigned c = '0'; c <= '9'; ++c) classes[c] = static_cast<unsigned char>(c - '0');
    for (unsigned c = 0; c < 6; ++c) {
        classes['A' + c] = static_cast<unsigned char>(10 + c);
        classes['a' + c] = static_cast<unsigned char>(10 + c);
    }
    for (const char c : {' ', '\t', ':', '-', ','}) classes[static_cast<unsigned char>(c)] = kSeparator;
    classes['\\'] = kBackslash;
    classes['%'] = kPercent;
    return classes;
}();

unsigned ClassOf(char c) {
    return kLenientClasses[static_cast<unsigned char>(c)];
}

// Text written exactly as `format` writes it (digits of either case): each
// byte `P` prefix characters, two digits and, but for the last, `S`
// separator characters. Decoded into `out` in one pass; returns how many
// bytes, or 0 when the text has another shape (`out` then means nothing).
template <std::size_t P, std::size_t S>
std::size_t DecodeUnits(std::string_view text, const FormatParts& parts, char* out) {
    constexpr std::size_t kUnit = P + 2 + S;
    if (text.empty() || (text.size() + S) % kUnit != 0) return 0;
    const std::size_t count = (text.size() + S) / kUnit;
    const char* unit = text.data();
    unsigned others = 0;  // any bit of 16 and above: a character out of place
    for (std::size_t i = 0; i < count; ++i, unit += kUnit) {
        for (std::size_t c = 0; c < P; ++c) others |= unit[c] != parts.prefix[c] ? 16u : 0u;
        const unsigned high = ClassOf(unit[P]);
        const unsigned low = ClassOf(unit[P + 1]);
        others |= high | low;
        out[i] = static_cast<char>(high << 4 | (low & 15));
        if (i + 1 < count) {
            for (std::size_t c = 0; c < S; ++c) others |= unit[P + 2 + c] != parts.separator[c] ? 16u : 0u;
        }
    }
    return others < 16 ? count : 0;
}

std::size_t DecodeAsWritten(std::string_view text, HexFormat format, char* out) {
    const FormatParts parts = PartsOf(format);
    switch (format) {
        case HexFormat::kPlain:
            return DecodeUnits<0, 0>(text, parts, out);
        case HexFormat::kSpaced:
        case HexFormat::kColons:
            return DecodeUnits<0, 1>(text, parts, out);
        case HexFormat::kCBytes:
            return DecodeUnits<2, 2>(text, parts, out);
        case HexFormat::kEscaped:
            return DecodeUnits<2, 0>(text, parts, out);
        case HexFormat::kUrl:
            return DecodeUnits<1, 0>(text, parts, out);
    }
    return 0;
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

void AppendHexFormatted(std::string_view bytes, HexStyle style, std::string& out) {
    if (style == HexStyle{}) return AppendHexEncoded(bytes, out);
    if (bytes.empty()) return;
    const UnitTable& units = UnitsOf(style);
    const std::size_t unitSize = units[0].size;
    const std::size_t separator = PartsOf(style.format).separator.size();
    const std::size_t start = out.size();
    // Each unit is copied whole (8 bytes) and overwritten by the next; the
    // room behind the last goes again.
    out.resize(start + unitSize * bytes.size() + sizeof(Unit::bytes));
    char* at = out.data() + start;
    for (const char byte : bytes) {
        std::memcpy(at, units[static_cast<unsigned char>(byte)].bytes.data(), sizeof(Unit::bytes));
        at += unitSize;
    }
    out.resize(static_cast<std::size_t>(at - out.data()) - separator);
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
    if (const std::size_t decoded = DecodeAsWritten(text, expected, out.data() + start); decoded > 0) {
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
        high = at < end ? ClassOf(*at) : unsigned{kOther};
        const unsigned low = at + 1 < end ? ClassOf(at[1]) : unsigned{kOther};
        if (high >= 16 || low >= 16) {
            out.resize(start);
            return false;
        }
        *written++ = static_cast<char>(high << 4 | low);
        at += 2;
    }
    out.resize(static_cast<std::size_t>(written - out.data()));
    return out.size() > start;
}

}  // namespace hexlines
