#include "text_buffer/text_buffer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "codec/line_breaks.h"

namespace hexlines {

TextBuffer::TextBuffer() : rowStarts_{0} {}

IndexedBytes IndexRows(std::string bytes) {
    // Counted first, so that the index is made in one allocation.
    std::vector<std::size_t> starts;
    starts.reserve(CountLineFeeds(bytes) + 1);
    starts.push_back(0);
    AddRowStartsOfPairs(bytes, 0, bytes.size(), starts);
    return {std::move(bytes), std::move(starts)};
}

void TextBuffer::SetBytes(IndexedBytes text) noexcept {
    bytes_ = std::move(text.bytes);
    rowStarts_ = std::move(text.rowStarts);
    steps_.clear();
    undone_ = 0;
    lastMerge_ = Merge::kNone;
}

std::size_t TextBuffer::RowEnd(std::size_t row) const {
    return row + 1 < rowStarts_.size() ? rowStarts_[row + 1] - 2 : bytes_.size();
}

std::string_view TextBuffer::RowBytes(std::size_t row) const {
    return std::string_view(bytes_).substr(rowStarts_[row], RowEnd(row) - rowStarts_[row]);
}

std::size_t TextBuffer::RowOf(std::size_t position) const {
    const auto after = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), position);
    return static_cast<std::size_t>(after - rowStarts_.begin()) - 1;
}

void TextBuffer::ApplyReplace(std::size_t from, std::size_t to, std::string& with) {
    // Room first for every row start the new bytes can bring (a pair per LF
    // in them, and one made with the byte behind them): once the bytes have
    // changed, nothing may fail.
    rowStarts_.reserve(rowStarts_.size() + CountLineFeeds(with) + 1);
    const std::size_t inserted = with.size();
    if (from == 0 && to == bytes_.size()) {
        bytes_ = std::move(with);
    } else {
        bytes_.replace(from, to - from, with);  // leaves the text as it was when it fails
    }
    // Row starts whose CR LF touched the replaced bytes go; those behind move
    // by the change in length; pairs around the new bytes are found again.
    const std::size_t firstTouched = from + 1;  // the pair (from - 1, from)
    const auto eraseFrom = std::lower_bound(rowStarts_.begin() + 1, rowStarts_.end(), firstTouched);
    const auto eraseTo = std::upper_bound(eraseFrom, rowStarts_.end(), to + 2);
    const auto kept = rowStarts_.erase(eraseFrom, eraseTo);
    const std::ptrdiff_t delta =
        static_cast<std::ptrdiff_t>(inserted) - static_cast<std::ptrdiff_t>(to - from);
    for (auto it = kept; it != rowStarts_.end(); ++it)
        *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + delta);
    // The new starts go behind the others, then into their place.
    const std::size_t before = rowStarts_.size();
    AddRowStartsOfPairs(bytes_, from > 0 ? from - 1 : 0, from + inserted + 1, rowStarts_);
    const auto place = std::lower_bound(
        rowStarts_.begin() + 1, rowStarts_.begin() + static_cast<std::ptrdiff_t>(before), firstTouched);
    std::rotate(place, rowStarts_.begin() + static_cast<std::ptrdiff_t>(before), rowStarts_.end());
}

TextBuffer::Change TextBuffer::Replace(std::size_t from, std::size_t to, std::string with, Merge merge) {
    const std::size_t inserted = with.size();
    if (!undoEnabled_) {
        ApplyReplace(from, to, with);
        return {from, to - from, inserted};
    }
    // Everything the step needs is made before the text changes, and the
    // history changes only once the text has: a failure changes nothing.
    const std::size_t kept = steps_.size() - undone_;
    Step* last = kept == 0 ? nullptr : &steps_[kept - 1];
    const bool typing = merge == Merge::kTyping && from == to;
    const bool deleting = merge == Merge::kDeleting && from < to && with.empty();
    const bool joinsTyping = typing && undone_ == 0 && lastMerge_ == Merge::kTyping && last != nullptr &&
                             last->position + last->insertedLength == from;
    const bool joinsDeleting = deleting && undone_ == 0 && lastMerge_ == Merge::kDeleting &&
                               last != nullptr && (to == last->position || from == last->position);
    std::optional<Step> step;
    if (joinsDeleting) {
        last->saved.reserve(last->saved.size() + (to - from));
    } else if (!joinsTyping) {
        step = Step{from, to - from, inserted, bytes_.substr(from, to - from)};
        steps_.reserve(kept + 1);
    }
    std::string removed = joinsDeleting ? bytes_.substr(from, to - from) : std::string();
    ApplyReplace(from, to, with);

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
    const Change change{0, bytes_.size(), text.bytes.size()};
    if (undoEnabled_) {
        const std::size_t kept = steps_.size() - undone_;
        steps_.reserve(kept + 1);  // the only step that can fail
        steps_.resize(kept);       // what could be redone is gone
        undone_ = 0;
        steps_.push_back(Step{0, change.removed, change.inserted, std::move(bytes_)});
    }
    bytes_ = std::move(text.bytes);
    rowStarts_ = std::move(text.rowStarts);
    lastMerge_ = Merge::kNone;
    return change;
}

void TextBuffer::SetUndoEnabled(bool enabled) {
    undoEnabled_ = enabled;
    steps_.clear();
    undone_ = 0;
}

TextBuffer::Change TextBuffer::Undo() {
    Step& step = steps_[steps_.size() - 1 - undone_];
    std::string inserted = bytes_.substr(step.position, step.insertedLength);
    ApplyReplace(step.position, step.position + step.insertedLength, step.saved);
    step.saved = std::move(inserted);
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
    std::string removed = bytes_.substr(step.position, step.removedLength);
    ApplyReplace(step.position, step.position + step.removedLength, step.saved);
    step.saved = std::move(removed);
    --undone_;
    lastMerge_ = Merge::kNone;
    return {step.position, step.removedLength, step.insertedLength};
}

}  // namespace hexlines
