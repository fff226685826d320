#include "text_buffer/text_buffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "codec/line_breaks.h"

namespace hexlines {
namespace {

// A row index keeps room for an eighth more rows, so that a paste into a
// large text seldom has to copy the index to a larger one on the window's
// thread, which costs more than the paste itself.
constexpr std::size_t kRowIndexSlack = 8;

std::size_t RowIndexCapacity(std::size_t rows) {
    return rows + rows / kRowIndexSlack;
}

}  // namespace

TextBuffer::TextBuffer(std::size_t inPlaceReach)
    : inPlaceReach_(inPlaceReach), store_(inPlaceReach), rowStarts_{0}, shiftFrom_(1) {}

IndexedBytes IndexRows(std::string bytes) {
    // Counted first, so that the index is made in one allocation.
    std::vector<std::size_t> starts;
    starts.reserve(RowIndexCapacity(CountLineFeeds(bytes) + 1));
    starts.push_back(0);
    AddRowStartsOfPairs(bytes, 0, bytes.size(), starts);
    std::size_t longest = bytes.size() - starts.back();
    for (std::size_t row = 0; row + 1 < starts.size(); ++row)
        longest = std::max(longest, starts[row + 1] - 2 - starts[row]);
    return {std::move(bytes), std::move(starts), longest};
}

void TextBuffer::TakeOver(std::string bytes, std::vector<std::size_t> rowStarts) noexcept {
    store_.TakeOver(std::move(bytes));
    rowStarts_ = std::move(rowStarts);
    ++rowsVersion_;
    shiftFrom_ = rowStarts_.size();
    shift_ = 0;
}

void TextBuffer::SetBytes(IndexedBytes text) noexcept {
    TakeOver(std::move(text.bytes), std::move(text.rowStarts));
    steps_.clear();
    undone_ = 0;
    lastMerge_ = Merge::kNone;
}

std::size_t TextBuffer::RowEnd(std::size_t row) const {
    return row + 1 < rowStarts_.size() ? RowStart(row + 1) - 2 : Size();
}

std::string_view TextBuffer::RowBytes(std::size_t row) const {
    return store_.View(RowStart(row), RowEnd(row));
}

std::size_t TextBuffer::RowOf(std::size_t position) const {
    // The first row that starts behind `position`, less one.
    std::size_t low = 1, high = rowStarts_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (RowStart(middle) <= position) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low - 1;
}

void TextBuffer::SettleGap() const {
    const std::size_t gap = store_.GapPosition();
    if (gap == PieceStore::kNoGap) return;
    const std::size_t row = RowOf(gap);
    if (RowStart(row) < gap) store_.MoveGap(row + 1 < RowCount() ? RowStart(row + 1) : Size());
}

std::size_t TextBuffer::RowRoomBytes(std::size_t moreRows) const {
    const std::size_t rows = rowStarts_.size() + moreRows;
    return rows <= rowStarts_.capacity() ? 0 : RowIndexCapacity(rows) * sizeof(std::size_t);
}

TextBuffer::RowRoom TextBuffer::MakeRowRoom(std::size_t moreRows) const {
    RowRoom room;
    const std::size_t rows = rowStarts_.size() + moreRows;
    if (rows <= rowStarts_.capacity()) return room;
    room.rowStarts.reserve(RowIndexCapacity(rows));
    room.rowStarts.assign(rowStarts_.begin(), rowStarts_.end());
    room.rowsVersion = rowsVersion_;
    return room;
}

void TextBuffer::AdoptRowRoom(RowRoom room) noexcept {
    if (room.rowStarts.empty() || room.rowsVersion != rowsVersion_) return;
    std::swap(rowStarts_, room.rowStarts);  // the old index goes with `room`
}

void TextBuffer::MoveShiftTo(std::size_t row) {
    ++rowsVersion_;
    if (shift_ != 0) {
        for (std::size_t i = row; i < shiftFrom_; ++i) rowStarts_[i] -= shift_;
        for (std::size_t i = shiftFrom_; i < row; ++i) rowStarts_[i] += shift_;
    }
    shiftFrom_ = row;
}

std::vector<std::size_t> TextBuffer::RowStartsWithin(std::size_t from, std::size_t length) const {
    // A start counts when its CR LF lies inside: from from + 2 on.
    std::vector<std::size_t> starts{0};
    if (length < 2) return starts;
    const std::size_t first = RowOf(from + 1) + 1, past = RowOf(from + length) + 1;
    starts.reserve(past - first + 1);
    for (std::size_t row = first; row < past; ++row) starts.push_back(RowStart(row) - from);
    return starts;
}

void TextBuffer::ApplyReplace(std::size_t from, std::size_t to, std::string& with,
                              std::vector<std::size_t>* withStarts,
                              const std::vector<PieceStore::SharedBytes>* views) {
    if (views != nullptr && from == 0 && to == Size()) {
        std::string joined = PieceStore::Join(*views);
        ApplyReplace(from, to, joined, withStarts);
        return;
    }
    const std::size_t inserted = views != nullptr ? PieceStore::SizeOf(*views) : with.size();
    if (from == 0 && to == Size()) {
        // Indexed before it is taken: when that fails, `with` is still
        // there (an undo step's bytes).
        if (withStarts == nullptr) {
            std::vector<std::size_t> starts;
            starts.reserve(RowIndexCapacity(CountLineFeeds(with) + 1));
            starts.push_back(0);
            AddRowStartsOfPairs(with, 0, inserted, starts);
            TakeOver(std::move(with), std::move(starts));
        } else {
            TakeOver(std::move(with), std::move(*withStarts));
        }
        return;
    }
    // Everything that can fail comes first: the row starts the new bytes
    // make with their neighbours, and room for them and for the bytes.
    // Row starts whose CR LF touched the replaced bytes (a CR from from - 1
    // to `to`) go; those of the new text with a CR from from - 1 to
    // from + inserted take their place; those behind move by the change in
    // length.
    const std::size_t newSize = Size() - (to - from) + inserted;
    const auto newAt = [&](std::size_t position) {
        if (position < from) return At(position);
        if (position < from + inserted)
            return views != nullptr ? PieceStore::ViewsAt(*views, position - from) : with[position - from];
        return At(position - from - inserted + to);
    };
    // The new row starts, in order: a pair before the new bytes, their own
    // (indexed beforehand, or found now; from their start), and up to two
    // pairs at their end. Those indexed beforehand are not copied first.
    const auto pairAt = [&](std::size_t cr) {
        return cr + 1 < newSize && newAt(cr) == '\r' && newAt(cr + 1) == '\n';
    };
    const bool pairBefore = from > 0 && pairAt(from - 1);
    std::vector<std::size_t> ownFound;
    std::span<const std::size_t> own;
    if (withStarts != nullptr) {
        own = std::span<const std::size_t>(*withStarts).subspan(1);  // its first start is its start
    } else if (inserted >= 2) {
        ownFound.reserve(CountLineFeeds(with));
        AddRowStartsOfPairs(with, 0, inserted - 1, ownFound);
        own = ownFound;
    }
    std::array<std::size_t, 2> after{};
    std::size_t pairsAfter = 0;
    if (inserted >= 1 && pairAt(from + inserted - 1)) after[pairsAfter++] = from + inserted + 1;
    if (pairAt(from + inserted)) after[pairsAfter++] = from + inserted + 2;
    const std::size_t found = (pairBefore ? 1 : 0) + own.size() + pairsAfter;
    const std::size_t firstTouched = RowOf(from) + 1;
    const std::size_t pastTouched = RowOf(to + 2) + 1;
    const std::size_t touched = pastTouched - firstTouched;
    if (const std::size_t rows = rowStarts_.size() + found - touched; rows > rowStarts_.capacity())
        rowStarts_.reserve(RowIndexCapacity(rows));
    // The rows the edit touches, from a row start to a row start: a piece
    // made for them holds whole rows. So does one cut at the gap, which goes
    // to its row's start first (that changes no byte of the text).
    const std::size_t regionStart = RowStart(firstTouched - 1);
    const std::size_t regionEnd = pastTouched < rowStarts_.size() ? RowStart(pastTouched) : Size();
    if (views != nullptr || !store_.EditsInPlace(regionStart, regionEnd, from, to, inserted)) {
        if (const std::size_t gap = store_.GapPosition(); gap != PieceStore::kNoGap)
            store_.MoveGap(RowStart(RowOf(gap)));
    }
    // The first and the last new row inside the inserted bytes, where a
    // large insertion may be kept in a piece of its own.
    std::size_t firstInside = PieceStore::kNoCut, lastInside = PieceStore::kNoCut;
    if (pairBefore && inserted >= 1) firstInside = lastInside = from + 1;
    if (!own.empty()) {
        if (firstInside == PieceStore::kNoCut) firstInside = from + own.front();
        lastInside = from + own.back();
    }
    if (views != nullptr) {
        store_.Replace(regionStart, regionEnd, from, to, *views, firstInside, lastInside);
    } else {
        store_.Replace(regionStart, regionEnd, from, to, with, firstInside, lastInside);
    }

    // Nothing fails from here on.
    MoveShiftTo(firstTouched);
    const auto place = rowStarts_.begin() + static_cast<std::ptrdiff_t>(firstTouched);
    if (found > touched) {
        rowStarts_.insert(place + static_cast<std::ptrdiff_t>(touched), found - touched, 0);
    } else if (found < touched) {
        rowStarts_.erase(place + static_cast<std::ptrdiff_t>(found),
                         place + static_cast<std::ptrdiff_t>(touched));
    }
    shift_ += inserted - (to - from);  // modulo 2^N: a shrink too
    std::size_t* next = rowStarts_.data() + firstTouched;
    if (pairBefore) *next++ = from + 1 - shift_;
    for (const std::size_t start : own) *next++ = from + start - shift_;
    for (std::size_t i = 0; i < pairsAfter; ++i) *next++ = after[i] - shift_;
}

TextBuffer::Change TextBuffer::Replace(std::size_t from, std::size_t to, std::string with, Merge merge) {
    return Replace(from, to, with, nullptr, merge);
}

TextBuffer::Change TextBuffer::Replace(std::size_t from, std::size_t to, IndexedBytes with) {
    // The whole text goes into the history as it is.
    if (from == 0 && to == Size()) return ReplaceAll(std::move(with));
    return Replace(from, to, with.bytes, &with.rowStarts, Merge::kNone);
}

TextBuffer::Change TextBuffer::Replace(std::size_t from, std::size_t to, std::string& with,
                                       std::vector<std::size_t>* withStarts, Merge merge) {
    const std::size_t inserted = with.size();
    if (!undoEnabled_) {
        ApplyReplace(from, to, with, withStarts);
        return {from, to - from, inserted};
    }
    // Everything the step needs is made before the text changes, and the
    // history changes only once the text has: a failure changes nothing.
    const std::size_t kept = steps_.size() - undone_;
    Step* last = kept == 0 ? nullptr : &steps_[kept - 1];
    // A run of typing may begin by typing over a selection, as in Qt's
    // editors: the selection and the run come back in one step.
    const bool typing = merge == Merge::kTyping;
    const bool deleting = merge == Merge::kDeleting && from < to && with.empty();
    const bool joinsTyping = typing && from == to && undone_ == 0 && lastMerge_ == Merge::kTyping &&
                             last != nullptr && last->position + last->insertedLength == from;
    const bool joinsDeleting = deleting && undone_ == 0 && lastMerge_ == Merge::kDeleting &&
                               last != nullptr && (to == last->position || from == last->position);
    std::optional<Step> step;
    if (joinsDeleting) {
        last->saved.reserve(last->saved.size() + (to - from));
    } else if (!joinsTyping) {
        step = Step{from, to - from, inserted, Copy(from, to), std::nullopt, std::nullopt, {}, {}};
        steps_.reserve(kept + 1);
    }
    std::string removed = joinsDeleting ? Copy(from, to) : std::string();
    ApplyReplace(from, to, with, withStarts);
    if (step && withStarts != nullptr && inserted > inPlaceReach_) step->textStarts = std::move(*withStarts);

    steps_.resize(kept);  // what could be redone is gone
    undone_ = 0;
    if (joinsTyping) {
        last->insertedLength += inserted;
    } else if (joinsDeleting && to == last->position) {  // Backspace: the removed bytes come first
        last->saved.insert(0, removed);
        last->position = from;
        last->removedLength += to - from;
    } else if (joinsDeleting) {  // Delete: the removed bytes follow
        last->saved.append(removed);
        last->removedLength += to - from;
    } else {
        steps_.push_back(std::move(*step));
    }
    lastMerge_ = typing ? Merge::kTyping : deleting ? Merge::kDeleting : Merge::kNone;
    return {from, to - from, inserted};
}

TextBuffer::Change TextBuffer::ReplaceAll(IndexedBytes text) {
    const Change change{0, Size(), text.bytes.size()};
    if (undoEnabled_) {
        // The old text moves into the step whole, with its rows.
        const std::size_t kept = steps_.size() - undone_;
        steps_.reserve(kept + 1);
        Step step{0,
                  change.removed,
                  change.inserted,
                  {},
                  WholeText{PieceStore(inPlaceReach_), {}},
                  std::nullopt,
                  {},
                  {}};
        steps_.resize(kept);  // what could be redone is gone
        undone_ = 0;
        SwapWhole(step, change);
        steps_.push_back(std::move(step));
    }
    TakeOver(std::move(text.bytes), std::move(text.rowStarts));
    lastMerge_ = Merge::kNone;
    return change;
}

void TextBuffer::SetUndoEnabled(bool enabled) {
    undoEnabled_ = enabled;
    steps_.clear();
    undone_ = 0;
}

TextBuffer::Change TextBuffer::SwapWhole(Step& step, Change change) noexcept {
    MoveShiftTo(rowStarts_.size());  // the row starts as they stand
    std::swap(store_, step.whole->store);
    std::swap(rowStarts_, step.whole->rowStarts);
    shiftFrom_ = rowStarts_.size();
    shift_ = 0;
    lastMerge_ = Merge::kNone;
    return change;
}

void TextBuffer::SwapStepBytes(Step& step, std::size_t length) {
    // A large run of bytes taken out stays in the pieces that held it, with
    // its row starts, and goes back in as those pieces: undoing and redoing
    // a large paste copy nothing on the window's thread.
    // Their row starts are those the step kept when it has them.
    std::optional<std::vector<PieceStore::SharedBytes>> takenViews;
    std::vector<std::size_t> takenStarts;
    std::string taken;
    const bool large = length > inPlaceReach_;
    if (large) {
        takenViews = store_.Share(step.position, step.position + length);
        if (step.textStarts.empty()) takenStarts = RowStartsWithin(step.position, length);
    } else {
        taken = Copy(step.position, step.position + length);
    }
    if (step.savedViews) {
        std::string unused;
        ApplyReplace(step.position, step.position + length, unused, &step.savedStarts, &*step.savedViews);
    } else {
        ApplyReplace(step.position, step.position + length, step.saved, nullptr);
    }
    // The starts of what went in stay with the step (empty when what went
    // in was small, or the whole text took them over).
    std::vector<std::size_t> putIn = std::move(step.savedStarts);
    if (large && takenStarts.empty()) takenStarts = std::move(step.textStarts);
    step.saved = std::move(taken);
    step.savedViews = std::move(takenViews);
    step.savedStarts = std::move(takenStarts);
    step.textStarts = std::move(putIn);
}

TextBuffer::Change TextBuffer::Undo() {
    Step& step = steps_[steps_.size() - 1 - undone_];
    if (step.whole) {
        ++undone_;
        return SwapWhole(step, {0, step.insertedLength, step.removedLength});
    }
    SwapStepBytes(step, step.insertedLength);
    ++undone_;
    lastMerge_ = Merge::kNone;
    return {step.position, step.insertedLength, step.removedLength};
}

TextBuffer::Change TextBuffer::NextUndo() const {
    const Step& step = steps_[steps_.size() - 1 - undone_];
    return {step.position, step.insertedLength, step.removedLength};
}

TextBuffer::Change TextBuffer::NextRedo() const {
    const Step& step = steps_[steps_.size() - undone_];
    return {step.position, step.removedLength, step.insertedLength};
}

TextBuffer::Change TextBuffer::Redo() {
    Step& step = steps_[steps_.size() - undone_];
    if (step.whole) {
        --undone_;
        return SwapWhole(step, {0, step.removedLength, step.insertedLength});
    }
    SwapStepBytes(step, step.removedLength);
    --undone_;
    lastMerge_ = Merge::kNone;
    return {step.position, step.removedLength, step.insertedLength};
}

}  // namespace hexlines
