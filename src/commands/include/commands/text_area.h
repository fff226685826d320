#pragma once

#include <string>
#include <string_view>

#include "commands/line_break_style.h"
#include "commands/line_list.h"
#include "text_buffer/text_buffer.h"

// How a text area's text divides into lines and takes appended lines. A line
// break is the pair CR LF; lone CR and LF bytes are ordinary line content.
namespace hexlines {

inline constexpr std::string_view kAreaLineBreak = "\r\n";

// How many of an area's rows (the pieces between CR LF breaks, as a text
// area shows them: "" one empty row, "abc\r\n" two) are lines: all but an
// empty last row behind a final break, and none of an empty text.
std::size_t AreaLineCount(std::size_t rowCount, std::size_t textSize, bool lastRowEmpty);

// The text with every line break as CR LF: a lone CR or lone LF (as pasted
// from elsewhere) becomes CR LF. A text that has no such break comes back
// without a copy.
std::string WithCrLfBreaks(std::string text);

// A file's lines as an area's text, and the style its breaks were in.
struct FileLines {
    std::string text;
    LineBreakStyle lineBreaks = LineBreakStyle::kLf;
};

// A file's lines, each ended by LF or CR LF as the commands read them, as an
// area's text: every LF without a CR before it gets one; a lone CR stays a
// byte of its line. A file's last line keeps its break or its lack of one.
// A text with no such LF comes back without a copy. The style is
// LineBreakStyleOf the file's breaks, found in the same pass.
FileLines FileLinesAsAreaText(std::string bytes);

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

// A text area's lines as the commands read them, straight from the rows its
// buffer has already found: no second pass over a large text. The rows are
// settled first, so that other threads may read them, and stay valid until
// the text changes.
class BufferLines final : public InputLineList {
public:
    explicit BufferLines(const TextBuffer& buffer);
    std::size_t Count() const override { return count_; }
    std::string_view Get(std::size_t index) const override { return buffer_.RowBytes(index); }

private:
    const TextBuffer& buffer_;
    std::size_t count_;
};

}  // namespace hexlines
