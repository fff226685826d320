#include "byte_search_before.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define HEXLINES_SEARCH_SSE2 1
#endif

namespace hexlines::before {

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
    const std::size_t size = needle_.size();
    if (size == 0) return kNone;
    std::size_t start = 0;  // the piece's in the text
    for (const std::string_view piece : buffer.Pieces()) {
        const std::size_t end = start + piece.size();
        if (from < end) {
            if (const std::size_t found = Forward(piece, std::max(from, start) - start); found != kNone)
                return start + found;
            // A match across the piece's end starts within the needle's
            // length less one before it; one inside the piece came first.
            if (end < buffer.Size()) {
                const std::size_t acrossFrom = std::max(from, end - std::min(end, size - 1));
                const std::string across = buffer.Copy(acrossFrom, std::min(buffer.Size(), end + size - 1));
                if (const std::size_t found = Forward(across, 0); found != kNone && acrossFrom + found < end)
                    return acrossFrom + found;
            }
        }
        start = end;
    }
    return kNone;
}

std::size_t ByteSearch::Backward(const TextBuffer& buffer, std::size_t to) const {
    const std::size_t size = needle_.size();
    if (size == 0) return kNone;
    const std::vector<std::string_view> pieces = buffer.Pieces();
    std::size_t end = buffer.Size();  // the piece's in the text
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        const std::size_t start = end - piece->size();
        if (start < to) {
            if (const std::size_t found = Backward(*piece, std::min(to, end) - start); found != kNone)
                return start + found;
            // A match across the piece's start ends within the needle's
            // length less one behind it; one inside the piece came later.
            if (start > 0) {
                const std::size_t acrossFrom = start - std::min(start, size - 1);
                const std::string across = buffer.Copy(acrossFrom, std::min(to, start + size - 1));
                if (const std::size_t found = Backward(across, across.size());
                    found != kNone && acrossFrom + found + size > start)
                    return acrossFrom + found;
            }
        }
        end = start;
    }
    return kNone;
}

}  // namespace hexlines::before
