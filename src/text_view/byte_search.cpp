#include "text_view/byte_search.h"

#include <algorithm>

namespace hexlines {

ByteSearch::ByteSearch(std::string_view needle, bool matchCase) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        fold_[byte] =
            static_cast<unsigned char>(!matchCase && byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    }
    needle_.reserve(needle.size());
    for (const char byte : needle) needle_ += static_cast<char>(Fold(byte));
    const std::size_t size = needle_.size();
    forwardSkip_.fill(std::max<std::size_t>(size, 1));
    backwardSkip_.fill(std::max<std::size_t>(size, 1));
    for (std::size_t i = 0; i + 1 < size; ++i) forwardSkip_[Fold(needle_[i])] = size - 1 - i;
    for (std::size_t i = size; i-- > 1;) backwardSkip_[Fold(needle_[i])] = i;
    if (!matchCase) {
        // A byte of the text is folded before its skip is looked up; its
        // other case needs the same skip.
        for (unsigned byte = 'A'; byte <= 'Z'; ++byte) {
            forwardSkip_[byte] = forwardSkip_[byte + ('a' - 'A')];
            backwardSkip_[byte] = backwardSkip_[byte + ('a' - 'A')];
        }
    }
}

bool ByteSearch::MatchesAt(const char* at) const {
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        if (Fold(at[i]) != static_cast<unsigned char>(needle_[i])) return false;
    }
    return true;
}

std::size_t ByteSearch::Forward(std::string_view text, std::size_t from) const {
    const std::size_t size = needle_.size();
    if (size == 0 || from > text.size() || text.size() - from < size) return kNone;
    for (std::size_t at = from; at + size <= text.size();) {
        const char last = text[at + size - 1];
        if (Fold(last) == static_cast<unsigned char>(needle_[size - 1]) && MatchesAt(text.data() + at))
            return at;
        at += forwardSkip_[static_cast<unsigned char>(last)];
    }
    return kNone;
}

std::size_t ByteSearch::Backward(std::string_view text, std::size_t to) const {
    const std::size_t size = needle_.size();
    to = std::min(to, text.size());
    if (size == 0 || to < size) return kNone;
    for (std::size_t at = to - size;;) {
        const char first = text[at];
        if (Fold(first) == static_cast<unsigned char>(needle_[0]) && MatchesAt(text.data() + at)) return at;
        const std::size_t skip = backwardSkip_[static_cast<unsigned char>(first)];
        if (at < skip) return kNone;
        at -= skip;
    }
}

std::size_t ByteSearch::Forward(const TextBuffer& buffer, std::size_t from) const {
    const auto [before, behind] = buffer.Pieces();
    const std::size_t size = needle_.size();
    if (size == 0) return kNone;
    if (from < before.size()) {
        if (const std::size_t found = Forward(before, from); found != kNone) return found;
        // A match across the gap: the needle's length less one on each side.
        const std::size_t start = std::max(from, before.size() - std::min(before.size(), size - 1));
        const std::string across =
            std::string(before.substr(start)) + std::string(behind.substr(0, size - 1));
        if (const std::size_t found = Forward(across, 0); found != kNone) return start + found;
    }
    const std::size_t inBehind = std::max(from, before.size()) - before.size();
    const std::size_t found = Forward(behind, inBehind);
    return found == kNone ? kNone : before.size() + found;
}

std::size_t ByteSearch::Backward(const TextBuffer& buffer, std::size_t to) const {
    const auto [before, behind] = buffer.Pieces();
    const std::size_t size = needle_.size();
    if (size == 0) return kNone;
    if (to > before.size()) {
        if (const std::size_t found = Backward(behind, to - before.size()); found != kNone)
            return before.size() + found;
        const std::size_t start = before.size() - std::min(before.size(), size - 1);
        const std::string across = std::string(before.substr(start)) +
                                   std::string(behind.substr(0, std::min(size - 1, to - before.size())));
        if (const std::size_t found = Backward(across, across.size()); found != kNone) return start + found;
    }
    return Backward(before, std::min(to, before.size()));
}

}  // namespace hexlines
