/*
 * Converts between byte positions in the buffer and offsets in UTF-16 units, where each row break
 * counts as one unit, and writes ranges of the text out as UTF-16. Two caches grow while const
 * methods run: `rowOffsets_` holds the offset at which each row starts, as far as rows were
 * counted, and `rowMarks_` holds waypoints inside long rows. A lookup picks the row from the
 * first, a starting point in it from the second, and walks the few cells that are left. After a
 * row changes, ForgetFrom has to cut both before the next question, or answers come from the old
 * text.
 */
#include "text_view/text_offsets.h"

#include <algorithm>
#include <limits>

namespace hexlines {

namespace {

// These two switch off one of MarkBefore's limits: a caller gives a byte or a count of units and
// passes the maximum for the other, which then does not stop the walk.
constexpr std::size_t kNoByte = std::numeric_limits<std::size_t>::max();
constexpr std::int64_t kNoUnits = std::numeric_limits<std::int64_t>::max();

}  // namespace

// The last known waypoint at or before the question, from which the caller walks on. `known.marks`
// has to start with an entry for the row's start: back() and `after - 1` below both rely on one
// being there.
TextOffsets::Mark TextOffsets::MarkBefore(std::size_t row, std::size_t byte, std::int64_t units) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    // A row shorter than two spacings is walked from its start and gets no entry in the map.
    if (bytes.size() < 2 * markSpacing_) return {0, 0};
    RowMarks& known = rowMarks_[row];
    // Walk on until the question lies behind the walk, placing a mark at
    // the first boundary past each spacing.
    while (known.scanned.byte < bytes.size() && known.scanned.byte <= byte && known.scanned.units <= units) {
        const Cell cell = layout_.SegmentAt(bytes, known.scanned.byte);
        known.scanned.byte += cell.length;
        known.scanned.units += CellLayout::Utf16Length(cell);
        if (known.scanned.byte >= known.marks.back().byte + markSpacing_)
            known.marks.push_back(known.scanned);
    }
    // upper_bound finds the first mark past the question, so the one before it is at or below; a
    // mark exactly at the question is itself the answer.
    const auto after = byte != kNoByte
                           ? std::upper_bound(known.marks.begin(), known.marks.end(), byte,
                                              [](std::size_t b, const Mark& m) { return b < m.byte; })
                           : std::upper_bound(known.marks.begin(), known.marks.end(), units,
                                              [](std::int64_t u, const Mark& m) { return u < m.units; });
    return *(after - 1);
}

std::int64_t TextOffsets::OffsetInRow(std::size_t row, std::size_t byteInRow) const {
    // Cut at the position, so that a plain run reaching past it is counted only up to there.
    const std::string_view bytes = buffer_.RowBytes(row).substr(0, byteInRow);
    const Mark mark = MarkBefore(row, byteInRow, kNoUnits);
    std::int64_t count = mark.units;
    for (std::size_t at = mark.byte; at < bytes.size();) {
        const Cell cell = layout_.SegmentAt(bytes, at);
        count += CellLayout::Utf16Length(cell);
        at += cell.length;
    }
    return count;
}

// Makes `rowOffsets_[upToRow]` available by measuring the rows before it. Rows "ab" and "c" start
// at 0 and 0 + 2 + 1 = 3, whether the break between them is one byte or two.
void TextOffsets::CountRows(std::size_t upToRow) const {
    if (rowOffsets_.empty()) rowOffsets_.push_back(0);
    while (rowOffsets_.size() <= upToRow) {
        const std::size_t row = rowOffsets_.size() - 1;
        const std::size_t length = buffer_.RowEnd(row) - buffer_.RowStart(row);
        rowOffsets_.push_back(rowOffsets_.back() + OffsetInRow(row, length) + 1);  // and the break
    }
}

void TextOffsets::ForgetFrom(std::size_t row) {
    // The start of `row` itself depends only on the rows before it, so it stays: for row 2 the
    // entries 0, 1 and 2 are kept. The marks of `row` lie inside it and go.
    if (rowOffsets_.size() > row + 1) rowOffsets_.resize(row + 1);
    std::erase_if(rowMarks_, [row](const auto& marks) { return marks.first >= row; });
}

std::int64_t TextOffsets::OffsetOf(std::size_t position) const {
    position = std::min(position, buffer_.Size());
    const std::size_t row = buffer_.RowOf(position);
    CountRows(row);
    const std::size_t length = buffer_.RowEnd(row) - buffer_.RowStart(row);
    // A position between CR and LF counts as the row's end.
    return rowOffsets_[row] + OffsetInRow(row, std::min(position - buffer_.RowStart(row), length));
}

