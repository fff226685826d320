#include "text_buffer/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace hexlines {
namespace {

// Positions right behind each CR LF pair whose CR lies in [from, to).
void AddRowStartsOfPairs(std::string_view bytes, std::size_t from, std::size_t to,
                         std::vector<std::size_t>& starts) {
    to = std::min(to, bytes.size() > 0 ? bytes.size() - 1 : 0);
    std::size_t at = from;
    while (at < to) {
        const void* found = std::memchr(bytes.data() + at + 1, '\n', bytes.size() - at - 1);
        if (found == nullptr) break;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        if (lf - 1 >= to) break;
        if (bytes[lf - 1] == '\r') starts.push_back(lf + 1);
        at = lf;
    }
}

}  // namespace

TextBuffer::TextBuffer() : rowStarts_{0} {}

void TextBuffer::SetBytes(std::string bytes) {
    bytes_ = std::move(bytes);
    steps_.clear();
    undone_ = 0;
    lastMerge_ = Merge::kNone;
    IndexRows();
}

std::string TextBuffer::TakeBytes() {
    std::string taken = std::move(bytes_);
    SetBytes({});
    return taken;
}

void TextBuffer::IndexRows() {
    // Counted first, so that the index is made in one allocation.
    std::size_t breaks = 0;
    for (const char *p = bytes_.data(), *end = p + bytes_.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr;
         ++p) {
        ++breaks;
    }
    rowStarts_.clear();
    rowStarts_.reserve(breaks + 1);
    rowStarts_.push_back(0);
    AddRowStartsOfPairs(bytes_, 0, bytes_.size(), rowStarts_);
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

void TextBuffer::ApplyReplace(std::size_t from, std::size_t to, std::string with) {
    const std::size_t inserted = with.size();
    if (from == 0 && to == bytes_.size()) {
        bytes_ = std::move(with);
    } else {
        bytes_.replace(from, to - from, with);
    }
    // Row starts whose CR LF touched the replaced bytes go; those behind move
    // by the change in length; pairs around the new bytes are found again.
    const std::size_t firstTouched = from + 1;  // the pair (from - 1, from)
    const auto eraseFrom = std::lower_bound(rowStarts_.begin() + 1, rowStarts_.end(), firstTouched);
    const auto eraseTo = std::upper_bound(eraseFrom, rowStarts_.end(), to + 2);
    const auto kept = rowStarts_.erase(eraseFrom, eraseTo);
    const std::ptrdiff_t delta =
        static_cast<std::ptrdiff_t>(with.size()) - static_cast<std::ptrdiff_t>(to - from);
    for (auto it = kept; it != rowStarts_.end(); ++it)
        *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + delta);
    std::vector<std::size_t> found;
    AddRowStartsOfPairs(bytes_, from > 0 ? from - 1 : 0, from + inserted + 1, found);
    rowStarts_.insert(std::lower_bound(rowStarts_.begin() + 1, rowStarts_.end(), firstTouched), found.begin(),
                      found.end());
}

TextBuffer::Change TextBuffer::Replace(std::size_t from, std::size_t to, std::string with, Merge merge) {
    if (undoEnabled_) {
        steps_.resize(steps_.size() - undone_);
        undone_ = 0;
        Step* last = steps_.empty() ? nullptr : &steps_.back();
        const bool typing = merge == Merge::kTyping && from == to;
        const bool deleting = merge == Merge::kDeleting && from < to && with.empty();
        const bool joinsTyping = typing && lastMerge_ == Merge::kTyping && last != nullptr &&
                                 last->position + last->insertedLength == from;
        const bool joinsDeleting = deleting && lastMerge_ == Merge::kDeleting && last != nullptr &&
                                   (to == last->position || from == last->position);
        if (joinsTyping) {
            last->insertedLength += with.size();
        } else if (joinsDeleting && to == last->position) {  // Backspace: the removed bytes come first
            last->saved.insert(0, bytes_, from, to - from);
            last->position = from;
            last->removedLength += to - from;
        } else if (joinsDeleting) {  // Delete: the removed bytes follow
            last->saved.append(bytes_, from, to - from);
            last->removedLength += to - from;
        } else {
            steps_.push_back({from, to - from, with.size(), bytes_.substr(from, to - from)});
        }
        lastMerge_ = typing ? Merge::kTyping : deleting ? Merge::kDeleting : Merge::kNone;
    }
    const std::size_t inserted = with.size();
    ApplyReplace(from, to, std::move(with));
    return {from, to - from, inserted};
}

void TextBuffer::SetUndoEnabled(bool enabled) {
    undoEnabled_ = enabled;
    steps_.clear();
    undone_ = 0;
}

TextBuffer::Change TextBuffer::Undo() {
    Step& step = steps_[steps_.size() - 1 - undone_];
    ++undone_;
    lastMerge_ = Merge::kNone;
    std::string removed = std::exchange(step.saved, bytes_.substr(step.position, step.insertedLength));
    ApplyReplace(step.position, step.position + step.insertedLength, std::move(removed));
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
    --undone_;
    Step& step = steps_[steps_.size() - 1 - undone_];
    lastMerge_ = Merge::kNone;
    std::string inserted = std::exchange(step.saved, bytes_.substr(step.position, step.removedLength));
    ApplyReplace(step.position, step.position + step.removedLength, std::move(inserted));
    return {step.position, step.removedLength, step.insertedLength};
}

}  // namespace hexlines
