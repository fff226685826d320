#include "commands/line_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "codec/dump_line.h"
#include "codec/errors.h"
#include "codec/hex_codec.h"
#include "hex_line.h"

namespace hexlines {

// Filled at start (well within a millisecond): compilers limit the work
// of a constant initializer below 65,536 entries' worth.
const std::array<std::uint16_t, 65536> kUpperHexPairs = [] {
    std::array<std::uint16_t, 65536> pairs{};
    for (unsigned index = 0; index < pairs.size(); ++index) {
        const unsigned high = kUpperHexDigits[index & 0xFF];
        const unsigned low = kUpperHexDigits[index >> 8];
        pairs[index] = static_cast<std::uint16_t>(high < 16 && low < 16 ? high << 4 | low : 256);
    }
    return pairs;
}();

namespace {

// "Hex -> String" gives an empty line for a text shorter than one pair.
constexpr std::size_t kShortestDecodedText = 2;
// Texts up to this long are tried as plain upper-case pairs first.
constexpr std::size_t kShortText = 32;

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

void StringLinesToHex(const InputLineList& input, OutputLineList& output, HexStyle style) {
    // One buffer for every line, grown to the longest and never cleared:
    // each line's hex is written over the last one's.
    std::string hex;
    const std::size_t count = input.Count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line = input.Get(i);
        const std::size_t most = FormattedHexSize(line.size(), style);
        if (hex.size() < most) hex.resize(std::max(most, 2 * hex.size()));
        const char* end = WriteHexFormatted(line, style, hex.data());
        output.Append(std::string_view(hex.data(), static_cast<std::size_t>(end - hex.data())));
    }
}

char* HexLineToString(std::string_view line, std::int32_t start, char* out, std::size_t& errorLines) {
    // Most lines have nothing to trim or cut.
    const bool plain = !line.empty() && !IsTrimmedByte(line.front()) && !IsTrimmedByte(line.back()) &&
                       (start <= 1 || start >= static_cast<std::int64_t>(line.size()));
    const std::string_view text = plain ? line : TrimAndCut(line, start);
    if (text.size() < kShortestDecodedText) return out;
    if (text.size() <= kShortText && text.size() % 2 == 0) {
        // Plain upper-case pairs, the usual line, decoded here; anything
        // else (a 0x, an x, a bad byte) goes the general way. Nothing is
        // written before that is known, as `out` may be the line itself.
        std::array<char, kShortText / 2> decoded;
        unsigned values = 0;
        for (std::size_t i = 0; i < text.size(); i += 2) {
            const unsigned value = UpperHexPairValue(text.data() + i);
            values |= value;
            decoded[i / 2] = static_cast<char>(value);
        }
        if (values <= 255) {
            std::memcpy(out, decoded.data(), text.size() / 2);
            return out + text.size() / 2;
        }
    }
    if (IsHexText(text)) return DecodeHexTo(text, out);
    ++errorLines;
    std::memcpy(out, kErrorLinePrefix.data(), kErrorLinePrefix.size());
    std::memcpy(out + kErrorLinePrefix.size(), text.data(), text.size());
    return out + kErrorLinePrefix.size() + text.size();
}

namespace {

// A line under any format but Plain: its bytes, an empty line for a text under
// two bytes (an empty one under Dump), or the error line (then true).
bool LenientHexLineToString(std::string_view line, std::int32_t start, HexFormat format,
                            std::string& result) {
    result.clear();
    const std::string_view text = TrimAndCut(line, start);
    // Under Dump only an empty text is an empty line: hexdump's and od's
    // "*" says that lines were left out.
    const std::size_t shortest = format == HexFormat::kDump ? 1 : kShortestDecodedText;
    if (text.size() < shortest || AppendFormattedHexDecoded(text, format, result)) return false;
    result.append(kErrorLinePrefix).append(text);
    return true;
}

}  // namespace

std::size_t HexLinesToString(const InputLineList& input, std::int32_t start, OutputLineList& output,
                             HexFormat format) {
    std::string result;
    std::size_t errorLines = 0;
    const std::size_t count = input.Count();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line = input.Get(i);
        if (format != HexFormat::kPlain) {
            errorLines += LenientHexLineToString(line, start, format, result);
            output.Append(result);
            continue;
        }
        result.resize(MostHexLineResult(line.size()));
        result.resize(static_cast<std::size_t>(HexLineToString(line, start, result.data(), errorLines) -
                                               result.data()));
        output.Append(result);
    }
    return errorLines;
}

namespace {

// The input's lines from `first` on.
class LinesFrom final : public InputLineList {
public:
    LinesFrom(const InputLineList& input, std::size_t first) : input_(input), first_(first) {}
    std::size_t Count() const override { return input_.Count() - first_; }
    std::string_view Get(std::size_t index) const override { return input_.Get(first_ + index); }

private:
    const InputLineList& input_;
    std::size_t first_;
};

// Counts the lines passed on, and the error lines among them: the line a
// command failed on is the one behind those it gave.
class CountedLines final : public OutputLineList {
public:
    explicit CountedLines(OutputLineList& output) : output_(output) {}
    void Append(std::string_view line) override {
        output_.Append(line);
        ++count_;
        errorLines_ += line.starts_with(kErrorLinePrefix);
    }
    std::size_t Count() const { return count_; }
    std::size_t ErrorLines() const { return errorLines_; }

private:
    OutputLineList& output_;
    std::size_t count_ = 0;
    std::size_t errorLines_ = 0;
};

}  // namespace

std::size_t HexLinesToStringEveryLine(const InputLineList& input, std::int32_t start, OutputLineList& output,
                                      HexFormat format) {
    CountedLines counted(output);
    std::string errorLine;
    while (counted.Count() < input.Count()) {
        try {
            HexLinesToString(LinesFrom(input, counted.Count()), start, counted, format);
        } catch (const ConversionError&) {
            errorLine.assign(kErrorLinePrefix).append(TrimAndCut(input.Get(counted.Count()), start));
            counted.Append(errorLine);
        }
    }
    return counted.ErrorLines();
}

std::size_t LikelyHexLinesResult(HexFormat format, std::size_t lines, std::size_t bytes) {
    // The characters of a byte, and those a line saves by having no
    // separator behind its last byte.
    switch (format) {
        case HexFormat::kPlain:
            return bytes / 2;  // 41
        case HexFormat::kSpaced:
        case HexFormat::kColons:
            return (bytes + lines) / 3;  // "41 " or "41:"
        case HexFormat::kCBytes:
            return (bytes + 2 * lines) / 6;  // "0x41, "
        case HexFormat::kEscaped:
            return bytes / 4;  // \x41
        case HexFormat::kUrl:
            return bytes / 3;  // %41
        case HexFormat::kDump:
            return DumpLinesBytes(lines, bytes);  // "00000000: 41 42  AB"
    }
    return bytes / 2;
}

}  // namespace hexlines
