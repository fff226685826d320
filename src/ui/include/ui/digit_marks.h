#pragma once

#include <QObject>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "commands/digit_links.h"

namespace hexlines {

class ByteTextEdit;
class LinkedLines;

// Each character linked to its digits: while the caret or a selection is on
// characters of input line N, output line N frames the digits that stand
// for their bytes (or, after "Hex -> String", the characters their digits
// make), and the other way round. Only the line the caret is on is looked
// at. A line edited since the command that made the output, and every line
// behind an edit that added or removed lines, marks nothing, as does an
// error line.
class DigitMarks : public QObject {
    Q_OBJECT
public:
    DigitMarks(QObject* parent, ByteTextEdit* input, ByteTextEdit* output, const LinkedLines& links);
    ~DigitMarks() override;

    // The output was made anew from the input by `command`.
    void setResult(const LinkedCommand& command);
    // The area whose caret the marks follow: the one used last.
    void setLead(ByteTextEdit* area);
    // Whether output line `line` is still what the command made of input line `line`.
    bool isCurrent(std::size_t line) const;
    // Marks anew.
    void mark();

private:
    void markLine();
    void noteInputEdit(std::size_t firstRow, std::size_t lastRow);
    void forgetLinks();
    ByteTextEdit* other(const ByteTextEdit* area) const { return area == input_ ? output_ : input_; }

    ByteTextEdit* input_;
    ByteTextEdit* output_;
    const LinkedLines& links_;
    ByteTextEdit* lead_;
    std::optional<LinkedCommand> command_;
    // Lines whose result may no longer be theirs: those edited, and all
    // from staleFrom_ on.
    std::set<std::size_t> staleLines_;
    std::size_t staleFrom_ = 0;
    std::size_t inputRows_ = 0;
    // The links of the line marked last, kept until either text changes.
    struct LineLinks;
    std::unique_ptr<LineLinks> lineLinks_;
};

}  // namespace hexlines
