#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hexlines {

// What one vector pass over a span of a row counts, so that the widths of
// its cells are summed without visiting them one by one.
struct SpanCounts {
    static constexpr std::size_t kLongestSpan = 4096;  // bytes
    static constexpr std::size_t kMostSteps = 16;
    // Bytes of the span at or above each step.
    std::array<std::uint32_t, kMostSteps> atOrAbove;
    // Bit i set: a valid UTF-8 sequence of two to four bytes starts i bytes
    // into the span; only the words the span reaches are written.
    std::array<std::uint64_t, kLongestSpan / 64> utf8Starts;
};

// Counts [from, stop) for the stop it returns: `to`, or the first tab
// before it, or three bytes before the row's end (the look-ahead of a
// UTF-8 sequence), whichever comes first. `to - from` is at most
// kLongestSpan, `steps` at most kMostSteps.
std::size_t CountSpan(std::string_view row, std::size_t from, std::size_t to, const std::uint8_t* steps,
                      std::size_t stepCount, bool utf8, SpanCounts& counts);

}  // namespace hexlines
