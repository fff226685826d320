#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "commands/line_break_style.h"
#include "commands/line_rows.h"
#include "text_buffer/text_buffer.h"

namespace hexlines {

// An area's text as a file takes it, a piece at a time: every break between
// two of its lines in a style, and a CR LF inside a line (decoded bytes,
// which LineRows tells apart) as the bytes it is. In CR LF the pieces are
// the text's own bytes; in LF each is copied into one buffer of a piece's
// size, so that a text of any size is written without a second copy of it.
class AreaTextPieces {
public:
    static constexpr std::size_t kPieceBytes = std::size_t{128} << 10;

    // `text` with the rows of its lines `lineRows`. Its bytes are made
    // contiguous here (TextBuffer::Bytes()), on the thread that may change
    // them; from then on the pieces read it without changing it, on any
    // thread, for as long as the text does not change.
    AreaTextPieces(const TextBuffer& text, const LineRows& lineRows, LineBreakStyle style,
                   std::size_t pieceBytes = kPieceBytes);

    // The bytes all the pieces hold.
    std::uint64_t Size() const { return size_; }
    // The next piece (at most the piece size); empty once all were given.
    // Valid until the next call. In LF, the first allocates the piece's
    // buffer, which may throw std::bad_alloc.
    std::string_view Next();

private:
    // Whether the CR LF that ends `row` is its line's own.
    bool EndsInsideItsLine(std::size_t row);

    const TextBuffer& text_;
    const LineRows& lineRows_;
    std::string_view bytes_;
    LineBreakStyle style_;
    std::size_t pieceBytes_;
    std::uint64_t size_;
    std::unique_ptr<char[]> buffer_;  // LF's pieces
    std::size_t at_ = 0;              // in the text
    std::size_t nextRow_ = 1;         // the row behind the next break
    std::size_t innerRun_ = 0;        // the first inner run not yet behind
};

}  // namespace hexlines
