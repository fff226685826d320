// A file through the window's Open File, a command and Save Output, against
// the plain model: its lines and style as the slow split gives them, each
// result's lines joined by the style's break (one behind the last where the
// file had one), the lines' own CR LF kept; pieces of any size. A file whose
// breaks are all of one style comes back byte for byte from String -> Hex,
// Save, Open, Hex -> String, Save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "area_lines.h"
#include "commands/area_conversion.h"
#include "commands/area_text_pieces.h"
#include "commands/line_commands.h"
#include "commands/text_area.h"

namespace hexlines {
namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

struct NaiveFile {
    std::vector<std::string> lines;
    bool lastLineBreak = false;
    std::size_t lineFeeds = 0, crLfs = 0;
};

// LF ends a line, and a CR right before it belongs to the break.
NaiveFile SplitSlowly(const std::string& bytes) {
    NaiveFile file;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') {
            line += bytes[i];
            continue;
        }
        ++file.lineFeeds;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            ++file.crLfs;
        }
        file.lines.push_back(line);
        line.clear();
    }
    file.lastLineBreak = !bytes.empty() && bytes.back() == '\n';
    if (!line.empty()) file.lines.push_back(line);
    return file;
}

struct Collected final : OutputLineList {
    std::vector<std::string> lines;
    void Append(std::string_view line) override { lines.emplace_back(line); }
};

// The command over an area's text as the window runs it, saved in `style`.
std::string RunAndSave(const std::string& areaText, const LineCommand& command, const MostResult& most,
                       LineBreakStyle style, std::size_t pieceBytes) {
    TextBuffer input;
    input.SetBytes(areaText);
    const BufferLines lines(input);
    JobControl control;
    AreaConversion result =
        ConvertAreaLines(lines, command, most, input.Size(), 1 + areaText.size() % 3, control, {}, 1);
    if (lines.Count() == input.RowCount()) DropLastBreak(result);
    TextBuffer output;
    output.SetBytes(std::move(result.text));
    AreaTextPieces pieces(output, result.lineRows, style, pieceBytes);
    std::string saved;
    for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
        Check(piece.size() <= std::max<std::size_t>(pieceBytes, 2));
        saved.append(piece);
    }
    Check(saved.size() == pieces.Size());
    return saved;
}

const LineCommand kToHex = [](const InputLineList& in, OutputLineList& out) { StringLinesToHex(in, out); };
const LineCommand kFromHex = [](const InputLineList& in, OutputLineList& out) {
    HexLinesToString(in, 1, out);
};
const MostResult kMostToHex = [](std::size_t, std::size_t bytes) { return 2 * bytes; };
const MostResult kMostFromHex = [](std::size_t lines, std::size_t bytes) {
    return bytes + lines * kErrorLinePrefix.size();
};

}  // namespace
}  // namespace hexlines

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hexlines;
    if (size == 0) return 0;
    // Small pieces cut rows and breaks anywhere.
    const std::size_t pieceBytes = 1 + (data[0] & 31);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const NaiveFile file = SplitSlowly(bytes);
    const FileLines opened = FileLinesAsAreaText(bytes);
    const LineBreakStyle style = file.lineFeeds == 0               ? PlatformLineBreakStyle()
                                 : 2 * file.crLfs > file.lineFeeds ? LineBreakStyle::kCrLf
                                                                   : LineBreakStyle::kLf;
    Check(opened.lineBreaks == style);
    const AreaInputLines areaLines(opened.text);
    Check(areaLines.Count() == file.lines.size());
    for (std::size_t i = 0; i < file.lines.size(); ++i) Check(areaLines.Get(i) == file.lines[i]);

    // The file's lines read as hex: decoded CR LF pairs, lone CRs and LFs.
    // What one line gives, the slow way; a failure ends the run there, the
    // lines before it keeping their breaks.
    for (const LineBreakStyle saveStyle : {LineBreakStyle::kLf, LineBreakStyle::kCrLf}) {
        std::string expected;
        bool failed = false;
        for (std::size_t i = 0; i < file.lines.size() && !failed; ++i) {
            Collected one;
            try {
                kFromHex(LineViews({file.lines[i]}), one);
            } catch (const std::exception&) {
                failed = true;
                break;
            }
            expected += one.lines.at(0);
            if (i + 1 < file.lines.size() || file.lastLineBreak) expected += LineBreakBytes(saveStyle);
        }
        // A line that decodes to nothing but has a break behind it and the
        // last one without: the text cannot tell them apart either way.
        Check(RunAndSave(opened.text, kFromHex, kMostFromHex, saveStyle, pieceBytes) == expected);
    }

    // The window's round trip, for a file of one style.
    if (file.crLfs != 0 && file.crLfs != file.lineFeeds) return 0;
    const std::string hex = RunAndSave(opened.text, kToHex, kMostToHex, opened.lineBreaks, pieceBytes);
    const FileLines hexOpened = FileLinesAsAreaText(hex);
    Check(hexOpened.lineBreaks == opened.lineBreaks);
    const std::string back =
        RunAndSave(hexOpened.text, kFromHex, kMostFromHex, hexOpened.lineBreaks, pieceBytes);
    Check(back == bytes);
    return 0;
}
