// Any area text and start value through both commands: one result per input
// line (up to a conversion failure), each result accounting for its line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codec/errors.h"
#include "codec/hex_codec.h"
#include "commands/line_commands.h"
#include "commands/text_area.h"

namespace {

using namespace hexlines;

void Check(bool condition) {
    if (!condition) std::abort();
}

class RecordedLines final : public OutputLineList {
public:
    void Append(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

void CheckToHex(const AreaInputLines& input) {
    RecordedLines output;
    StringLinesToHex(input, output);
    Check(output.lines.size() == input.Count());
    for (std::size_t i = 0; i < input.Count(); ++i) {
        Check(output.lines[i].size() == 2 * input.Get(i).size());
        Check(HexToString(output.lines[i]) == input.Get(i));
    }
}

void CheckFromHex(const AreaInputLines& input, std::int32_t start) {
    RecordedLines output;
    std::size_t finished = input.Count();
    try {
        HexLinesToString(input, start, output);
    } catch (const ConversionError&) {
        finished = output.lines.size();
        Check(finished < input.Count());
        Check(IsHexText(TrimAndCut(input.Get(finished), start)));
    }
    Check(output.lines.size() == finished);
    for (std::size_t i = 0; i < finished; ++i) {
        const std::string_view text = TrimAndCut(input.Get(i), start);
        Check(input.Get(i).find(text) != std::string_view::npos);
        const std::string& result = output.lines[i];
        if (text.size() < 2) {
            Check(result.empty());
        } else if (IsHexText(text)) {
            const std::string_view digits = text.substr(0, 2) == "0x" ? text.substr(2) : text;
            Check(StringToHex(result) == digits);
        } else {
            Check(result == std::string(kErrorLinePrefix) + std::string(text));
        }
    }
}

// Every appended line reads back from the area's text, one for one.
void CheckAreaKeepsEveryLine(const AreaInputLines& input) {
    std::string text;
    AreaOutputLines area(text);
    for (std::size_t i = 0; i < input.Count(); ++i) area.Append(input.Get(i));
    const AreaInputLines again(text);
    Check(again.Count() == input.Count());
    for (std::size_t i = 0; i < input.Count(); ++i) Check(again.Get(i) == input.Get(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t start = 1;
    if (size >= sizeof start) {
        std::memcpy(&start, data, sizeof start);
        data += sizeof start;
        size -= sizeof start;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const AreaInputLines input(text);
    CheckToHex(input);
    CheckFromHex(input, start);
    CheckFromHex(input, static_cast<std::int32_t>(start & 0x0F));  // small starts cut more often
    CheckAreaKeepsEveryLine(input);
    Check(WithCrLfBreaks(text).size() >= text.size());
    return 0;
}
