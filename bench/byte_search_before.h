#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "text_buffer/text_buffer.h"

// Find's search as it was before Two-Way bounded it, kept for the
// benchmark to measure beside the present one.
namespace hexlines::before {

// A needle's bytes looked for in a text area's bytes, forward or backward,
// with ASCII letters matched in either case when asked (a byte above 0x7F
// only as itself). On x86-64 sixteen places are filtered at a time by the
// needle's first and last bytes (SSE2), elsewhere and at the ends
// Boyer-Moore-Horspool skips over a table of the 256 bytes; either way a
// search that finds nothing reads the text once. The text is read where it
// lies, around the buffer's gap, never copied.
class ByteSearch {
public:
    static constexpr std::size_t kNone = std::string_view::npos;

    ByteSearch(std::string_view needle, bool matchCase);
    std::size_t NeedleSize() const { return needle_.size(); }

    // The first match that starts at or after `from`, or kNone.
    std::size_t Forward(std::string_view text, std::size_t from) const;
    // The last match that ends at or before `to`, or kNone.
    std::size_t Backward(std::string_view text, std::size_t to) const;

    // The same over a text area's bytes (the two pieces around its gap and
    // a match across it).
    std::size_t Forward(const TextBuffer& buffer, std::size_t from) const;
    std::size_t Backward(const TextBuffer& buffer, std::size_t to) const;

private:
    unsigned char Fold(char byte) const { return fold_[static_cast<unsigned char>(byte)]; }
    bool MatchesAt(const char* at) const;

    std::string needle_;  // folded
    std::array<unsigned char, 256> fold_{};
    // How far the needle may move when the byte under its last (first)
    // place is this one.
    std::array<std::size_t, 256> forwardSkip_{};
    std::array<std::size_t, 256> backwardSkip_{};
};

}  // namespace hexlines::before
