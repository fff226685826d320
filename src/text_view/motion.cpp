/*
 * Steps byte positions through the text by a character or a word, and finds the edges of the run
 * around a position. Character steps land on boundaries that the layout and geometry give, and
 * word moves repeat those steps while the class of the character (word, separator or space) stays
 * the same. A word move stays in its row unless it starts at the row's edge, where it only crosses
 * the line break.
 */
#include "text_view/motion.h"

namespace hexlines {

// Whatever is not listed counts as a word character, so digits, the underscore and all letters
// beyond ASCII hold a word together.
Motion::Class ClassOfCodePoint(char32_t c) {
    switch (c) {
        case U'.':
        case U',':
        case U'?':
        case U'!':
        case U'@':
        case U'#':
        case U'$':
        case U':':
        case U';':
        case U'-':
        case U'<':
        case U'>':
        case U'[':
        case U']':
        case U'(':
        case U')':
        case U'{':
        case U'}':
        case U'=':
        case U'/':
        case U'+':
        case U'%':
        case U'&':
        case U'^':
        case U'*':
        case U'\'':
        case U'"':
        case U'`':
        case U'~':
        case U'|':
        case U'\\':
            return Motion::Class::kSeparator;
        case U'\t':
        case U'\n':
        case U'\v':
        case U'\f':
        case U'\r':
        case U' ':
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return Motion::Class::kSpace;
        default:
            return c >= 0x2000 && c <= 0x200A ? Motion::Class::kSpace : Motion::Class::kWord;
    }
}

std::size_t Motion::RowStartOf(std::size_t position) const {
    return buffer_.RowStart(buffer_.RowOf(position));
}

std::size_t Motion::RowEndOf(std::size_t position) const {
    return buffer_.RowEnd(buffer_.RowOf(position));
}

std::size_t Motion::BoundaryAtOrBefore(std::size_t position) const {
    const std::size_t row = buffer_.RowOf(position);
    const std::size_t start = buffer_.RowStart(row);
    // A position inside a line break falls back to the row's end, so a break of two bytes is never
    // split.
    if (position >= buffer_.RowEnd(row)) return buffer_.RowEnd(row);
    return start + geometry_.CharacterStart(row, position - start);
}

namespace {

bool IsPrintableAscii(char byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

// Inside a line break the boundary before is the row's end, so the step from it gives the next
// row's start.
std::size_t Motion::BoundaryAtOrAfter(std::size_t position) const {
    const std::size_t before = BoundaryAtOrBefore(position);
    return before == position ? position : NextCharacter(before);
}

// Expects a character boundary. At the end of the last row it returns the position unchanged.
std::size_t Motion::NextCharacter(std::size_t position) const {
    // A boundary holding printable ASCII starts a one-byte character in
    // every code page offered; no cell needs finding.
    if (position < buffer_.Size() && IsPrintableAscii(buffer_.At(position))) return position + 1;
    const std::size_t row = buffer_.RowOf(position);
    if (position >= buffer_.RowEnd(row))
        return row + 1 < buffer_.RowCount() ? buffer_.RowStart(row + 1) : position;
    const Cell cell = layout_.SegmentAt(buffer_.RowBytes(row), position - buffer_.RowStart(row));
    // A plain run is one cell of many one-byte characters, so the step there is a single byte, not
    // the cell's length.
    return position + (cell.kind == CellKind::kPlainRun ? 1 : cell.length);
}

std::size_t Motion::PreviousCharacter(std::size_t position) const {
    if (position == 0) return 0;
    const std::size_t row = buffer_.RowOf(position);
    const std::size_t start = buffer_.RowStart(row);
    // Not being at 0, a row's start has a row before it, so `row - 1` cannot wrap.
    if (position == start) return buffer_.RowEnd(row - 1);
    // Printable ASCII behind a byte below 0x80 (or the row's start) starts
    // a character: lead bytes of double-byte code pages are 0x81 and up.
    if (IsPrintableAscii(buffer_.At(position - 1)) &&
        (position - 1 == start || layout_.codePage().IsUtf8() ||
         static_cast<unsigned char>(buffer_.At(position - 2)) < 0x80))
        return position - 1;
    return BoundaryAtOrBefore(position - 1);
}

// Reads the byte at `position`, so callers check first that it lies before the row's end.
Motion::Class Motion::ClassAt(std::size_t position) const {
    if (IsPrintableAscii(buffer_.At(position)))
        return ClassOfCodePoint(static_cast<char32_t>(buffer_.At(position)));
    const std::size_t row = buffer_.RowOf(position);
    const Cell cell = layout_.SegmentAt(buffer_.RowBytes(row), position - buffer_.RowStart(row));
    switch (cell.kind) {
        case CellKind::kPlainRun:
            return ClassOfCodePoint(static_cast<unsigned char>(buffer_.At(position)));
        case CellKind::kTab:
            return Class::kSpace;
        case CellKind::kCharacter:
            return ClassOfCodePoint(cell.codePoint);
        // Marks for control and invalid bytes count as word characters, so a word move passes a
        // stretch of them in one go.
        case CellKind::kControlMark:
        case CellKind::kByteMark:
        case CellKind::kBomMark:
            return Class::kWord;
    }
    return Class::kWord;
}

// Passes the run under the position, then the spaces behind it. In "foo, bar" it goes from 0 to 3
// (the comma), then to 5, past comma and space. Starting on a space, the word loop does nothing
// and only the spaces are passed.
std::size_t Motion::NextWordStart(std::size_t position) const {
    const std::size_t end = RowEndOf(position);
    if (position >= end) return NextCharacter(position);
    if (ClassAt(position) == Class::kSeparator) {
        while (position < end && ClassAt(position) == Class::kSeparator) position = NextCharacter(position);
    } else {
        while (position < end && ClassAt(position) == Class::kWord) position = NextCharacter(position);
    }
    while (position < end && ClassAt(position) == Class::kSpace) position = NextCharacter(position);
    return position;
}

// Mirrors the forward move but takes the spaces first: in "foo, bar" it goes from 8 to 5, then
// over the space and comma to 3, then to 0.
std::size_t Motion::PreviousWordStart(std::size_t position) const {
    const std::size_t start = RowStartOf(position);
    if (position <= start) return PreviousCharacter(position);
    // The steps back expect a boundary, and the caller's position may lie inside a character.
    position = BoundaryAtOrBefore(position);
    const auto classBefore = [&](std::size_t p) { return ClassAt(PreviousCharacter(p)); };
    while (position > start && classBefore(position) == Class::kSpace) position = PreviousCharacter(position);
    if (position > start && classBefore(position) == Class::kSeparator) {
        while (position > start && classBefore(position) == Class::kSeparator)
            position = PreviousCharacter(position);
    } else {
        while (position > start && classBefore(position) == Class::kWord)
            position = PreviousCharacter(position);
    }
    return position;
}

// Spaces form a run as well: in "foo  bar" position 4 gives 3 here and 5 from WordEndAround.
std::size_t Motion::WordStartAround(std::size_t position) const {
    const std::size_t start = RowStartOf(position);
    position = BoundaryAtOrBefore(position);
    // At the row's end no character lies under the position; both functions return it, which makes
    // an empty range.
    if (position >= RowEndOf(position)) return position;
    const Class kind = ClassAt(position);
    while (position > start && ClassAt(PreviousCharacter(position)) == kind)
        position = PreviousCharacter(position);
    return position;
}

std::size_t Motion::WordEndAround(std::size_t position) const {
    const std::size_t end = RowEndOf(position);
    position = BoundaryAtOrBefore(position);
    if (position >= end) return position;
    const Class kind = ClassAt(position);
    while (position < end && ClassAt(position) == kind) position = NextCharacter(position);
    return position;
}

}  // namespace hexlines
