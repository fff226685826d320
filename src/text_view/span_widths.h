#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hexlines {

// What the widths of a row's cells are, for summing them a vector at a
// time: each byte as counted alone (a lead byte as its mark) is `base`
// plus the delta of each step at or below it; a tab goes to the next stop.
struct SpanWidths {
    static constexpr std::size_t kMostSteps = 16;
    const std::int64_t* counted = nullptr;  // of each of the 256 bytes
    std::int64_t base = 0;
    const std::uint8_t* steps = nullptr;
    const std::int64_t* deltas = nullptr;
    std::size_t stepCount = 0;
    std::int64_t tabSpacing = 0;  // between tab stops
    // UTF-8: a valid sequence of two to four bytes counts as its
    // character, not as the marks of its bytes.
    bool utf8 = false;
    // The widths of the Basic Multilingual Plane's characters, -1 where
    // not known yet; the function gives the others and fills them in.
    const std::int32_t* bmpWidths = nullptr;
    std::int64_t (*characterWidth)(const void* context, char32_t codePoint) = nullptr;
    const void* context = nullptr;
};

inline std::int64_t NextTabStop(std::int64_t x, std::int64_t spacing) {
    return (x / spacing + 1) * spacing;
}

struct SpanEnd {
    std::size_t byte;
    std::int64_t x;
};

// The cells of `row` from `from` (a cell boundary) placed at `x`, summed
// up to `end`, or up to a character that crosses it, or up to three bytes
// before the row's end (the look-ahead of a UTF-8 sequence), whichever is
// first: the boundary where that stopped and its x.
SpanEnd SumSpanWidths(std::string_view row, std::size_t from, std::size_t end, std::int64_t x,
                      const SpanWidths& widths);

}  // namespace hexlines
