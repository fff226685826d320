// Any bytes: encoding round-trips, the acceptance test and the decoder agree,
// and every SIMD target gives what the scalar kernels give.
#include <hwy/targets.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/errors.h"
#include "codec/hex_codec.h"
#include "codec/hex_kernels.h"

namespace {

using namespace hexlines;

// Uses abort rather than assert, so a broken rule still stops the run in builds where NDEBUG
// removes asserts.
void Check(bool condition) {
    if (!condition) std::abort();
}

// The message the decoder gives for `text`, or nothing when it decodes.
std::string DecodeFailure(std::string_view text, std::string* decoded) {
    // An empty return is the only sign of success, and `decoded` is assigned only then; on failure
    // it keeps its old value. Exceptions other than ConversionError pass through and end the run.
    try {
        *decoded = HexToString(text);
        return {};
    } catch (const ConversionError& e) {
        return e.Message();
    }
}

void CheckAcceptanceAndDecoderAgree(std::string_view text) {
    std::string decoded;
    const std::string failure = DecodeFailure(text, &decoded);
    // Only one lower-case prefix comes off: "0x0x41" leaves "0x41", whose 'x' counts as remaining
    // below.
    const std::string_view digits = text.substr(0, 2) == "0x" ? text.substr(2) : text;
    if (IsHexText(text)) {
        // Acceptance is looser than decoding: an accepted text may still hold an 'x' among its
        // digits, and that must be the one reason it fails to decode.
        const bool xRemains = digits.find('x') != std::string_view::npos;
        Check(failure.empty() == !xRemains);
        if (xRemains) {
            // The error names the pair holding the first 'x'. For digits "41x2" the 'x' is at 2,
            // so pair 1 is "x2" and the message starts with '$x2'.
            const std::size_t pair = digits.find('x') / 2;
            Check(failure ==
                  "'$" + std::string(digits.substr(2 * pair, 2)) + "' is not a valid integer value");
        } else {
            // Encoding again must give the very same digits, so an accepted text with an odd digit
            // or in another letter case than StringToHex writes would abort here.
            Check(StringToHex(decoded) == digits);
        }
    }
}

void CheckKernelsMatchScalar(std::string_view data) {
    std::string scalarHex(2 * data.size(), '\0');
    kernels::EncodeHexScalar(data.data(), data.size(), scalarHex.data());
    // Integer division drops an odd last byte: 5 bytes are read as 2 pairs.
    std::string scalarBytes(data.size() / 2, '\0');
    const std::size_t scalarPairs =
        kernels::DecodeHexScalar(data.data(), data.size() / 2, scalarBytes.data());
    const bool scalarAccepted = kernels::AllAcceptedHexCharsScalar(data.data(), data.size());
    std::string scalarLines(2 * data.size(), '\0');
    scalarLines.resize(static_cast<std::size_t>(
        kernels::EncodeHexLinesScalar(data.data(), data.size(), scalarLines.data()) - scalarLines.data()));
    // The list is taken once, before the first restriction, so narrowing the targets inside the
    // loop does not shorten it.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::string hex(2 * data.size(), '\0');
        kernels::EncodeHex(data.data(), data.size(), hex.data());
        Check(hex == scalarHex);
        std::string bytes(data.size() / 2, '\0');
        Check(kernels::DecodeHex(data.data(), data.size() / 2, bytes.data()) == scalarPairs);
        // Only the pairs reported as decoded are compared; what a target leaves in the buffer
        // after them is free to differ.
        Check(bytes.compare(0, scalarPairs, scalarBytes, 0, scalarPairs) == 0);
        Check(kernels::AllAcceptedHexChars(data.data(), data.size()) == scalarAccepted);
        std::string lines(2 * data.size(), '\0');
        lines.resize(static_cast<std::size_t>(
            kernels::EncodeHexLines(data.data(), data.size(), lines.data()) - lines.data()));
        Check(lines == scalarLines);
        // Six characters a byte: two of prefix, two digits, two of separator. The flag follows the
        // parity of the size, so both of its values get exercised.
        std::string units(6 * data.size(), '\0'), scalarUnits(6 * data.size(), '\0');
        kernels::EncodeHexUnits(data.data(), data.size(), "0x", ", ", (data.size() & 1) != 0, units.data());
        kernels::EncodeHexUnitsScalar(data.data(), data.size(), "0x", ", ", (data.size() & 1) != 0,
                                      scalarUnits.data());
        Check(units == scalarUnits);
    }
    // The restriction is global to the process; 0 lifts it, so that later calls and the next
    // target list see every target again.
    hwy::SetSupportedTargetsForTest(0);
}

// The plain-line decoder on `data` and on `data` read as lines of digits
// (each byte one of the digits, CR or LF, now and then another byte): every
// target's lines are the first of the scalar form's, and decode alike.
void CheckPlainLinesMatchScalar(std::string_view data) {
    std::string lines(data);
    for (char& c : lines) {
        const auto b = static_cast<unsigned char>(c);
        // The table has 35 entries, 32 digits and 3 breaks: byte 67 gives index 32, an LF, and
        // byte 65 gives index 30, 'E'. Bytes 250 to 255 become 'a' to 'f'.
        c = b < 250 ? "0123456789ABCDEF0123456789ABCDEF\n\r\n"[b % 35] : static_cast<char>(b - 250 + 'a');
    }
    for (const std::string_view text : {data, std::string_view(lines)}) {
        std::string scalar(text.size(), '\0');
        const kernels::DecodedLines model =
            kernels::DecodeHexLinesScalar(text.data(), text.size(), scalar.data());
        for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
            hwy::SetSupportedTargetsForTest(target);
            std::string out(text.size(), '\0');
            const kernels::DecodedLines decoded =
                kernels::DecodeHexLines(text.data(), text.size(), out.data());
            // A target may stop earlier than the scalar form, but not later.
            Check(decoded.read <= model.read);
            // The scalar form runs again on just the part the target read. Reading all of it shows
            // that the target stopped where the scalar form can stop too. This overwrites
            // `scalar`, so of `model` only the counts stay meaningful.
            const kernels::DecodedLines prefix =
                kernels::DecodeHexLinesScalar(text.data(), decoded.read, scalar.data());
            Check(prefix.read == decoded.read && prefix.lines == decoded.lines);
            const auto written = static_cast<std::size_t>(decoded.out - out.data());
            Check(written == static_cast<std::size_t>(prefix.out - scalar.data()));
            Check(out.compare(0, written, scalar, 0, written) == 0);
        }
        hwy::SetSupportedTargetsForTest(0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string hex = StringToHex(bytes);
    Check(hex.size() == 2 * size);
    Check(HexToString(hex) == bytes);
    // Empty input encodes to empty hex, which decodes but must not be accepted as hex text.
    Check(IsHexText(hex) == (size > 0));
    CheckAcceptanceAndDecoderAgree(bytes);
    CheckKernelsMatchScalar(bytes);
    CheckPlainLinesMatchScalar(bytes);
    return 0;
}
