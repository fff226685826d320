#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/line_list.h"

// How a text area's text divides into lines and takes appended lines. A line
// break is the pair CR LF; lone CR and LF bytes are ordinary line content.
namespace hexlines {

inline constexpr std::string_view kAreaLineBreak = "\r\n";

// The pieces between CR LF breaks, without an empty piece behind a final
// break: "" has no lines, "abc\r\n" one, "\r\n" one empty line.
std::vector<std::string_view> SplitAreaLines(std::string_view text);

// How many of an area's rows (the pieces between CR LF breaks, as a text
// area shows them: "" one empty row, "abc\r\n" two) are lines: all but an
// empty last row behind a final break, and none of an empty text.
std::size_t AreaLineCount(std::size_t rowCount, std::size_t textSize, bool lastRowEmpty);

// Adds `line` to the end of an area's text: behind a final break (or into an
// empty text) as `line` + CR LF, otherwise as CR LF + `line`. Every byte of
// the line is kept, zero bytes included.
void AppendAreaLine(std::string& text, std::string_view line);

// The text with every line break as CR LF: a lone CR or lone LF (as pasted
// from elsewhere) becomes CR LF. A text that has no such break comes back
// without a copy.
std::string WithCrLfBreaks(std::string text);

// A file's lines, each ended by LF or CR LF as the commands read them, as an
// area's text: every LF without a CR before it gets one; a lone CR stays a
// byte of its line. A text with no such LF comes back without a copy.
std::string FileLinesAsAreaText(std::string bytes);

// WithCrLfBreaks for a text that arrives in pieces, appended to `out`: a CR at
// the end of a piece waits for the next to say whether a LF follows it.
class CrLfBreaksAppender {
public:
    explicit CrLfBreaksAppender(std::string& out) : out_(out) {}
    void Append(std::string_view piece);
    // Ends the text (a CR still waiting becomes a break).
    void Finish();

private:
    std::string& out_;
    bool crHeld_ = false;
};

// An area's text read as an input line list; views into `text`, which must
// outlive it.
class AreaInputLines final : public LineViews {
public:
    explicit AreaInputLines(std::string_view text) : LineViews(SplitAreaLines(text)) {}
};

// An area's text written as an output line list; it starts empty.
class AreaOutputLines final : public OutputLineList {
public:
    explicit AreaOutputLines(std::string& text) : text_(text) { text_.clear(); }
    void Append(std::string_view line) override { AppendAreaLine(text_, line); }

private:
    std::string& text_;
};

}  // namespace hexlines
