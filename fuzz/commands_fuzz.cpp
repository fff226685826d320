// Any area text and start value through both commands: one result per input
// line (up to a conversion failure), each result accounting for its line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "area_lines.h"
#include "codec/errors.h"
#include "codec/hex_codec.h"
#include "commands/area_conversion.h"
#include "commands/job_control.h"
#include "commands/line_commands.h"
#include "commands/stream_commands.h"
#include "commands/text_area.h"
#include "string_sink.h"

namespace {

using namespace hexlines;

void Check(bool condition) {
    if (!condition) std::abort();
}

using testing::RecordedLines;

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

// The stream's lines as the CLI reads them (LF ends a line, a CR before it
// belongs to the break), each with its break: CR LF, LF, or none.
std::vector<std::pair<std::string_view, std::string_view>> StreamLines(std::string_view stream) {
    std::vector<std::pair<std::string_view, std::string_view>> lines;
    while (!stream.empty()) {
        const std::size_t lineFeed = stream.find('\n');
        std::string_view line = stream.substr(0, lineFeed);
        std::string_view lineBreak = lineFeed == std::string_view::npos ? "" : "\n";
        if (lineFeed != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
            lineBreak = "\r\n";
        }
        lines.emplace_back(line, lineBreak);
        stream.remove_prefix(lineFeed == std::string_view::npos ? stream.size() : lineFeed + 1);
    }
    return lines;
}

// One line at a time through the codec, each ended by its own break.
std::string NaiveStreamHex(std::string_view stream) {
    std::string hex;
    for (const auto& [line, lineBreak] : StreamLines(stream)) hex.append(StringToHex(line)).append(lineBreak);
    return hex;
}

// The stream converted in blocks cut at `cuts` (ascending) gives the same.
std::string StreamHexInBlocks(std::string_view stream, const std::vector<std::size_t>& cuts) {
    StreamToHex encoder;
    // Each block may write its most; the blocks' hex follows on.
    std::string hex(StreamToHex::MostOutput(stream.size()) + 2 * cuts.size() + StreamToHex::kMostFinish + 2,
                    '\0');
    char* end = hex.data();
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        end = encoder.Feed(stream.substr(from, cut - from), end);
        from = cut;
    }
    end = encoder.Finish(encoder.Feed(stream.substr(from), end));
    hex.resize(static_cast<std::size_t>(end - hex.data()));
    return hex;
}

// The stream decoded in blocks cut at `cuts`: its text and whether it failed.
std::pair<std::string, bool> StreamFromHexInBlocks(std::string_view stream, std::int32_t start,
                                                   const std::vector<std::size_t>& cuts) {
    StreamFromHex decoder(start);
    testing::StringSink sink;
    try {
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
            decoder.Feed(stream.substr(from, cut - from), sink);
            from = cut;
        }
        decoder.Feed(stream.substr(from), sink);
        decoder.Finish(sink);
    } catch (const ConversionError&) {
        return {sink.text, true};
    }
    return {sink.text, false};
}

// The same through the line commands: the stream's lines, each result
// ended by its line's break.
std::pair<std::string, bool> NaiveStreamFromHex(std::string_view stream, std::int32_t start) {
    const auto split = StreamLines(stream);
    LineViews lines;
    for (const auto& line : split) lines.Add(line.first);
    RecordedLines output;
    bool failed = false;
    try {
        HexLinesToString(lines, start, output);
    } catch (const ConversionError&) {
        failed = true;
    }
    std::string text;
    for (std::size_t i = 0; i < output.lines.size(); ++i)
        text.append(output.lines[i]).append(split[i].second);
    return {text, failed};
}

void CheckStreamFromHex(std::string_view stream, std::int32_t start, std::uint32_t seed) {
    const auto expected = NaiveStreamFromHex(stream, start);
    Check(StreamFromHexInBlocks(stream, start, {}) == expected);
    if (stream.size() <= 300) {
        for (std::size_t cut = 0; cut <= stream.size(); ++cut)
            Check(StreamFromHexInBlocks(stream, start, {cut}) == expected);
    }
    std::vector<std::size_t> cuts;
    for (std::size_t at = seed % 5; at < stream.size(); at += 1 + (seed = seed * 1103515245 + 12345) % 61)
        cuts.push_back(at);
    Check(StreamFromHexInBlocks(stream, start, cuts) == expected);
}

