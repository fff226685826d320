#include "commands/edited_results.h"

#include <utility>

#include "commands/text_area.h"

namespace hexlines {

BufferRowRange::BufferRowRange(const TextBuffer& buffer, std::size_t first, std::size_t count)
    : buffer_(buffer), first_(first), count_(count) {
    // Other threads read the rows: the gap leaves them first.
    buffer_.SettleGap();
}

std::size_t BufferRowRange::Bytes() const {
    if (count_ == 0) return 0;
    return buffer_.RowEnd(first_ + count_ - 1) - buffer_.RowStart(first_);
}

std::pair<std::size_t, std::size_t> ResultBytesOf(const TextBuffer& output, const LineRows& outputRows,
                                                  std::size_t first, std::size_t count) {
    const std::size_t firstRow = outputRows.RowsOf(first).first;
    const std::size_t lastRow = outputRows.RowsOf(first + count - 1).second;
    return {output.RowStart(firstRow), output.RowEnd(lastRow)};
}

EditedResults ConvertEditedRows(const TextBuffer& input, const RowChange& change, const TextBuffer& output,
                                const LineRows& outputRows, const LineCommand& command,
                                const MostResult& mostResult, unsigned threads, JobControl& control) {
    EditedResults edited;
    std::tie(edited.from, edited.to) = ResultBytesOf(output, outputRows, change.first, change.removed);
    const BufferRowRange rows(input, change.first, change.added);
    control.SetTotal(rows.Count());
    edited.results = ConvertAreaLines(rows, command, mostResult, rows.Bytes(), threads, control);
    // The break behind the last new result is the one that stays behind
    // the replaced bytes (or the text's end, which has none).
    DropLastBreak(edited.results);
    return edited;
}

void ReplaceLines(LineRows& outputRows, const RowChange& change, const EditedResults& results) {
    outputRows.Replace(change.first, change.removed, change.added, results.results.lineRows);
}

}  // namespace hexlines
