/*
 * Turns bytes into hex text and back, leaving the digit work to the kernels. The appending
 * functions first grow the caller's string, then have the result written straight into the new
 * room. Decoding throws ConversionError on a bad digit.
 */
#include "codec/hex_codec.h"

#include "codec/errors.h"
#include "codec/hex_kernels.h"

namespace hexlines {
namespace {

[[noreturn]] void ThrowInvalidPair(std::string_view pair) {
    std::string message = "'$";
    message.append(pair);
    message += "' is not a valid integer value";
    throw ConversionError(message);
}

std::string_view WithoutHexPrefix(std::string_view text) {
    return text.substr(0, 2) == "0x" ? text.substr(2) : text;
}

}  // namespace

void AppendHexEncoded(std::string_view bytes, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    kernels::EncodeHex(bytes.data(), bytes.size(), out.data() + start);
}

char* DecodeHexTo(std::string_view text, char* out) {
    const std::string_view digits = WithoutHexPrefix(text);
    const std::size_t pairs = digits.size() / 2;
    const std::size_t decoded = kernels::DecodeHex(digits.data(), pairs, out);
    // The kernel stops at the first bad pair, so its count locates it: "0x41G2" gives decoded = 1
    // and reports "G2". An odd last digit belongs to no pair and is ignored.
    if (decoded < pairs) ThrowInvalidPair(digits.substr(2 * decoded, 2));
    return out + pairs;
}

void AppendHexDecoded(std::string_view text, std::string& out) {
    const std::size_t start = out.size();
    // A 0x prefix makes this one byte too many, hence the second resize.
    out.resize(start + text.size() / 2);
    try {
        out.resize(static_cast<std::size_t>(DecodeHexTo(text, out.data() + start) - out.data()));
    } catch (const ConversionError&) {
        out.resize(start);
        throw;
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

// Lower-case a to f fail here, though DecodeHexTo reads them; x passes at any position.
bool IsHexText(std::string_view text) {
    return text.size() >= 2 && text.size() % 2 == 0 && kernels::AllAcceptedHexChars(text.data(), text.size());
}

}  // namespace hexlines
