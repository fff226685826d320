#pragma once

#include <cstddef>

#include "commands/area_conversion.h"
#include "commands/job_control.h"
#include "commands/line_list.h"
#include "commands/line_rows.h"
#include "text_buffer/text_buffer.h"

namespace hexlines {

// A result kept row for row with its input while the input is edited: each
// row of the input, its empty last row behind a final break too, has one
// result line, and the results follow one another with CR LF between them
// (so the result of an input with a final break ends with one, as a
// command's does). An edit replaces rows of the input; only the results of
// those rows are made again, and the results behind them keep their bytes
// and move with their rows.

// The input's rows [first, first + count) as a command reads lines.
class BufferRowRange final : public InputLineList {
public:
    BufferRowRange(const TextBuffer& buffer, std::size_t first, std::size_t count);
    std::size_t Count() const override { return count_; }
    std::string_view Get(std::size_t index) const override { return buffer_.RowBytes(first_ + index); }
    // The bytes of the rows, their breaks between them included.
    std::size_t Bytes() const;

private:
    const TextBuffer& buffer_;
    std::size_t first_;
    std::size_t count_;
};

// What an edit of the input changes in its result: the result's bytes
// [from, to) give way to `results`, the new rows' result lines without a
// break behind the last; the results' rows are then those of `outputRows`
// with ReplaceLines applied.
struct EditedResults {
    std::size_t from = 0;
    std::size_t to = 0;
    AreaConversion results;
};

// The result's bytes that hold the results of input rows [first, first +
// count), count at least 1: from the start of the first one's row to the end
// of the last one's, without the break behind it.
std::pair<std::size_t, std::size_t> ResultBytesOf(const TextBuffer& output, const LineRows& outputRows,
                                                  std::size_t first, std::size_t count);

// Converts the rows `change` added to `input` (already edited) with
// `command`, as ConvertAreaLines does, and says where in `output` (the
// result of the input before the edit, its rows `outputRows`) they go.
// JobCancelled and std::bad_alloc come out as they are, nothing changed.
EditedResults ConvertEditedRows(const TextBuffer& input, const RowChange& change, const TextBuffer& output,
                                const LineRows& outputRows, const LineCommand& command,
                                const MostResult& mostResult, unsigned threads, JobControl& control);

// `outputRows` as they are once `results` have replaced the removed rows'.
void ReplaceLines(LineRows& outputRows, const RowChange& change, const EditedResults& results);

}  // namespace hexlines