std::size_t TextOffsets::PositionOf(std::int64_t offset) const {
    // Rows are counted only as far as the offset lies: a caret kept near
    // the start of a large text costs nothing to place.
    const std::size_t lastRow = buffer_.RowCount() - 1;
    offset = std::max<std::int64_t>(offset, 0);
    if (rowOffsets_.empty()) rowOffsets_.push_back(0);
    while (rowOffsets_.size() <= lastRow && rowOffsets_.back() <= offset) CountRows(rowOffsets_.size());
    // With the last row's start known, the offset may lie past the text's end. Otherwise the loop
    // stopped at a row that starts beyond the offset, and no limit is needed.
    if (rowOffsets_.size() > lastRow) offset = std::min(offset, CharacterCount());
    const auto rows = rowOffsets_.begin() + static_cast<std::ptrdiff_t>(rowOffsets_.size());
    // With starts 0, 3 and 5, offset 4 finds 5 at index 2, hence row 1 and one unit into it. The
    // first entry is 0 and the offset is not negative, so the index is at least 1.
    const auto after = std::upper_bound(rowOffsets_.begin(), rows, offset);
    const auto row = static_cast<std::size_t>(after - rowOffsets_.begin()) - 1;
    return PositionInRow(row, offset - rowOffsets_[row]);
}

std::size_t TextOffsets::PositionInRow(std::size_t row, std::int64_t unitsInRow) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    const Mark mark = MarkBefore(row, kNoByte, unitsInRow);
    std::int64_t left = unitsInRow - mark.units;
    for (std::size_t at = mark.byte; at < bytes.size();) {
        const Cell cell = layout_.SegmentAt(bytes, at);
        const std::int64_t units = CellLayout::Utf16Length(cell);
        // Only a plain run can be entered, a byte for each unit: 4 units left in a run of 10 give
        // its fifth byte. An offset in the middle of a two-unit character gives that character's
        // start.
        if (left < units)
            return buffer_.RowStart(row) + at +
                   (cell.kind == CellKind::kPlainRun ? static_cast<std::size_t>(left) : 0);
        left -= units;
        at += cell.length;
    }
    return buffer_.RowEnd(row);
}

std::int64_t TextOffsets::TextLength(std::size_t from, std::size_t to, std::size_t lineBreakLength) const {
    if (to <= from) return 0;
    const std::int64_t units = OffsetOf(to) - OffsetOf(from);
    const auto breaks = static_cast<std::int64_t>(buffer_.RowOf(to) - buffer_.RowOf(from));
    // OffsetOf has counted each break as one unit already. Two breaks of length 2 therefore add 2
    // * (2 - 1) = 2.
    return units + breaks * (static_cast<std::int64_t>(lineBreakLength) - 1);
}

// Writes without checking for room: `out` needs TextLength units for the same range and break
// length. Returns the end of what was written.
char16_t* TextOffsets::WriteText(std::size_t from, std::size_t to, std::u16string_view lineBreak,
                                 char16_t* out) const {
    if (to <= from) return out;
    const std::size_t firstRow = buffer_.RowOf(from);
    for (std::size_t row = firstRow; row < buffer_.RowCount(); ++row) {
        const std::size_t start = buffer_.RowStart(row);
        // A row that starts exactly at `to` still gets the break before it, though none of its
        // cells; TextLength counts that break too.
        if (start > to) break;
        if (row > firstRow) out = std::copy(lineBreak.begin(), lineBreak.end(), out);
        const std::string_view bytes = buffer_.RowBytes(row);
        const std::size_t end = std::min(bytes.size(), to - start);
        const std::string_view part = bytes.substr(0, end);
        for (std::size_t at = from > start ? from - start : 0; at < end;) {
            const Cell cell = layout_.SegmentAt(part, at);
            out = CellLayout::WriteUtf16(part, cell, out);
            at += cell.length;
        }
    }
    return out;
}

std::u16string TextOffsets::Text(std::size_t from, std::size_t to, std::u16string_view lineBreak) const {
    std::u16string text(static_cast<std::size_t>(TextLength(from, to, lineBreak.size())), u'\0');
    WriteText(from, to, lineBreak, text.data());
    return text;
}

std::u16string TextOffsets::TextUpTo(std::size_t from, std::size_t to, std::size_t maxUnits) const {
    std::u16string text;
    if (to <= from) return text;
    char16_t units[2];
    const std::size_t firstRow = buffer_.RowOf(from);
    for (std::size_t row = firstRow; row < buffer_.RowCount() && text.size() < maxUnits; ++row) {
        const std::size_t start = buffer_.RowStart(row);
        if (start > to) break;
        if (row > firstRow) text += u'\n';
        const std::string_view part =
            buffer_.RowBytes(row).substr(0, std::min(buffer_.RowEnd(row), to) - start);
        for (std::size_t at = from > start ? from - start : 0; at < part.size() && text.size() < maxUnits;) {
            Cell cell = layout_.SegmentAt(part, at);
            // Shortened before it is copied, so that a long run costs no more than the units still
            // wanted.
            if (cell.kind == CellKind::kPlainRun) cell.length = std::min(cell.length, maxUnits - text.size());
            if (cell.kind == CellKind::kPlainRun) {
                for (std::size_t i = 0; i < cell.length; ++i)
                    text += static_cast<char16_t>(static_cast<unsigned char>(part[at + i]));
            } else {
                text.append(units, CellLayout::WriteUtf16(part, cell, units));
            }
            at += cell.length;
        }
    }
    // A two-unit cell can overshoot by one: with a limit of 5 and 4 units held, it makes 6.
    if (text.size() > maxUnits) text.resize(maxUnits);
    return text;
}

}  // namespace hexlines
