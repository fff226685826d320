#include "ui/digit_marks.h"

#include <new>

#include "commands/line_rows.h"
#include "encoding/character_bounds.h"
#include "text_view/edit_session.h"
#include "ui/byte_text_edit.h"
#include "ui/linked_lines.h"

namespace hexlines {
namespace {

// More edited lines than this are kept as "all from the first on".
constexpr std::size_t kMostStaleLines = 4096;

}  // namespace

// The links view the line's bytes in the areas: a row's bytes stay where
// they are until the text changes (a row's gap only ever moves on behind
// it), and a change forgets the links.
struct DigitMarks::LineLinks {
    std::size_t line;
    std::string outputCopy;  // a result line of several rows, joined
    std::optional<DigitLinks> links;
};

DigitMarks::DigitMarks(QObject* parent, ByteTextEdit* input, ByteTextEdit* output, const LinkedLines& links)
    : QObject(parent), input_(input), output_(output), links_(links), lead_(input) {
    connect(input_, &ByteTextEdit::textEdited, this, &DigitMarks::noteInputEdit);
    connect(output_, &ByteTextEdit::textEdited, this, [this] {
        // Only a command writes the output; anything else (its bytes read
        // in another code page's) leaves no line its own.
        forgetLinks();
        command_.reset();
    });
    for (ByteTextEdit* area : {input_, output_}) {
        connect(area, &ByteTextEdit::selectionMoved, this, [this, area] {
            if (area == lead_) mark();
        });
    }
}

DigitMarks::~DigitMarks() = default;

void DigitMarks::setResult(const LinkedCommand& command) {
    command_ = command;
    staleLines_.clear();
    staleFrom_ = static_cast<std::size_t>(-1);
    inputRows_ = input_->textBuffer().RowCount();
    forgetLinks();
    mark();
}

void DigitMarks::setLead(ByteTextEdit* area) {
    if (area == lead_) return;
    lead_ = area;
    mark();
}

void DigitMarks::noteInputEdit(std::size_t firstRow, std::size_t lastRow) {
    forgetLinks();
    if (!command_) return;
    if (firstRow == ByteTextEdit::kAllRows) firstRow = 0;  // the whole text
    const std::size_t rows = input_->textBuffer().RowCount();
    // Lines added or removed move every line behind them away from its result.
    if (rows != inputRows_ || lastRow == ByteTextEdit::kAllRows || lastRow - firstRow >= kMostStaleLines) {
        staleFrom_ = std::min(staleFrom_, firstRow);
    } else {
        for (std::size_t row = firstRow; row <= lastRow; ++row) staleLines_.insert(row);
        if (staleLines_.size() > kMostStaleLines) staleFrom_ = std::min(staleFrom_, *staleLines_.begin());
    }
    inputRows_ = rows;
}

bool DigitMarks::isCurrent(std::size_t line) const {
    return command_ && line < staleFrom_ && !staleLines_.contains(line);
}

void DigitMarks::forgetLinks() {
    lineLinks_.reset();
}

void DigitMarks::mark() {
    try {
        markLine();
    } catch (const std::bad_alloc&) {
        // Too little memory to copy a result line of several rows: no mark.
        lineLinks_.reset();
        other(lead_)->setMarkedBytes(std::nullopt);
    }
}

void DigitMarks::markLine() {
    ByteTextEdit* target = other(lead_);
    lead_->setMarkedBytes(std::nullopt);
    const auto markNothing = [target] { target->setMarkedBytes(std::nullopt); };
    if (!command_) return markNothing();
    const EditSession& session = lead_->editSession();
    const TextBuffer& buffer = session.Buffer();
    const std::size_t row = session.CursorRow();
    const std::size_t rowStart = buffer.RowStart(row), rowEnd = buffer.RowEnd(row);
    // The characters the caret is on: the selection's part on its row, or
    // the character after the caret (before it at the row's end).
    std::size_t from = 0, to = 0;
    const std::size_t cursor = session.Cursor();
    if (session.HasSelection()) {
        from = std::max(session.SelectionStart(), rowStart);
        to = std::min(session.SelectionEnd(), rowEnd);
    } else if (cursor < rowEnd) {
        from = cursor;
        to = std::min(session.Moves().NextCharacter(cursor), rowEnd);
    } else if (cursor > rowStart) {
        from = session.Moves().PreviousCharacter(cursor);
        to = cursor;
    }
    if (from >= to) return markNothing();
    const LineRows& outputRows = links_.outputRows();
    const std::size_t line = lead_ == input_ ? row : outputRows.LineOfRow(row);
    if (!isCurrent(line)) return markNothing();
    const TextBuffer& outputBuffer = output_->textBuffer();
    const auto [firstOutputRow, lastOutputRow] = outputRows.RowsOf(line);
    if (lastOutputRow >= outputBuffer.RowCount() || line >= input_->textBuffer().RowCount())
        return markNothing();
    // The output line begins at its first row; one of several rows holds
    // its own CR LF between them.
    const std::size_t outputStart = outputBuffer.RowStart(firstOutputRow);
    if (!lineLinks_ || lineLinks_->line != line) {
        lineLinks_ = std::make_unique<LineLinks>();
        lineLinks_->line = line;
        if (firstOutputRow != lastOutputRow)
            lineLinks_->outputCopy = outputBuffer.Copy(outputStart, outputBuffer.RowEnd(lastOutputRow));
        lineLinks_->links.emplace(*command_, input_->textBuffer().RowBytes(line),
                                  firstOutputRow == lastOutputRow ? outputBuffer.RowBytes(firstOutputRow)
                                                                  : std::string_view(lineLinks_->outputCopy));
    }
    const std::size_t leadStart = lead_ == input_ ? rowStart : outputStart;
    const ByteSpan span{from - leadStart, to - leadStart};
    const std::optional<ByteSpan> found =
        lead_ == input_ ? lineLinks_->links->OutputOf(span) : lineLinks_->links->InputOf(span);
    if (!found) return markNothing();
    // Whole characters of the other area's code page: a double-byte
    // character's two bytes for either of its pairs of digits.
    const std::size_t targetStart = target == input_ ? input_->textBuffer().RowStart(line) : outputStart;
    const std::string_view targetLine =
        target == input_ ? input_->textBuffer().RowBytes(line)
                         : (firstOutputRow == lastOutputRow ? outputBuffer.RowBytes(firstOutputRow)
                                                            : std::string_view(lineLinks_->outputCopy));
    const auto [begin, end] = CharacterBounds(target->codePage()).Widen(targetLine, found->begin, found->end);
    target->setMarkedBytes(ByteTextEdit::ByteRange{targetStart + begin, targetStart + end});
}

}  // namespace hexlines
