#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace hexlines {

// Which rows of an area hold each of its lines, where a line may take more
// than one row: a result line holding CR LF (decoded bytes) shows as two
// rows, and is still one line, the one its input line belongs to. Kept as
// the few lines that take more rows than one, so lines of one row each (the
// usual text) cost nothing, and a question is a binary search.
class LineRows {
public:
    // Line `line` takes `extra` rows more than one; lines come in order.
    void AddExtraRows(std::size_t line, std::size_t extra);
    // Another's lines, as lines from `firstLine` on (a part of a result).
    void Append(const LineRows& other, std::size_t firstLine);
    // Lines [first, first + removed) give way to `added` lines whose rows
    // are `addedRows`' lines from 0 on; the lines behind move with them.
    // Costs the lines that take more rows than one, none of the others.
    // May throw std::bad_alloc, with nothing changed.
    void Replace(std::size_t first, std::size_t removed, std::size_t added, const LineRows& addedRows);

    // The first and last row of `line`.
    std::pair<std::size_t, std::size_t> RowsOf(std::size_t line) const;
    // The line that `row` belongs to.
    std::size_t LineOfRow(std::size_t row) const;

    // The rows that end inside their line, at a CR LF that is the line's
    // own bytes rather than its break: run `i` of InnerRunCount() is
    // `count` rows from `first`, in row order.
    struct InnerRun {
        std::size_t first;
        std::size_t count;
    };
    std::size_t InnerRunCount() const { return splits_.size(); }
    InnerRun InnerRunAt(std::size_t i) const { return {splits_[i].FirstRow(), splits_[i].extra}; }
    // How many rows end inside their line, in all.
    std::size_t InnerRows() const {
        return splits_.empty() ? 0 : splits_.back().extraBefore + splits_.back().extra;
    }

    bool operator==(const LineRows&) const = default;

private:
    struct Split {
        std::size_t line;
        std::size_t extraBefore;  // the extra rows of the lines before it
        std::size_t extra;
        std::size_t FirstRow() const { return line + extraBefore; }
        bool operator==(const Split&) const = default;
    };
    std::vector<Split> splits_;
};

}  // namespace hexlines
