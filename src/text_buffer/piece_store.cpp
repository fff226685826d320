#include "text_buffer/piece_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace hexlines {
namespace {

// The least a gap grows by: a run of typing moves the bytes behind it once.
constexpr std::size_t kLeastGapGrowth = 4096;
// A large piece's gap grows by a part of it, so that a paste into it moves
// the bytes behind only now and then.
constexpr std::size_t kGapGrowthDivisor = 64;

std::size_t GapGrowth(std::size_t needed, std::size_t size) {
    return std::max({needed, kLeastGapGrowth, size / kGapGrowthDivisor});
}

}  // namespace

PieceStore::PieceStore(std::size_t inPlaceReach) : inPlaceReach_(inPlaceReach) {
    pieces_.reserve(1);  // TakeOver lays its one piece without allocating
}

PieceStore::PieceStore(const PieceStore& other)
    : inPlaceReach_(other.inPlaceReach_),
      pieces_(other.pieces_),
      size_(other.size_),
      edited_(other.edited_),
      editedBytes_(other.editedBytes_),
      gap_(other.gap_),
      gapSize_(other.gapSize_) {
    pieces_.reserve(1);
}

PieceStore& PieceStore::operator=(const PieceStore& other) {
    PieceStore copy(other);
    *this = std::move(copy);
    return *this;
}

std::size_t PieceStore::PieceAt(std::size_t position) const {
    // The last piece that starts at or before `position`.
    const auto behind = std::upper_bound(pieces_.begin(), pieces_.end(), position,
                                         [](std::size_t at, const Piece& piece) { return at < piece.start; });
    return static_cast<std::size_t>(behind - pieces_.begin()) - 1;
}

const char* PieceStore::EditedData(std::size_t inPiece) const {
    return editedBytes_.data() + (inPiece < gap_ ? inPiece : inPiece + gapSize_);
}

char PieceStore::At(std::size_t position) const {
    const Piece& piece = pieces_[PieceAt(position)];
    const std::size_t inPiece = position - piece.start;
    return piece.shared ? (*piece.shared)[piece.offset + inPiece] : *EditedData(inPiece);
}

template <typename Call>
void PieceStore::ForEachSpan(std::size_t from, std::size_t to, const Call& call) const {
    for (std::size_t index = from < to ? PieceAt(from) : pieces_.size(); from < to; ++index) {
        const Piece& piece = pieces_[index];
        const std::size_t begin = from - piece.start,
                          end = std::min(to, piece.start + piece.length) - piece.start;
        if (piece.shared) {
            call(std::string_view(*piece.shared).substr(piece.offset + begin, end - begin));
        } else {
            // The edited piece: before its gap, then behind it.
            const std::size_t before = begin < gap_ ? std::min(end, gap_) - begin : 0;
            if (before > 0) call(std::string_view(editedBytes_).substr(begin, before));
            if (end - begin > before)
                call(std::string_view(EditedData(begin + before), end - begin - before));
        }
        from = piece.start + end;
    }
}

void PieceStore::CopyTo(char* out, std::size_t from, std::size_t to) const {
    ForEachSpan(from, to, [&](std::string_view span) {
        std::memcpy(out, span.data(), span.size());
        out += span.size();
    });
}

std::string PieceStore::Copy(std::size_t from, std::size_t to) const {
    // Appended span by span: the copy's fresh pages are written once.
    std::string copy;
    copy.reserve(to - from);
    ForEachSpan(from, to, [&](std::string_view span) { copy.append(span); });
    return copy;
}

std::string_view PieceStore::ViewInPieces(std::size_t from, std::size_t to) {
    if (from == to) return {};
    const Piece& piece = pieces_[PieceAt(from)];
    const std::size_t begin = from - piece.start, end = to - piece.start;
    if (piece.shared) return std::string_view(*piece.shared).substr(piece.offset + begin, end - begin);
    if (begin < gap_ && gap_ < end) MoveGapInPiece(end);
    return std::string_view(EditedData(begin), end - begin);
}

