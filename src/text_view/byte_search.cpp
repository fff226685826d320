#include "text_view/byte_search.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define HEXLINES_SEARCH_SSE2 1
#endif

namespace hexlines {
namespace {

// The filter's comparing may reach twice the bytes it has filtered, and
// this much besides (so that a few long near misses early in a text do not
// end it), before Two-Way takes over.
constexpr std::size_t kComparingSlack = std::size_t{64} << 10;

// Where a needle splits into a left and a right part for Two-Way (a
// critical factorisation, from the larger of its maximal suffixes by the
// byte order and by the reverse one), and the period of its right part.
std::pair<std::size_t, std::size_t> CriticalFactorization(std::string_view needle) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(needle[i]); };
    const std::size_t size = needle.size();
    // The index before each maximal suffix starts at "minus one": the
    // arithmetic below wraps as unsigned arithmetic does.
    const auto maximalSuffix = [&](bool reverse) {
        std::size_t suffix = std::numeric_limits<std::size_t>::max(), j = 0, k = 1, period = 1;
        while (j + k < size) {
            const unsigned char a = byte(j + k), b = byte(suffix + k);
            if (reverse ? b < a : a < b) {
                j += k;
                k = 1;
                period = j - suffix;
            } else if (a == b) {
                if (k != period) {
                    ++k;
                } else {
                    j += period;
                    k = 1;
                }
            } else {
                suffix = j++;
                k = period = 1;
            }
        }
        return std::pair{suffix, period};
    };
    const auto [forward, forwardPeriod] = maximalSuffix(false);
    const auto [backward, backwardPeriod] = maximalSuffix(true);
    if (backward + 1 < forward + 1) return {forward + 1, forwardPeriod};
    return {backward + 1, backwardPeriod};
}

// Calls `goesOn` each time the search passes another kWatchBytes.
class Progress {
public:
    Progress(const ByteSearch::Watch& watch, std::uint64_t before) : watch_(watch), before_(before) {}
    // False once the watch has said to stop; `searched` counts from the
    // place this part of the search began.
    bool GoesOn(std::size_t searched) {
        if (searched < next_) return true;
        next_ = searched + ByteSearch::kWatchBytes;
        return !watch_.goesOn || watch_.goesOn(before_ + searched);
    }

private:
    const ByteSearch::Watch& watch_;
    std::uint64_t before_;
    std::size_t next_ = ByteSearch::kWatchBytes;
};

#ifdef HEXLINES_SEARCH_SSE2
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
// Bytes filtered between two looks at the watch.
constexpr std::size_t kStretch = std::size_t{64} << 10;
#endif

}  // namespace

ByteSearch::TwoWay ByteSearch::MakeTwoWay(std::string needle) {
    TwoWay made;
    const std::size_t size = needle.size();
    std::tie(made.suffix, made.period) = CriticalFactorization(needle);
    made.shift.fill(size);
    for (std::size_t i = 0; i < size; ++i) made.shift[static_cast<unsigned char>(needle[i])] = size - 1 - i;
    // The left part is a suffix of the right part's period: the whole
    // needle has that period, and what matched of it is remembered.
    made.periodic = made.suffix + made.period <= size &&
                    needle.compare(0, made.suffix, needle, made.period, made.suffix) == 0;
    if (!made.periodic) made.period = std::max(made.suffix, size - made.suffix) + 1;
    made.needle = std::move(needle);
    return made;
}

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
    if (size == 0) return;
    forwardTwoWay_ = MakeTwoWay(needle_);
    backwardTwoWay_ = MakeTwoWay(std::string(needle_.rbegin(), needle_.rend()));
}

// One search over one contiguous text.
class ByteSearch::Scan {
public:
    Scan(const ByteSearch& search, std::string_view text, const Watch& watch, std::size_t offset,
         std::uint64_t before)
        : search_(search), text_(text), watch_(watch), offset_(offset), progress_(watch, before) {}

