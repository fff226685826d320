#pragma once

#include <string>
#include <string_view>

#include "commands/line_list.h"
#include "commands/text_area.h"
#include "text_buffer/text_buffer.h"

// An area's text as line lists, the plain way, for the tests, fuzzers and
// benchmarks: the lines read as the window reads them (from the rows an area
// indexes), results appended one line at a time.
namespace hexlines {

// Adds `line` to the end of an area's text: behind a final break (or into an
// empty text) as `line` + CR LF, otherwise as CR LF + `line`. Every byte of
// the line is kept, zero bytes included.
inline void AppendAreaLine(std::string& text, std::string_view line) {
    const bool atLineStart = text.empty() || text.ends_with(kAreaLineBreak);
    if (atLineStart) {
        text.append(line);
        text.append(kAreaLineBreak);
    } else {
        text.append(kAreaLineBreak);
        text.append(line);
    }
}

// A text read as an area's lines: a copy of it indexed into rows as an area
// takes it. "" has no lines, "abc\r\n" one, "\r\n" one empty line.
class AreaInputLines final : public InputLineList {
public:
    explicit AreaInputLines(std::string_view text) : buffer_(BufferOf(text)), lines_(buffer_) {}
    std::size_t Count() const override { return lines_.Count(); }
    std::string_view Get(std::size_t index) const override { return lines_.Get(index); }

private:
    static TextBuffer BufferOf(std::string_view text) {
        TextBuffer buffer;
        buffer.SetBytes(std::string(text));
        return buffer;
    }

    TextBuffer buffer_;
    BufferLines lines_;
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