std::vector<std::string_view> PieceStore::Pieces() const {
    std::vector<std::string_view> views;
    views.reserve(pieces_.size() + 1);
    ForEachSpan(0, size_, [&](std::string_view span) { views.push_back(span); });
    return views;
}

std::string_view PieceStore::Whole() {
    if (pieces_.size() > 1) {
        std::string joined(size_, '\0');
        CopyTo(joined.data(), 0, size_);
        TakeOver(std::move(joined));
    }
    return View(0, size_);
}

std::size_t PieceStore::GapPosition() const {
    return edited_ == kNone ? kNoGap : pieces_[edited_].start + gap_;
}

void PieceStore::MoveGap(std::size_t position) {
    MoveGapInPiece(position - pieces_[edited_].start);
}

void PieceStore::MoveGapInPiece(std::size_t inPiece) {
    char* const bytes = editedBytes_.data();
    if (gapSize_ > 0 && inPiece < gap_) {
        std::memmove(bytes + inPiece + gapSize_, bytes + inPiece, gap_ - inPiece);
    } else if (gapSize_ > 0 && inPiece > gap_) {
        std::memmove(bytes + gap_, bytes + gap_ + gapSize_, inPiece - gap_);
    }
    gap_ = inPiece;
}

bool PieceStore::EditsInPlace(std::size_t regionStart, std::size_t regionEnd, std::size_t from,
                              std::size_t to, std::size_t inserted) const {
    if (edited_ == kNone) return false;
    const Piece& piece = pieces_[edited_];
    if (regionStart < piece.start || regionEnd > piece.start + piece.length) return false;
    const std::size_t gap = piece.start + gap_;
    const std::size_t distance = from < gap ? gap - from : from - gap;
    // A larger insertion is better kept as it came (ReplaceRegion).
    const bool fits = gapSize_ + (to - from) >= inserted;
    return distance <= inPlaceReach_ && inserted <= inPlaceReach_ &&
           (fits || editedBytes_.size() + inserted <= inPlaceReach_);
}

void PieceStore::Replace(std::size_t regionStart, std::size_t regionEnd, std::size_t from, std::size_t to,
                         std::string& with, std::size_t firstCut, std::size_t lastCut) {
    if (EditsInPlace(regionStart, regionEnd, from, to, with.size())) {
        ReplaceInPlace(from, to, with);
    } else {
        ReplaceRegion(regionStart, regionEnd, from, to, with, nullptr, firstCut, lastCut);
    }
}

void PieceStore::Replace(std::size_t regionStart, std::size_t regionEnd, std::size_t from, std::size_t to,
                         const std::vector<SharedBytes>& with, std::size_t firstCut, std::size_t lastCut) {
    std::string none;
    ReplaceRegion(regionStart, regionEnd, from, to, none, &with, firstCut, lastCut);
}

void PieceStore::ReplaceInPlace(std::size_t from, std::size_t to, std::string& with) {
    Piece& piece = pieces_[edited_];
    const std::size_t inserted = with.size(), removed = to - from;
    MoveGapInPiece(from - piece.start);  // changes no byte of the text
    if (gapSize_ + removed < inserted) {
        const std::size_t growth = GapGrowth(inserted - removed - gapSize_, piece.length);
        const std::size_t behind = editedBytes_.size() - gap_ - gapSize_;
        editedBytes_.resize(editedBytes_.size() + growth);  // leaves the bytes as they were when it fails
        char* const bytes = editedBytes_.data();
        std::memmove(bytes + gap_ + gapSize_ + growth, bytes + gap_ + gapSize_, behind);
        gapSize_ += growth;
    }
    // Nothing fails from here on.
    gapSize_ += removed;
    std::memcpy(editedBytes_.data() + gap_, with.data(), inserted);
    gap_ += inserted;
    gapSize_ -= inserted;
    piece.length = piece.length + inserted - removed;
    size_ = size_ + inserted - removed;
    for (std::size_t index = edited_ + 1; index < pieces_.size(); ++index)
        pieces_[index].start = pieces_[index].start + inserted - removed;
    if (piece.length == 0) {
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(edited_));
        edited_ = kNone;
    }
}

