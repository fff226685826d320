#include "commands/line_commands.h"

#include <string>

#include "codec/hex_codec.h"

namespace hexlines {
namespace {

// "Hex -> String" gives an empty line for a text shorter than one pair.
constexpr std::size_t kShortestDecodedText = 2;

bool IsTrimmedByte(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view TrimControlAndBlanks(std::string_view line) {
    std::size_t first = 0;
    std::size_t end = line.size();
    while (first < end && IsTrimmedByte(line[first])) ++first;
    while (end > first && IsTrimmedByte(line[end - 1])) --end;
    return line.substr(first, end - first);
}

}  // namespace

std::string_view TrimAndCut(std::string_view line, std::int32_t start) {
    const std::string_view trimmed = TrimControlAndBlanks(line);
    const auto length = static_cast<std::int64_t>(trimmed.size());
    if (start > 1 && start < length) return trimmed.substr(static_cast<std::size_t>(start - 1));
    return trimmed;
}

void StringLinesToHex(const InputLineList& input, OutputLineList& output) {
    std::string hex;
    const std::size_t count = input.Count();
    for (std::size_t i = 0; i < count; ++i) {
        hex.clear();
        AppendHexEncoded(input.Get(i), hex);
        output.Append(hex);
    }
}

void HexLinesToString(const InputLineList& input, std::int32_t start, OutputLineList& output) {
    std::string result;
    const std::size_t count = input.Count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = TrimAndCut(input.Get(i), start);
        result.clear();
        if (text.size() >= kShortestDecodedText) {
            if (IsHexText(text)) {
                AppendHexDecoded(text, result);
            } else {
                result.append(kErrorLinePrefix);
                result.append(text);
            }
        }
        output.Append(result);
    }
}

}  // namespace hexlines
