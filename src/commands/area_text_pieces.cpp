#include "commands/area_text_pieces.h"

#include <algorithm>
#include <cstring>

namespace hexlines {

AreaTextPieces::AreaTextPieces(const TextBuffer& text, const LineRows& lineRows, LineBreakStyle style,
                               std::size_t pieceBytes)
    : text_(text),
      lineRows_(lineRows),
      bytes_(text.Bytes()),
      style_(style),
      // A break of either style fits in any piece.
      pieceBytes_(std::max<std::size_t>(pieceBytes, 2)),
      size_(bytes_.size()) {
    if (style_ == LineBreakStyle::kLf) {
        // One byte less for every break between two lines.
        size_ -= text.RowCount() - 1 - lineRows.InnerRows();
        pieceBytes_ = std::max<std::size_t>(std::min(pieceBytes_, bytes_.size()), 2);
    }
}

bool AreaTextPieces::EndsInsideItsLine(std::size_t row) {
    // Rows come in order: the runs behind them are passed for good.
    while (innerRun_ < lineRows_.InnerRunCount()) {
        const LineRows::InnerRun run = lineRows_.InnerRunAt(innerRun_);
        if (row < run.first) return false;
        if (row < run.first + run.count) return true;
        ++innerRun_;
    }
    return false;
}

std::string_view AreaTextPieces::Next() {
    if (style_ == LineBreakStyle::kCrLf) {
        const std::string_view piece = bytes_.substr(at_, pieceBytes_);
        at_ += piece.size();
        return piece;
    }
    // Made by the first piece, on the thread that writes.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(pieceBytes_);
    char* const start = buffer_.get();
    char* out = start;
    char* const end = start + pieceBytes_;
    const std::size_t rows = text_.RowCount();
    while (at_ < bytes_.size()) {
        // The bytes up to the next break, as many as the piece takes.
        const std::size_t breakAt = nextRow_ < rows ? text_.RowStart(nextRow_) - 2 : bytes_.size();
        const std::size_t take = std::min(breakAt - at_, static_cast<std::size_t>(end - out));
        std::memcpy(out, bytes_.data() + at_, take);
        out += take;
        at_ += take;
        if (at_ < breakAt || out + 2 > end) break;  // the piece is full
        if (at_ == bytes_.size()) break;
        if (EndsInsideItsLine(nextRow_ - 1)) *out++ = '\r';
        *out++ = '\n';
        at_ += 2;
        ++nextRow_;
    }
    return {start, static_cast<std::size_t>(out - start)};
}

}  // namespace hexlines