void PieceStore::ReplaceRegion(std::size_t regionStart, std::size_t regionEnd, std::size_t from,
                               std::size_t to, std::string& with, const std::vector<SharedBytes>* views,
                               std::size_t firstCut, std::size_t lastCut) {
    const std::size_t inserted = views != nullptr ? SizeOf(*views) : with.size();
    const std::size_t prefix = from - regionStart, suffix = regionEnd - to;
    // The inserted bytes [begin, end) to `out`.
    const auto copyInserted = [&](char* out, std::size_t begin, std::size_t end) {
        if (views == nullptr) {
            std::memcpy(out, with.data() + begin, end - begin);
        } else {
            CopyViews(*views, out, begin, end);
        }
    };
    const std::size_t shift = prefix + inserted + suffix - (regionEnd - regionStart);  // modulo 2^N

    // Everything that can fail comes first: the new pieces' bytes, a shared
    // home for the old edited piece's bytes, and the new list of pieces.
    // The region's new bytes are one edited piece, or for an insertion
    // larger than the reach, with rows, three pieces: the rows up to its first cut copied, the
    // insertion's own bytes up to its last cut shared without a copy, and
    // the rest edited. The edited piece keeps a gap behind what was
    // inserted, for typing on.
    const bool cutsWith = inserted > inPlaceReach_ && firstCut != kNoCut && firstCut < lastCut;
    const std::size_t editedFrom = cutsWith ? lastCut : regionStart;       // in the new text
    const std::size_t withFrom = editedFrom - std::min(editedFrom, from);  // the first byte of `with` in it
    const std::size_t editedLength = regionStart + prefix + inserted + suffix - editedFrom;
    const bool takesWith = views == nullptr && !cutsWith && prefix == 0 && suffix == 0;
    std::shared_ptr<std::string> head, shared;
    if (cutsWith) {
        head = std::make_shared<std::string>(firstCut - regionStart, '\0');
        CopyTo(head->data(), regionStart, from);
        copyInserted(head->data() + prefix, 0, firstCut - from);
        if (views == nullptr) shared = std::make_shared<std::string>();
    }
    std::string bytes;
    std::size_t gapSize = 0;
    if (!takesWith) {
        gapSize = GapGrowth(0, editedLength);
        bytes.resize(editedLength + gapSize);
        const std::size_t copied = cutsWith ? 0 : prefix;
        CopyTo(bytes.data(), regionStart, regionStart + copied);
        copyInserted(bytes.data() + copied, withFrom, inserted);
        CopyTo(bytes.data() + copied + (inserted - withFrom) + gapSize, to, regionEnd);
    }
    std::shared_ptr<std::string> frozen;
    if (edited_ != kNone) frozen = std::make_shared<std::string>();
    std::vector<Piece> pieces;
    pieces.reserve(pieces_.size() + 6 + (views != nullptr ? views->size() : 0));

    // Nothing fails from here on. The old edited piece becomes views of its
    // bytes on either side of its gap, which lies at a row start.
    std::size_t gapAt = 0, gapEnd = 0;  // where the old gap lies in `frozen`
    if (frozen) {
        gapAt = gap_;
        gapEnd = gap_ + gapSize_;
        *frozen = std::move(editedBytes_);
    }
    // Each run of bytes that lie together: `call(start, end, shared, offset)`.
    const auto forEachRun = [&](const auto& call) {
        for (const Piece& piece : pieces_) {
            const std::size_t end = piece.start + piece.length;
            if (piece.shared) {
                call(piece.start, end, piece.shared, piece.offset);
                continue;
            }
            if (gapAt > 0) call(piece.start, piece.start + gapAt, frozen, 0);
            if (gapAt < piece.length) call(piece.start + gapAt, end, frozen, gapEnd);
        }
    };
    forEachRun([&](std::size_t start, std::size_t end, const std::shared_ptr<const std::string>& bytesOf,
                   std::size_t offset) {
        if (start < regionStart)
            pieces.push_back({start, std::min(end, regionStart) - start, bytesOf, offset});
    });
    if (cutsWith) {
        pieces.push_back({regionStart, head->size(), head, 0});
        if (views == nullptr) {
            pieces.push_back({firstCut, lastCut - firstCut, shared, firstCut - from});
        } else {
            // The views' own bytes between the cuts, each as a piece.
            std::size_t start = from;  // of the view in the new text
            for (const SharedBytes& view : *views) {
                const std::size_t begin = std::max(start, firstCut),
                                  end = std::min(start + view.length, lastCut);
                if (begin < end)
                    pieces.push_back({begin, end - begin, view.bytes, view.offset + (begin - start)});
                start += view.length;
            }
        }
    }
    const std::size_t edited = editedLength == 0 ? kNone : pieces.size();
    if (editedLength > 0) pieces.push_back({editedFrom, editedLength, nullptr, 0});
    forEachRun([&](std::size_t start, std::size_t end, const std::shared_ptr<const std::string>& bytesOf,
                   std::size_t offset) {
        if (end <= regionEnd) return;
        const std::size_t begin = std::max(start, regionEnd);
        pieces.push_back({begin + shift, end - begin, bytesOf, offset + (begin - start)});
    });
    pieces_.swap(pieces);
    edited_ = edited;
    size_ = size_ + shift;
    if (takesWith) {
        editedBytes_ = std::move(with);
        gap_ = inserted;
    } else {
        editedBytes_ = std::move(bytes);
        gap_ = (cutsWith ? 0 : prefix) + inserted - withFrom;
    }
    gapSize_ = gapSize;
    if (shared) *shared = std::move(with);
}

