#include "text_view/byte_search.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define HEXLINES_SEARCH_SSE2 1
#endif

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

#ifdef HEXLINES_SEARCH_SSE2
namespace {

// Sixteen places at a time where the needle's first and last bytes stand
// (folded: a letter's case bit set on both sides), each then compared
// whole: the text is read at memory speed and most places need no more.
class Candidates {
public:
    Candidates(unsigned char first, unsigned char last, bool fold)
        : first_(_mm_set1_epi8(static_cast<char>(first))),
          last_(_mm_set1_epi8(static_cast<char>(last))),
          firstCase_(_mm_set1_epi8(static_cast<char>(fold && IsLower(first) ? 0x20 : 0))),
          lastCase_(_mm_set1_epi8(static_cast<char>(fold && IsLower(last) ? 0x20 : 0))) {}
    // Bit i: the needle may start at at + i (its last byte at at + i + lastOffset).
    unsigned At(const char* at, std::size_t lastOffset) const {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), firstCase_);
        const __m128i b =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + lastOffset)), lastCase_);
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first_), _mm_cmpeq_epi8(b, last_))));
    }

private:
    static bool IsLower(unsigned char byte) { return byte >= 'a' && byte <= 'z'; }
    __m128i first_, last_, firstCase_, lastCase_;
};

constexpr std::size_t kLanes = 16;

}  // namespace
#endif

std::size_t ByteSearch::Forward(std::string_view text, std::size_t from) const {
    const std::size_t size = needle_.size();
    if (size == 0 || from > text.size() || text.size() - from < size) return kNone;
#ifdef HEXLINES_SEARCH_SSE2
    const Candidates candidates(static_cast<unsigned char>(needle_[0]),
                                static_cast<unsigned char>(needle_[size - 1]), fold_['A'] == 'a');
    for (; from + size - 1 + kLanes <= text.size(); from += kLanes) {
        for (unsigned mask = candidates.At(text.data() + from, size - 1); mask != 0; mask &= mask - 1) {
            const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(mask));
            if (MatchesAt(text.data() + at)) return at;
        }
    }
#endif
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
#ifdef HEXLINES_SEARCH_SSE2
    const Candidates candidates(static_cast<unsigned char>(needle_[0]),
                                static_cast<unsigned char>(needle_[size - 1]), fold_['A'] == 'a');
    // Places [start, start + 16) end by `to`: the last sixteen first.
    for (; to + 1 >= size + kLanes; to -= kLanes) {
        const std::size_t start = to - size + 1 - kLanes;
        for (unsigned mask = candidates.At(text.data() + start, size - 1); mask != 0;) {
            const int bit = 31 - std::countl_zero(mask);
            if (MatchesAt(text.data() + start + static_cast<std::size_t>(bit)))
                return start + static_cast<std::size_t>(bit);
            mask &= ~(1u << bit);
        }
    }
    if (to < size) return kNone;
#endif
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