void CheckStreamToHex(std::string_view stream, std::uint32_t seed) {
    const std::string expected = NaiveStreamHex(stream);
    Check(StreamHexInBlocks(stream, {}) == expected);
    // Two blocks, cut at every offset of a short stream.
    if (stream.size() <= 300) {
        for (std::size_t cut = 0; cut <= stream.size(); ++cut)
            Check(StreamHexInBlocks(stream, {cut}) == expected);
    }
    // Many blocks of sizes drawn from the input.
    std::vector<std::size_t> cuts;
    for (std::size_t at = seed % 7; at < stream.size(); at += 1 + (seed = seed * 1103515245 + 12345) % 97)
        cuts.push_back(at);
    Check(StreamHexInBlocks(stream, cuts) == expected);
}

}  // namespace

// Every format, in either case, reads back every line it wrote; any text
// read under a lenient format gives one line per input line.
void CheckFormats(const AreaInputLines& input, std::uint32_t choice) {
    const HexStyle style{kHexFormats[choice % kHexFormats.size()], (choice & 8) != 0};
    std::string hex;
    AreaOutputLines hexLines(hex);
    StringLinesToHex(input, hexLines, style);
    // Plain reads upper case only, as it always has; the lenient reading
    // takes plain digits of either case.
    const HexFormat reading = style.format == HexFormat::kPlain ? HexFormat::kSpaced : style.format;
    RecordedLines back;
    HexLinesToString(AreaInputLines(hex), 1, back, reading);
    Check(back.lines.size() == input.Count());
    for (std::size_t i = 0; i < input.Count(); ++i) Check(back.lines[i] == input.Get(i));
    RecordedLines read;
    HexLinesToString(input, static_cast<std::int32_t>(choice & 0x0F), read, reading);
    Check(read.lines.size() == input.Count());
}

// Breaks made CR LF piece by piece are those of the whole text.
void CheckBreaksInPieces(const std::string& text, std::uint32_t cuts) {
    std::string pieces;
    CrLfBreaksAppender appender(pieces);
    std::size_t from = 0;
    for (std::uint32_t bits = cuts; from < text.size(); bits = bits >> 3 | bits << 29) {
        const std::size_t length = std::min<std::size_t>(text.size() - from, bits & 7);
        appender.Append(std::string_view(text).substr(from, length));
        from += length;
    }
    appender.Finish();
    Check(pieces == WithCrLfBreaks(text));
}

// "Hex -> String" in parts, placed by a likely size good or bad, gives what
// one run over all the lines gives: text and failure.
void CheckInParts(const AreaInputLines& input, std::int32_t start, std::uint32_t choice) {
    const HexFormat format = kHexFormats[choice % kHexFormats.size()];
    const LineCommand command = [start, format](const InputLineList& lines, OutputLineList& output) {
        HexLinesToString(lines, start, output, format);
    };
    std::string expected, expectedFailure;
    AreaOutputLines output(expected);
    try {
        command(input, output);
    } catch (const Error& error) {
        expectedFailure = error.Message();
    }
    const MostResult most = [](std::size_t lines, std::size_t bytes) {
        return bytes + lines * kErrorLinePrefix.size();
    };
    const MostResult likelies[] = {
        [format](std::size_t lines, std::size_t bytes) { return LikelyHexLinesResult(format, lines, bytes); },
        [choice](std::size_t, std::size_t bytes) { return bytes * (choice >> 8 & 7) / 8; },
        most,
    };
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < input.Count(); ++i) bytes += input.Get(i).size();
    JobControl control;
    const AreaConversion result =
        ConvertAreaLines(input, command, most, bytes, 1 + (choice >> 4 & 3), control,
                         likelies[(choice >> 6) % 3], 1 + (choice >> 11 & 3));
    std::string failure;
    if (result.failure) {
        try {
            std::rethrow_exception(result.failure);
        } catch (const Error& error) {
            failure = error.Message();
        }
    }
    Check(result.text.bytes == expected);
    Check(failure == expectedFailure);
}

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
    CheckStreamToHex(text, static_cast<std::uint32_t>(start));
    CheckStreamFromHex(text, static_cast<std::int32_t>(start & 0x0F), static_cast<std::uint32_t>(start));
    // The text's own hex: plain lines, many to a block, read the fast way,
    // and read back to the text, every byte and break.
    CheckStreamFromHex(NaiveStreamHex(text), static_cast<std::int32_t>(start & 1),
                       static_cast<std::uint32_t>(start));
    Check(StreamFromHexInBlocks(StreamHexInBlocks(text, {text.size() / 2}), 1, {text.size()}) ==
          std::pair(text, false));
    CheckFormats(input, static_cast<std::uint32_t>(start));
    CheckBreaksInPieces(text, static_cast<std::uint32_t>(start) | 1);
    CheckInParts(input, static_cast<std::int32_t>(start & 0x0F), static_cast<std::uint32_t>(start) >> 4);
    return 0;
}