    std::size_t Forward(std::size_t from) {
        const std::size_t size = search_.needle_.size();
        if (size == 0 || from > text_.size() || text_.size() - from < size) return kNone;
        const std::size_t start = from;
        const auto overBudget = [&] {
            return search_.method_ == Method::kBoth && compared_ > 2 * (from - start) + kComparingSlack;
        };
        if (search_.method_ != Method::kTwoWayOnly) {
#ifdef HEXLINES_SEARCH_SSE2
            const Candidates candidates(static_cast<unsigned char>(search_.needle_[0]),
                                        static_cast<unsigned char>(search_.needle_[size - 1]),
                                        search_.fold_['A'] == 'a');
            // Blocks start before `blocksEnd`; the watch is asked between
            // stretches of them, the budget only where a place passed the
            // filter, so that the loop over the text stays as tight.
            const std::size_t blocksEnd =
                text_.size() + 1 >= size + kLanes ? text_.size() + 2 - size - kLanes : 0;
            while (from < blocksEnd) {
                if (!progress_.GoesOn(from - start)) return kStopped;
                const std::size_t stretchEnd = std::min(blocksEnd, from + kStretch);
                for (; from < stretchEnd; from += kLanes) {
                    unsigned mask = candidates.At(text_.data() + from, size - 1);
                    if (mask == 0) continue;
                    if (overBudget()) return TwoWayForward(from, start);
                    for (; mask != 0; mask &= mask - 1) {
                        const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(mask));
                        if (MatchesAt(at) && Accepts(at)) return at;
                    }
                }
            }
#endif
            while (from + size <= text_.size()) {
                if (overBudget()) return TwoWayForward(from, start);
                if (!progress_.GoesOn(from - start)) return kStopped;
                const char last = text_[from + size - 1];
                if (search_.Fold(last) == static_cast<unsigned char>(search_.needle_[size - 1]) &&
                    MatchesAt(from) && Accepts(from))
                    return from;
                from += search_.forwardSkip_[static_cast<unsigned char>(last)];
            }
            return kNone;
        }
        return TwoWayForward(from, start);
    }

    std::size_t Backward(std::size_t to) {
        const std::size_t size = search_.needle_.size();
        to = std::min(to, text_.size());
        if (size == 0 || to < size) return kNone;
        const std::size_t end = to;
        const auto overBudget = [&] {
            return search_.method_ == Method::kBoth && compared_ > 2 * (end - to) + kComparingSlack;
        };
        if (search_.method_ == Method::kTwoWayOnly) return TwoWayBackward(to, end);
#ifdef HEXLINES_SEARCH_SSE2
        const Candidates candidates(static_cast<unsigned char>(search_.needle_[0]),
                                    static_cast<unsigned char>(search_.needle_[size - 1]),
                                    search_.fold_['A'] == 'a');
        // Places [start, start + 16) end by `to`: the last sixteen first.
        while (to + 1 >= size + kLanes) {
            if (!progress_.GoesOn(end - to)) return kStopped;
            // Down to `stretchEnd`, or as far as a block fits.
            const std::size_t lowest = size + kLanes - 1;
            const std::size_t stretchEnd = to >= lowest + kStretch ? to - kStretch : lowest;
            for (; to >= stretchEnd; to -= kLanes) {
                const std::size_t start = to - size + 1 - kLanes;
                unsigned mask = candidates.At(text_.data() + start, size - 1);
                if (mask == 0) continue;
                if (overBudget()) return TwoWayBackward(to, end);
                for (; mask != 0;) {
                    const int bit = 31 - std::countl_zero(mask);
                    const std::size_t at = start + static_cast<std::size_t>(bit);
                    if (MatchesAt(at) && Accepts(at)) return at;
                    mask &= ~(1u << bit);
                }
            }
        }
        if (to < size) return kNone;
#endif
        // Every match ending after `to` has been looked at.
        for (std::size_t at = to - size;;) {
            to = at + size;
            if (overBudget()) return TwoWayBackward(to, end);
            if (!progress_.GoesOn(end - to)) return kStopped;
            const char first = text_[at];
            if (search_.Fold(first) == static_cast<unsigned char>(search_.needle_[0]) && MatchesAt(at) &&
                Accepts(at))
                return at;
            const std::size_t skip = search_.backwardSkip_[static_cast<unsigned char>(first)];
            if (at < skip) return kNone;
            at -= skip;
        }
    }

private:
    bool Accepts(std::size_t at) const {
        return !watch_.accepts || watch_.accepts(offset_ + at);
    }

    bool MatchesAt(std::size_t at) {
        const std::string& needle = search_.needle_;
        const char* const bytes = text_.data() + at;
        std::size_t i = 0;
        while (i < needle.size() && search_.Fold(bytes[i]) == static_cast<unsigned char>(needle[i])) ++i;
        compared_ += i + 1;
        return i == needle.size();
    }

    // Two-Way over a text read through `byteAt` (folded) from `j` on:
    // the first place the needle of `way` stands that `accepts` takes.
    template <class ByteAt, class Accepts, class Searched>
    std::size_t TwoWay(const ByteSearch::TwoWay& way, std::size_t length, std::size_t j, ByteAt byteAt,
                       Accepts accepts, Searched searched) {
        const std::size_t size = way.needle.size();
        const auto needle = [&](std::size_t i) { return static_cast<unsigned char>(way.needle[i]); };
        // How much of the needle's start is known to match where it now
        // stands (a periodic needle moved by its period).
        std::size_t memory = 0;
        while (j + size <= length) {
            if (!progress_.GoesOn(searched(j))) return kStopped;
            std::size_t shift = way.shift[byteAt(j + size - 1)];
            if (shift > 0) {
                if (memory != 0 && shift < way.period) shift = size - way.period;
                memory = 0;
                j += shift;
                continue;
            }
            std::size_t i = std::max(way.suffix, memory);
            while (i < size - 1 && needle(i) == byteAt(i + j)) ++i;
            if (i < size - 1) {
                j += i - way.suffix + 1;
                memory = 0;
                continue;
            }
            // The right part matches; the left one is compared backward
            // (down to what is remembered), "minus one" when it all does.
            i = way.suffix - 1;
            while (memory < i + 1 && needle(i) == byteAt(i + j)) --i;
            if (i + 1 < memory + 1 && accepts(j)) return j;
            j += way.period;
            memory = way.periodic ? size - way.period : 0;
        }
        return kNone;
    }

    // Forward from `from`, every match before it looked at already.
    std::size_t TwoWayForward(std::size_t from, std::size_t start) {
        const char* const bytes = text_.data();
        const auto& fold = search_.fold_;
        return TwoWay(
            search_.forwardTwoWay_, text_.size(), from,
            [&](std::size_t i) { return fold[static_cast<unsigned char>(bytes[i])]; },
            [&](std::size_t at) { return Accepts(at); }, [&](std::size_t j) { return j - start; });
    }

    // Backward over [0, to), every match ending after it looked at already:
    // the text read from its end, the needle reversed.
    std::size_t TwoWayBackward(std::size_t to, std::size_t end) {
        const std::size_t size = search_.needle_.size();
        const char* const last = text_.data() + to - 1;
        const auto& fold = search_.fold_;
        const std::size_t found = TwoWay(
            search_.backwardTwoWay_, to, 0,
            [&](std::size_t i) { return fold[static_cast<unsigned char>(*(last - i))]; },
            [&](std::size_t j) { return Accepts(to - j - size); },
            [&](std::size_t j) { return end - to + j; });
        return found == kNone || found == kStopped ? found : to - found - size;
    }

    const ByteSearch& search_;
    std::string_view text_;
    const Watch& watch_;
    std::size_t offset_;  // of the text in what `accepts` is told
    Progress progress_;
    std::size_t compared_ = 0;  // bytes the filter compared
};

