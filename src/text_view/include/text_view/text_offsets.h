#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text_buffer/text_buffer.h"
#include "text_view/cell_layout.h"

namespace hexlines {

// The text as people read it (copying, screen readers, input methods):
// each character as itself, a control byte as its picture (U+2400 + byte),
// a byte that is no character as U+FFFD, rows joined by a line break. Its
// offsets count UTF-16 code units with each row break as one ("\n"), as Qt's
// editors count. Each row's count is found once and kept until an edit
// touches that row or one before it (ForgetFrom).
class TextOffsets {
public:
    // A long row keeps marks (byte, units) about every `markSpacing` bytes,
    // found as far along as a question has needed, so that the caret's
    // offset far out on a row of many megabytes is a search and a short walk.
    TextOffsets(const TextBuffer& buffer, const CellLayout& layout, std::size_t markSpacing = 4096)
        : buffer_(buffer), layout_(layout), markSpacing_(markSpacing) {}

    std::int64_t OffsetOf(std::size_t position) const;
    // The position of an offset (clamped to the text); an offset inside a
    // character of two units gives its start.
    std::size_t PositionOf(std::int64_t offset) const;
    std::int64_t CharacterCount() const { return OffsetOf(buffer_.Size()); }
    // Units from the start of `row` to `byteInRow` of it.
    std::int64_t OffsetInRow(std::size_t row, std::size_t byteInRow) const;
    // The position `unitsInRow` units into `row` (its end if the row is
    // shorter), found without counting the rows before it.
    std::size_t PositionInRow(std::size_t row, std::int64_t unitsInRow) const;

    // The text between two positions with rows joined by `lineBreak`:
    // its length first, so that the caller can make room once, then the
    // units themselves.
    std::int64_t TextLength(std::size_t from, std::size_t to, std::size_t lineBreakLength) const;
    char16_t* WriteText(std::size_t from, std::size_t to, std::u16string_view lineBreak, char16_t* out) const;
    std::u16string Text(std::size_t from, std::size_t to, std::u16string_view lineBreak = u"\n") const;
    // The first `maxUnits` units of Text(from, to) (rows joined by "\n"),
    // found without counting the rest.
    std::u16string TextUpTo(std::size_t from, std::size_t to, std::size_t maxUnits) const;

    // The text changed at or behind the start of `row`.
    void ForgetFrom(std::size_t row);

private:
    struct Mark {
        std::size_t byte;  // a character boundary
        std::int64_t units;
    };
    struct RowMarks {
        std::vector<Mark> marks{{0, 0}};
        Mark scanned{0, 0};  // how far the row has been walked
    };
    void CountRows(std::size_t upToRow) const;
    // The last mark at or before `byte` (or before `units`), the row
    // walked as far as needed; {0, 0} for a short row.
    Mark MarkBefore(std::size_t row, std::size_t byte, std::int64_t units) const;

    const TextBuffer& buffer_;
    const CellLayout& layout_;
    std::size_t markSpacing_;
    mutable std::unordered_map<std::size_t, RowMarks> rowMarks_;
    mutable std::vector<std::int64_t> rowOffsets_;  // of each row's start, for rows counted so far
};

}  // namespace hexlines
