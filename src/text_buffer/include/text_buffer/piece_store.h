#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hexlines {

// The bytes of a text as pieces laid end to end. The piece edited last owns
// its bytes and keeps a gap where its last edit was, so that typing on there
// moves only what lies between two keys. Every other piece is a view of bytes
// that never change (shared by copies of the store), so that an edit far from
// the gap copies only the rows it touches into a new edited piece instead of
// moving the text between the two places.
//
// The store knows nothing of rows, but its callers keep every piece whole
// rows: the region an edit is given starts and ends at row starts, and the
// gap lies at a row start whenever an edit is not made in place. So a row's
// bytes lie in one piece and can be read contiguously.
class PieceStore {
public:
    static constexpr std::size_t kNoGap = static_cast<std::size_t>(-1);
    // Bytes kept without a copy: a view of bytes that never change.
    struct SharedBytes {
        std::shared_ptr<const std::string> bytes;
        std::size_t offset;
        std::size_t length;
    };

    // `inPlaceReach`: how far an edit may lie from the gap, how much it may
    // insert, and how large the edited piece may grow when its gap has to,
    // for the edit to be made in place; anything more makes new pieces.
    explicit PieceStore(std::size_t inPlaceReach);
    PieceStore(const PieceStore& other);
    PieceStore& operator=(const PieceStore& other);
    PieceStore(PieceStore&& other) noexcept = default;
    PieceStore& operator=(PieceStore&& other) noexcept = default;

    std::size_t Size() const { return size_; }
    char At(std::size_t position) const;
    // The bytes [from, to), copied.
    std::string Copy(std::size_t from, std::size_t to) const;
    // The bytes [from, to), which lie in one piece, contiguous: the gap
    // leaves them first. Moves no byte when the gap is not inside them.
    std::string_view View(std::size_t from, std::size_t to) {
        // A text taken over whole is one piece: read as fast as a string.
        if (pieces_.size() == 1 && !pieces_[0].shared && (to <= gap_ || from >= gap_))
            return std::string_view(editedBytes_.data() + (from < gap_ ? from : from + gapSize_), to - from);
        return ViewInPieces(from, to);
    }
    // The whole text as it lies, without moving it.
    std::vector<std::string_view> Pieces() const;
    // The whole text, contiguous: the pieces are joined into one first,
    // which may throw std::bad_alloc with nothing changed.
    std::string_view Whole();

    // Where the gap lies in the text, kNoGap when no piece is edited.
    std::size_t GapPosition() const;
    // The gap to `position`, inside the edited piece; changes no byte of
    // the text.
    void MoveGap(std::size_t position);

    // Whether Replace with this edit would make it in place.
    bool EditsInPlace(std::size_t regionStart, std::size_t regionEnd, std::size_t from, std::size_t to,
                      std::size_t inserted) const;
    // Replaces [from, to) with `with` inside [regionStart, regionEnd), the
    // rows the edit touches (from a row start to a row start or the end).
    // Unless the edit is made in place, the gap must lie at a row start.
    // `firstCut` and `lastCut`, when given, are the first and the last row
    // start of the new text inside the inserted bytes (from + 1 to from +
    // with.size()): a large insertion is kept between them as it came.
    // May take `with` over. Throws std::bad_alloc with nothing changed.
    static constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);
    void Replace(std::size_t regionStart, std::size_t regionEnd, std::size_t from, std::size_t to,
                 std::string& with, std::size_t firstCut = kNoCut, std::size_t lastCut = kNoCut);
    // The same for bytes kept as views (see Share), laid as pieces between
    // the cuts without a copy; never in place.
    void Replace(std::size_t regionStart, std::size_t regionEnd, std::size_t from, std::size_t to,
                 const std::vector<SharedBytes>& with, std::size_t firstCut, std::size_t lastCut);

    // `bytes` become the text, as the edited piece with an empty gap.
    void TakeOver(std::string bytes) noexcept;

    // The bytes [from, to) as views of the pieces' own bytes; only what lies
    // in the edited piece is copied. Throws std::bad_alloc, nothing changed.
    std::vector<SharedBytes> Share(std::size_t from, std::size_t to) const;
    // The bytes of `views` one after the other.
    static std::string Join(const std::vector<SharedBytes>& views);
    static std::size_t SizeOf(const std::vector<SharedBytes>& views);
    static char ViewsAt(const std::vector<SharedBytes>& views, std::size_t position);

private:
    struct Piece {
        std::size_t start;   // in the text
        std::size_t length;  // never 0
        // The bytes it views, from `offset` on; none for the edited piece,
        // whose bytes are edited_ less its gap.
        std::shared_ptr<const std::string> shared;
        std::size_t offset;
    };

    std::string_view ViewInPieces(std::size_t from, std::size_t to);
    // The piece holding `position`; the last one for the text's end.
    std::size_t PieceAt(std::size_t position) const;
    const char* EditedData(std::size_t inPiece) const;
    void MoveGapInPiece(std::size_t inPiece);
    // The edit made in the edited piece (EditsInPlace says when).
    void ReplaceInPlace(std::size_t from, std::size_t to, std::string& with);
    // The edit made by laying a new edited piece over the region.
    // `views`, when given, are the inserted bytes instead of `with`.
    void ReplaceRegion(std::size_t regionStart, std::size_t regionEnd, std::size_t from, std::size_t to,
                       std::string& with, const std::vector<SharedBytes>* views, std::size_t firstCut,
                       std::size_t lastCut);
    static void CopyViews(const std::vector<SharedBytes>& views, char* out, std::size_t from, std::size_t to);
    // `call(std::string_view)` for each contiguous span of [from, to), in order.
    template <typename Call>
    void ForEachSpan(std::size_t from, std::size_t to, const Call& call) const;
    void CopyTo(char* out, std::size_t from, std::size_t to) const;

    std::size_t inPlaceReach_;
    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t edited_ = kNone;  // the edited piece's index
    // The edited piece's bytes are editedBytes_ less [gap_, gap_ + gapSize_).
    std::string editedBytes_;
    std::size_t gap_ = 0;
    std::size_t gapSize_ = 0;
};

}  // namespace hexlines
