/*
 * Maps line numbers to row numbers and back when some lines take more than one row. Only those
 * lines are stored, each with the sum of the extra rows before it, so both directions are a binary
 * search. Lines must therefore be added in rising order.
 */
#include "commands/line_rows.h"

#include <algorithm>

namespace hexlines {

void LineRows::AddExtraRows(std::size_t line, std::size_t extra) {
    if (extra == 0) return;
    const std::size_t before = splits_.empty() ? 0 : splits_.back().extraBefore + splits_.back().extra;
    splits_.push_back({line, before, extra});
}

void LineRows::Append(const LineRows& other, std::size_t firstLine) {
    for (const Split& split : other.splits_) AddExtraRows(firstLine + split.line, split.extra);
}

std::pair<std::size_t, std::size_t> LineRows::RowsOf(std::size_t line) const {
    // The first split at or after the line.
    const auto at =
        std::lower_bound(splits_.begin(), splits_.end(), line,
                         [](const Split& split, std::size_t value) { return split.line < value; });
    const std::size_t extraBefore =
        at != splits_.end() ? at->extraBefore
                            : (splits_.empty() ? 0 : splits_.back().extraBefore + splits_.back().extra);
    const std::size_t first = line + extraBefore;
    return {first, first + (at != splits_.end() && at->line == line ? at->extra : 0)};
}

std::size_t LineRows::LineOfRow(std::size_t row) const {
    // The last split whose first row is at or before the row.
    const auto after =
        std::upper_bound(splits_.begin(), splits_.end(), row,
                         [](std::size_t value, const Split& split) { return value < split.FirstRow(); });
    if (after == splits_.begin()) return row;
    const Split& split = *(after - 1);
    if (row <= split.FirstRow() + split.extra) return split.line;
    return row - split.extraBefore - split.extra;
}

}  // namespace hexlines
