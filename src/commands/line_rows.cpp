/*
 * Translates between lines and rows through a sorted list of the lines that take extra rows, each
 * carrying the running total of extra rows before it. Appending extends that total, replacing
 * recomputes it from the first changed line on, and both lookups binary search the list, so lines
 * must be added in ascending order.
 */
#include "commands/line_rows.h"

#include <algorithm>

namespace hexlines {

void LineRows::AddExtraRows(std::size_t line, std::size_t extra) {
    // A stored zero would make equal layouts compare unequal.
    if (extra == 0) return;
    const std::size_t before = splits_.empty() ? 0 : splits_.back().extraBefore + splits_.back().extra;
    splits_.push_back({line, before, extra});
}

void LineRows::Append(const LineRows& other, std::size_t firstLine) {
    for (const Split& split : other.splits_) AddExtraRows(firstLine + split.line, split.extra);
}

void LineRows::Replace(std::size_t first, std::size_t removed, std::size_t added, const LineRows& addedRows) {
    const auto byLine = [](const Split& split, std::size_t value) { return split.line < value; };
    const auto begin = std::lower_bound(splits_.begin(), splits_.end(), first, byLine);
    const auto end = std::lower_bound(begin, splits_.end(), first + removed, byLine);
    // Built aside and moved in last, so a failed allocation leaves `splits_` as it was.
    std::vector<Split> splits;
    splits.reserve(static_cast<std::size_t>(begin - splits_.begin()) + addedRows.splits_.size() +
                   static_cast<std::size_t>(splits_.end() - end));
    splits.assign(splits_.begin(), begin);
    std::size_t extraBefore = begin == splits_.begin() ? 0 : (begin - 1)->extraBefore + (begin - 1)->extra;
    const auto add = [&](std::size_t line, std::size_t extra) {
        splits.push_back({line, extraBefore, extra});
        extraBefore += extra;
    };
    for (const Split& split : addedRows.splits_) add(first + split.line, split.extra);
    // Adding and then taking away, modulo 2^N, moves a line either way.
    for (auto split = end; split != splits_.end(); ++split) add(split->line + added - removed, split->extra);
    splits_ = std::move(splits);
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
