#include "codec/hex_codec.h"

#include <array>
#include <cstdint>

#include "codec/errors.h"

namespace hexlines {
namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr std::uint8_t kNoDigit = 0xFF;

constexpr std::size_t ByteValue(char c) { return static_cast<unsigned char>(c); }

// Value of a hexadecimal digit in either case, or kNoDigit.
constexpr std::array<std::uint8_t, 256> MakeDigitValues() {
    std::array<std::uint8_t, 256> values{};
    values.fill(kNoDigit);
    for (std::size_t i = 0; i < 10; ++i) values['0' + i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < 6; ++i) {
        values['A' + i] = static_cast<std::uint8_t>(10 + i);
        values['a' + i] = static_cast<std::uint8_t>(10 + i);
    }
    return values;
}
constexpr auto kDigitValues = MakeDigitValues();

// The characters the acceptance test lets through: upper-case digits and x.
constexpr std::array<bool, 256> MakeAcceptedChars() {
    std::array<bool, 256> accepted{};
    for (char c : std::string_view("0123456789ABCDEFx")) accepted[ByteValue(c)] = true;
    return accepted;
}
constexpr auto kAcceptedChars = MakeAcceptedChars();

// Two encoded digits per byte value, so encoding is one table load per byte.
constexpr std::array<std::array<char, 2>, 256> MakeEncodedPairs() {
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t b = 0; b < 256; ++b) pairs[b] = {kUpperDigits[b >> 4], kUpperDigits[b & 0xF]};
    return pairs;
}
constexpr auto kEncodedPairs = MakeEncodedPairs();

std::uint8_t DigitValue(char c) { return kDigitValues[ByteValue(c)]; }

[[noreturn]] void ThrowInvalidPair(std::string_view pair) {
    std::string message = "'$";
    message.append(pair);
    message += "' is not a valid integer value";
    throw EConvertError(message);
}

std::string_view WithoutHexPrefix(std::string_view text) {
    return text.substr(0, 2) == "0x" ? text.substr(2) : text;
}

}  // namespace

void AppendHexEncoded(std::string_view bytes, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    char* dest = out.data() + start;
    for (char b : bytes) {
        const auto& pair = kEncodedPairs[ByteValue(b)];
        dest[0] = pair[0];
        dest[1] = pair[1];
        dest += 2;
    }
}

void AppendHexDecoded(std::string_view text, std::string& out) {
    const std::string_view digits = WithoutHexPrefix(text);
    const std::size_t pairs = digits.size() / 2;
    const std::size_t start = out.size();
    out.resize(start + pairs);
    char* dest = out.data() + start;
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::uint8_t high = DigitValue(digits[2 * k]);
        const std::uint8_t low = DigitValue(digits[2 * k + 1]);
        if (high == kNoDigit || low == kNoDigit) {
            out.resize(start);
            ThrowInvalidPair(digits.substr(2 * k, 2));
        }
        dest[k] = static_cast<char>((high << 4) | low);
    }
}

std::string StringToHex(std::string_view bytes) {
    std::string hex;
    AppendHexEncoded(bytes, hex);
    return hex;
}

std::string HexToString(std::string_view text) {
    std::string bytes;
    AppendHexDecoded(text, bytes);
    return bytes;
}

bool IsHexText(std::string_view text) {
    if (text.size() < 2 || text.size() % 2 != 0) return false;
    for (char c : text) {
        if (!kAcceptedChars[ByteValue(c)]) return false;
    }
    return true;
}

}  // namespace hexlines
