#pragma once

#include <cstddef>

#include "text_buffer/text_buffer.h"
#include "text_view/cell_layout.h"
#include "text_view/row_geometry.h"

namespace hexlines {

// Where the caret goes from a position of the text, by character, word and
// row. A position it gives is never inside a CR LF pair or a character of
// several bytes. Words follow Qt's editors: a word is a run of characters
// that are neither white space nor separators (.,;:-=+/ and the like), a
// run of separators counts as a word too, and moving to the next word stops
// at its start.
class Motion {
public:
    Motion(const TextBuffer& buffer, const CellLayout& layout, const RowGeometry& geometry)
        : buffer_(buffer), layout_(layout), geometry_(geometry) {}

    std::size_t NextCharacter(std::size_t position) const;
    std::size_t PreviousCharacter(std::size_t position) const;
    // The start of the next word (Ctrl+Right); at a row's end the next
    // row's start.
    std::size_t NextWordStart(std::size_t position) const;
    // The start of this or the previous word (Ctrl+Left); at a row's start
    // the previous row's end.
    std::size_t PreviousWordStart(std::size_t position) const;
    // The word under a double click: [start, end) of the run of the same
    // class (word, separators or white space) around `position`.
    std::size_t WordStartAround(std::size_t position) const;
    std::size_t WordEndAround(std::size_t position) const;
    std::size_t RowStartOf(std::size_t position) const;
    std::size_t RowEndOf(std::size_t position) const;
    // The boundary at or before `position`: the start of the character that
    // holds it, or the row's end for a position inside a CR LF.
    std::size_t BoundaryAtOrBefore(std::size_t position) const;
    // The boundary at or after `position`.
    std::size_t BoundaryAtOrAfter(std::size_t position) const;

    enum class Class { kWord, kSeparator, kSpace };
    // The class of the character that starts at `position` (within a row).
    Class ClassAt(std::size_t position) const;

private:
    const TextBuffer& buffer_;
    const CellLayout& layout_;
    const RowGeometry& geometry_;
};

// How Qt's editors class a character for word moves.
Motion::Class ClassOfCodePoint(char32_t codePoint);

}  // namespace hexlines
