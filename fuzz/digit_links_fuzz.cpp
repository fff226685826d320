// DigitLinks against a naive model: the digits of input byte k are what
// "String -> Hex" of the line's first k + 1 bytes adds to that of its first
// k; the digits of output byte k end where reading the text's prefix first
// gives k + 1 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "codec/hex_format.h"
#include "commands/digit_links.h"
#include "commands/line_commands.h"

using namespace hexlines;

namespace {

class OneLine final : public OutputLineList {
public:
    void Append(std::string_view line) override { text.assign(line); }
    std::string text;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

// How many bytes the command's reading gives for the text's first `length`
// characters; nothing where it reads none or gives up.
std::optional<std::size_t> BytesOfPrefix(std::string_view text, std::size_t length, HexFormat format) {
    const std::string_view prefix = text.substr(0, length);
    if (format == HexFormat::kPlain) {
        const std::size_t skip = text.starts_with("0x") && length >= 2 ? 2 : 0;
        return (prefix.size() - skip) / 2;
    }
    std::string bytes;
    if (!AppendLenientHexDecoded(prefix, bytes, format)) return std::nullopt;
    return bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool toHex = (data[0] & 1) != 0;
    const HexFormat format = kHexFormats[(data[0] >> 1) % kHexFormats.size()];
    const std::int32_t start = data[1] % 8;
    const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
    if (input.size() > 300) return 0;
    LineViews lines;
    lines.Add(input);
    OneLine result;
    try {
        if (toHex) {
            StringLinesToHex(lines, result, {format, false});
        } else {
            HexLinesToString(lines, start, result, format);
        }
    } catch (const std::exception&) {
        return 0;  // the run stops: no result line
    }
    const std::string& output = result.text;
    const LinkedCommand command{toHex ? LinkedCommand::Kind::kToHex : LinkedCommand::Kind::kToText, format,
                                start};
    const DigitLinks links(command, input, output);
    if (format == HexFormat::kDump || output.empty()) {
        Check(!links.Linked());
        return 0;
    }
    if (toHex) {
        Check(links.Linked());
        for (std::size_t k = 0; k < input.size(); ++k) {
            const std::size_t before = StringToHex(input.substr(0, k), {format, false}).size();
            const std::size_t after = StringToHex(input.substr(0, k + 1), {format, false}).size();
            const std::size_t separator =
                k == 0 ? 0 : (after - before) - (StringToHex("A", {format, false}).size());
            const ByteSpan unit{before + separator, after};
            Check(links.OutputOf({k, k + 1}) == unit);
            for (std::size_t j = unit.begin; j < unit.end; ++j)
                Check(links.InputOf({j, j + 1}) == (ByteSpan{k, k + 1}));
            if (separator != 0) Check(!links.InputOf({before, before + separator}));
        }
        return 0;
    }
    const std::string_view text = TrimAndCut(input, start);
    const auto offset = static_cast<std::size_t>(text.data() - input.data());
    const bool errorLine = output == std::string(kErrorLinePrefix) + std::string(text);
    if (!links.Linked()) {
        // Only an error line, or source code's bytes (a C array's braces, a
        // Python literal's quotes), which no unit of hex holds.
        Check(errorLine ||
              (format != HexFormat::kPlain &&
               text.find_first_not_of("0123456789abcdefABCDEFxX \t:,-\\%") != std::string_view::npos));
        return 0;
    }
    Check(!errorLine);
    std::size_t k = 0;
    for (std::size_t j = 1; j <= text.size() && k < output.size(); ++j) {
        const std::optional<std::size_t> read = BytesOfPrefix(text, j, format);
        if (!read || *read <= k) continue;
        // Byte k's digits end at j.
        const std::optional<ByteSpan> unit = links.InputOf({k, k + 1});
        Check(unit.has_value() && unit->end == offset + j);
        Check(links.OutputOf({offset + j - 1, offset + j}) == (ByteSpan{k, k + 1}));
        Check(links.OutputOf({offset + j - 2, offset + j - 1}) == (ByteSpan{k, k + 1}));
        ++k;
    }
    Check(k == output.size());
    if (offset > 0) Check(!links.OutputOf({0, offset}));
    return 0;
}
