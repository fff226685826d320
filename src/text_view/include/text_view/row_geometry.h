#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "text_buffer/text_buffer.h"
#include "text_view/cell_layout.h"

namespace hexlines {

// Where each byte of a row lies across the view. A long row keeps
// checkpoints (byte, x) every few kilobytes, found as far along the row as
// a question has needed and no further, so a row of many megabytes costs
// what has been looked at. Forget() after every change of the text.
class RowGeometry {
public:
    static constexpr std::size_t kCheckpointSpacing = 4096;  // bytes

    struct Checkpoint {
        std::size_t byte;
        Fixed x;
    };

    RowGeometry(const TextBuffer& buffer, const CellLayout& layout) : buffer_(buffer), layout_(layout) {}

    // The x of the boundary at `byteInRow` (or of the cell holding it).
    Fixed XOf(std::size_t row, std::size_t byteInRow) const;
    // The boundary nearest to `x`.
    std::size_t ByteAtX(std::size_t row, Fixed x) const;
    // The start of the character (or mark) that holds `byteInRow`; a byte
    // inside a plain run is its own start.
    std::size_t CharacterStart(std::size_t row, std::size_t byteInRow) const;
    // A checkpoint at or before the byte, or at or before the x.
    Checkpoint CheckpointAtOrBeforeByte(std::size_t row, std::size_t byte) const;
    Checkpoint CheckpointAtOrBeforeX(std::size_t row, Fixed x) const;
    // The widest row width measured so far.
    Fixed WidestMeasured() const { return widestMeasured_; }
    // Drops what was found (the text changed); the widest width stays a
    // lower bound until the view asks again.
    void Forget();
    void ForgetWidest() { widestMeasured_ = 0; }

private:
    struct Scan {
        std::vector<Checkpoint> points{{0, 0}};
        std::size_t byte = 0;  // scanned up to here (a cell boundary)
        Fixed x = 0;
    };
    // The scan of a long row, extended until it passes `byte` or `x`;
    // nullptr for a short row, which is laid out from its start each time.
    const Scan* ScanUpTo(std::size_t row, std::size_t byte, Fixed x) const;
    void NoteWidth(Fixed width) const;

    const TextBuffer& buffer_;
    const CellLayout& layout_;
    mutable std::unordered_map<std::size_t, Scan> scans_;
    mutable Fixed widestMeasured_ = 0;
};

}  // namespace hexlines
