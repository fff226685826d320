#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "text_buffer/text_buffer.h"

namespace hexlines {

// A needle's bytes looked for in a text area's bytes, forward or backward,
// with ASCII letters matched in either case when asked (a byte above 0x7F
// only as itself).
//
// Most texts are searched by a filter: on x86-64 sixteen places at a time
// by the needle's first and last bytes (SSE2), elsewhere Boyer-Moore-
// Horspool skips; each place it lets through is compared whole. Texts made
// to defeat it (a needle of one repeated byte but one in a text of that
// byte) would cost the needle's length at every place, so the comparing is
// counted, and once it outgrows the bytes filtered the rest is searched by
// Crochemore and Perrin's Two-Way algorithm (glibc's memmem): at most about
// two looks at each byte of the text and the needle, whatever they hold, in
// constant memory. The text is read where it lies, around the buffer's gap,
// never copied (but for the needle's length either side of the gap).
class ByteSearch {
public:
    static constexpr std::size_t kNone = std::string_view::npos;
    // The search was stopped by its watch.
    static constexpr std::size_t kStopped = kNone - 1;

    // What a long search asks of whoever waits for it. Both may be empty.
    struct Watch {
        // Whether a match at this place counts: the search goes on past
        // one that does not, without searching again what it has seen.
        std::function<bool(std::size_t at)> accepts;
        // Told every kWatchBytes or so how many bytes have been searched
        // by this call in all; false stops the search (kStopped).
        std::function<bool(std::uint64_t searched)> goesOn;
    };
    static constexpr std::size_t kWatchBytes = std::size_t{1} << 20;

    ByteSearch(std::string_view needle, bool matchCase);
    std::size_t NeedleSize() const { return needle_.size(); }

    // The first match that starts at or after `from`, or kNone.
    std::size_t Forward(std::string_view text, std::size_t from, const Watch& watch = {}) const;
    // The last match that ends at or before `to`, or kNone.
    std::size_t Backward(std::string_view text, std::size_t to, const Watch& watch = {}) const;

    // The same over a text area's bytes (its pieces and a match across
    // two), a forward match ending by `until`, a backward one starting at
    // or after `since`.
    std::size_t Forward(const TextBuffer& buffer, std::size_t from, const Watch& watch = {},
                        std::size_t until = kNone) const;
    std::size_t Backward(const TextBuffer& buffer, std::size_t to, const Watch& watch = {},
                         std::size_t since = 0) const;

    // The two searches' parts on their own, for tests and benchmarks: the
    // filter alone (its comparing unbounded) and Two-Way alone.
    enum class Method { kBoth, kFilterOnly, kTwoWayOnly };
    void UseOnly(Method method) { method_ = method; }

private:
    // The needle as Two-Way needs it, read in one direction.
    struct TwoWay {
        std::string needle;  // folded; reversed for backward searches
        std::size_t suffix = 0;
        std::size_t period = 0;
        bool periodic = false;
        std::array<std::size_t, 256> shift{};
    };
    class Scan;

    unsigned char Fold(char byte) const { return fold_[static_cast<unsigned char>(byte)]; }
    static TwoWay MakeTwoWay(std::string needle);

    std::string needle_;  // folded
    std::array<unsigned char, 256> fold_{};
    // How far the needle may move when the byte under its last (first)
    // place is this one.
    std::array<std::size_t, 256> forwardSkip_{};
    std::array<std::size_t, 256> backwardSkip_{};
    TwoWay forwardTwoWay_, backwardTwoWay_;
    Method method_ = Method::kBoth;
};

}  // namespace hexlines