std::size_t ByteSearch::Forward(std::string_view text, std::size_t from, const Watch& watch) const {
    return Scan(*this, text, watch, 0, 0).Forward(from);
}

std::size_t ByteSearch::Backward(std::string_view text, std::size_t to, const Watch& watch) const {
    return Scan(*this, text, watch, 0, 0).Backward(to);
}

std::size_t ByteSearch::Forward(const TextBuffer& buffer, std::size_t from, const Watch& watch,
                                std::size_t until) const {
    const std::size_t size = needle_.size();
    until = std::min(until, buffer.Size());
    if (size == 0) return kNone;
    std::size_t start = 0;  // the piece's in the text
    std::uint64_t searched = 0;
    for (std::string_view piece : buffer.Pieces()) {
        if (start >= until) break;
        piece = piece.substr(0, until - start);
        const std::size_t end = start + piece.size();
        if (from < end) {
            const std::size_t pieceFrom = std::max(from, start) - start;
            if (const std::size_t found = Scan(*this, piece, watch, start, searched).Forward(pieceFrom);
                found != kNone)
                return found == kStopped ? found : start + found;
            searched += piece.size() - pieceFrom;
            // A match across the piece's end starts within the needle's
            // length less one before it; one inside the piece came first.
            if (end < until) {
                const std::size_t acrossFrom = std::max(from, end - std::min(end, size - 1));
                const std::string across = buffer.Copy(acrossFrom, std::min(until, end + size - 1));
                const Watch acrossWatch{
                    [&](std::size_t at) { return at < end && (!watch.accepts || watch.accepts(at)); }, {}};
                if (const std::size_t found = Scan(*this, across, acrossWatch, acrossFrom, 0).Forward(0);
                    found != kNone && acrossFrom + found < end)
                    return acrossFrom + found;
            }
        }
        start = end;
    }
    return kNone;
}

std::size_t ByteSearch::Backward(const TextBuffer& buffer, std::size_t to, const Watch& watch,
                                 std::size_t since) const {
    const std::size_t size = needle_.size();
    if (size == 0) return kNone;
    const std::vector<std::string_view> pieces = buffer.Pieces();
    std::size_t end = buffer.Size();  // the piece's in the text
    std::uint64_t searched = 0;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (end <= since) break;
        // The part from `since` on.
        const std::size_t start = std::max(end - piece->size(), since);
        const std::string_view part = piece->substr(piece->size() - (end - start));
        if (start < to) {
            const std::size_t partTo = std::min(to, end) - start;
            if (const std::size_t found = Scan(*this, part, watch, start, searched).Backward(partTo);
                found != kNone)
                return found == kStopped ? found : start + found;
            searched += partTo;
            // A match across the piece's start ends within the needle's
            // length less one behind it; one inside the piece came later.
            if (start > since) {
                const std::size_t acrossFrom = std::max(since, start - std::min(start, size - 1));
                const std::string across = buffer.Copy(acrossFrom, std::min(to, start + size - 1));
                const Watch acrossWatch{[&](std::size_t at) {
                                            return at + size > start && (!watch.accepts || watch.accepts(at));
                                        },
                                        {}};
                if (const std::size_t found =
                        Scan(*this, across, acrossWatch, acrossFrom, 0).Backward(across.size());
                    found != kNone && acrossFrom + found + size > start)
                    return acrossFrom + found;
            }
        }
        end = start;
    }
    return kNone;
}

}  // namespace hexlines
