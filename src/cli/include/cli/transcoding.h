#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/line_list.h"
#include "encoding/code_page.h"

namespace hexlines {

// Converts lines between the locale's text and a chosen code page,
// reporting on standard error what a line lost.
class LineTranscoder {
public:
    // `toChosen`: from the locale's text to the chosen code page.
    LineTranscoder(const std::string& codePage, bool toChosen);
    // It refers to its own members.
    LineTranscoder(const LineTranscoder&) = delete;
    LineTranscoder& operator=(const LineTranscoder&) = delete;

    // The line converted, in `storage`.
    std::string_view Convert(std::string_view line, std::size_t lineNumber, std::string& storage);
    // Whether any line lost a byte or a character.
    bool LostAny() const { return lostAny_; }

private:
    std::string NameOf(const CodePage& codePage) const;

    CodePage locale_;
    CodePage chosen_;
    const CodePage& from_;
    const CodePage& to_;
    std::string fromName_;
    std::string toName_;
    bool lostAny_ = false;
};

// Result lines converted by a transcoder, handed on.
class TranscodedOutputLines final : public OutputLineList {
public:
    TranscodedOutputLines(OutputLineList& out, LineTranscoder& transcoder, std::size_t firstLineNumber)
        : out_(out), transcoder_(transcoder), lineNumber_(firstLineNumber) {}
    void Append(std::string_view line) override;

private:
    OutputLineList& out_;
    LineTranscoder& transcoder_;
    std::size_t lineNumber_;
    std::string converted_;
};

// A batch of input lines converted by a transcoder.
class TranscodedLines final : public InputLineList {
public:
    TranscodedLines(const InputLineList& lines, std::size_t firstLineNumber, LineTranscoder& transcoder);
    std::size_t Count() const override { return views_.Count(); }
    std::string_view Get(std::size_t index) const override { return views_.Get(index); }

private:
    std::string text_;
    LineViews views_;
};

}  // namespace hexlines
