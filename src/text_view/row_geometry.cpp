/*
 * Converts between bytes of a row and x across the view by walking cells from a nearby known
 * point. XOf, ByteAtX and CharacterStart first ask for a checkpoint, which ScanUpTo provides by
 * extending the row's cached scan, then walk the few cells left. Short rows have no scan and are
 * walked from {0, 0}. The scans and the widest width are mutable, so const questions change them,
 * and they hold only as long as the text does.
 */
#include "text_view/row_geometry.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace hexlines {
namespace {

// Stand for the question not asked: ScanUpTo is given a byte or an x, and the other limit then
// never stops it.
constexpr std::size_t kNoByte = std::numeric_limits<std::size_t>::max();
constexpr Fixed kNoX = std::numeric_limits<Fixed>::max();

}  // namespace

// The pointer stays good until Forget(), since an unordered_map doesn't move its elements when
// others are added. Points are added in rising order of byte, which the binary searches rely on.
const RowGeometry::Scan* RowGeometry::ScanUpTo(std::size_t row, std::size_t byte, Fixed x) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    if (bytes.size() < 2 * kCheckpointSpacing) return nullptr;
    Scan& scan = scans_[row];
    if (scan.byte >= bytes.size() || (byte != kNoByte && scan.byte > byte) || (x != kNoX && scan.x > x))
        return &scan;
    // A little beyond what was asked, so that nearby questions find it done.
    const std::size_t stopByte = byte == kNoByte ? kNoByte : byte + kCheckpointSpacing;
    const Fixed stopX = x == kNoX ? kNoX : x + static_cast<Fixed>(kCheckpointSpacing) * layout_.CellWidth();
    // Each turn reaches the next checkpoint, the row's end or at least one cell more. Asked for
    // byte 10000 of a long plain row, a fresh scan goes on past 14096 and stops at 16384, so
    // questions up to 16383 need no more scanning.
    while (scan.byte < bytes.size() && scan.byte <= stopByte && scan.x <= stopX) {
        // Measured in bulk up to the next checkpoint.
        const std::size_t next = scan.points.back().byte + kCheckpointSpacing;
        std::tie(scan.byte, scan.x) = layout_.SkipCells(bytes, scan.byte, next, scan.x);
        if (scan.byte == next) {
            scan.points.push_back({scan.byte, scan.x});
            continue;
        }
        if (scan.byte >= bytes.size()) break;
        // A character that crosses the checkpoint's place, as a cell; the
        // first boundary past it is a checkpoint.
        const Cell cell = layout_.CellAt(bytes, scan.byte, scan.x);
        scan.byte += cell.length;
        scan.x += cell.width;
        if (scan.byte >= next) scan.points.push_back({scan.byte, scan.x});
    }
    // Only a finished scan knows the row's full width.
    if (scan.byte >= bytes.size()) NoteWidth(scan.x);
    return &scan;
}

RowGeometry::Checkpoint RowGeometry::CheckpointAtOrBeforeByte(std::size_t row, std::size_t byte) const {
    const Scan* scan = ScanUpTo(row, byte, kNoX);
    if (scan == nullptr) return {0, 0};
    const auto after =
        std::upper_bound(scan->points.begin(), scan->points.end(), byte,
                         [](std::size_t value, const Checkpoint& p) { return value < p.byte; });
    // The first point is {0, 0}, so `after` is never the beginning.
    return *(after - 1);
}

RowGeometry::Checkpoint RowGeometry::CheckpointAtOrBeforeX(std::size_t row, Fixed x) const {
    const Scan* scan = ScanUpTo(row, kNoByte, x);
    if (scan == nullptr) return {0, 0};
    const auto after = std::upper_bound(scan->points.begin(), scan->points.end(), x,
                                        [](Fixed value, const Checkpoint& p) { return value < p.x; });
    return *(after - 1);
}

Fixed RowGeometry::XOf(std::size_t row, std::size_t byteInRow) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    const Checkpoint start = CheckpointAtOrBeforeByte(row, byteInRow);
    // No cell lies at a negative x, so -1 means that the walk ended without reaching the byte.
    Fixed found = -1;
    const Fixed end = layout_.ForEachCell(bytes, start.byte, start.x, [&](const Cell& cell, Fixed x) {
        if (cell.byte + cell.length <= byteInRow) return true;
        found = cell.kind == CellKind::kPlainRun
                    ? x + static_cast<Fixed>(byteInRow - cell.byte) * layout_.CellWidth()
                    : x;
        return false;
    });
    if (found >= 0) return found;
    // A long row's width was noted by ScanUpTo when its scan reached the end.
    if (start.byte == 0) NoteWidth(end);
    return end;
}

std::size_t RowGeometry::ByteAtX(std::size_t row, Fixed x) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    const Checkpoint start = CheckpointAtOrBeforeX(row, x);
    std::size_t found = bytes.size();
    layout_.ForEachCell(bytes, start.byte, start.x, [&](const Cell& cell, Fixed cellX) {
        if (x >= cellX + cell.width) return true;
        if (cell.kind == CellKind::kPlainRun) {
            const Fixed width = layout_.CellWidth();
            // Adding half a cell rounds to the nearer edge: with cells 10 wide, 14 into the run
            // gives index 1 and 16 gives 2. The lower limit keeps a negative value from turning
            // into a huge index.
            const auto index = static_cast<std::size_t>(std::max<Fixed>(0, (x - cellX + width / 2) / width));
            found = cell.byte + std::min(index, cell.length);
        } else {
            // Characters, tabs and marks can't be split, so the half that x falls in picks the
            // edge before or behind.
            found = x < cellX + cell.width / 2 ? cell.byte : cell.byte + cell.length;
        }
        return false;
    });
    return found;
}

// With cells of 1 and 3 bytes, byte 3 is passed by the first cell and held by the second, so the
// answer is 1. The early return for the row's end is what lets the loop finish, as some cell must
// hold any smaller byte.
std::size_t RowGeometry::CharacterStart(std::size_t row, std::size_t byteInRow) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    if (byteInRow >= bytes.size()) return bytes.size();
    // Checkpoints stand on boundaries, so the walk needs no widths.
    const Checkpoint from = CheckpointAtOrBeforeByte(row, byteInRow);
    std::size_t at = from.byte;
    while (true) {
        const Cell cell = layout_.SegmentAt(bytes, at);
        if (at + cell.length > byteInRow) return cell.kind == CellKind::kPlainRun ? byteInRow : at;
        at += cell.length;
    }
}

// Drops every row's scan, not just the edited one's: scans are keyed by row number, and an edit
// that adds or removes a row shifts those behind it.
void RowGeometry::Forget() {
    scans_.clear();
}

void RowGeometry::NoteWidth(Fixed width) const {
    widestMeasured_ = std::max(widestMeasured_, width);
}

}  // namespace hexlines