std::vector<PieceStore::SharedBytes> PieceStore::Share(std::size_t from, std::size_t to) const {
    std::vector<SharedBytes> views;
    views.reserve(from < to ? PieceAt(to - 1) - PieceAt(from) + 1 : 0);
    for (std::size_t index = from < to ? PieceAt(from) : pieces_.size(); from < to; ++index) {
        const Piece& piece = pieces_[index];
        const std::size_t begin = from - piece.start,
                          end = std::min(to, piece.start + piece.length) - piece.start;
        if (piece.shared) {
            views.push_back({piece.shared, piece.offset + begin, end - begin});
        } else {
            views.push_back(
                {std::make_shared<const std::string>(Copy(from, piece.start + end)), 0, end - begin});
        }
        from = piece.start + end;
    }
    return views;
}

std::size_t PieceStore::SizeOf(const std::vector<SharedBytes>& views) {
    std::size_t size = 0;
    for (const SharedBytes& view : views) size += view.length;
    return size;
}

void PieceStore::CopyViews(const std::vector<SharedBytes>& views, char* out, std::size_t from,
                           std::size_t to) {
    std::size_t start = 0;  // of the view
    for (const SharedBytes& view : views) {
        const std::size_t begin = std::max(start, from), end = std::min(start + view.length, to);
        if (begin < end) {
            std::memcpy(out, view.bytes->data() + view.offset + (begin - start), end - begin);
            out += end - begin;
        }
        start += view.length;
    }
}

char PieceStore::ViewsAt(const std::vector<SharedBytes>& views, std::size_t position) {
    for (const SharedBytes& view : views) {
        if (position < view.length) return (*view.bytes)[view.offset + position];
        position -= view.length;
    }
    return '\0';
}

std::string PieceStore::Join(const std::vector<SharedBytes>& views) {
    std::string joined;
    joined.reserve(SizeOf(views));
    for (const SharedBytes& view : views) joined.append(*view.bytes, view.offset, view.length);
    return joined;
}

void PieceStore::TakeOver(std::string bytes) noexcept {
    pieces_.clear();
    size_ = bytes.size();
    editedBytes_ = std::move(bytes);
    gap_ = size_;
    gapSize_ = 0;
    edited_ = kNone;
    if (size_ > 0) {
        edited_ = 0;
        pieces_.push_back({0, size_, nullptr, 0});  // within the capacity kept
    }
}

}  // namespace hexlines
