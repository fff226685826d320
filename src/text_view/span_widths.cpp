// Summed a vector at a time (Highway, dispatched at run time): one row of
// a gigabyte of random bytes has a mark or a character every byte or two,
// where a cell at a time costs seconds.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "span_widths.cpp"
#include "span_widths.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace hexlines {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most 64 lanes, so that a block's mask bits fit one word.
using ByteTag = hn::CappedTag<uint8_t, 64>;
constexpr size_t kBlock = 64;
constexpr size_t kLookAhead = 3;  // the bytes a UTF-8 sequence's lead needs behind it

// The bits of a block's mask below bit `n` (0 to 64).
HWY_INLINE uint64_t BitsBelow(size_t n) {
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

template <class Mask>
HWY_INLINE uint64_t MaskBits(ByteTag d, Mask mask) {
    uint8_t bytes[8] = {};
    hn::StoreMaskBits(d, mask, bytes);
    uint64_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    return bits;
}

// The rules of a valid sequence, as the encoding library reads one: no
// overlong forms, no surrogates, nothing above U+10FFFF.
template <class V>
HWY_INLINE auto ValidUtf8Starts(ByteTag d, const uint8_t* at) {
    const auto in = [&](V v, uint8_t low, uint8_t high) {
        return hn::Eq(hn::SaturatedSub(hn::Sub(v, hn::Set(d, low)), hn::Set(d, uint8_t(high - low))),
                      hn::Zero(d));
    };
    const auto is = [&](V v, uint8_t value) { return hn::Eq(v, hn::Set(d, value)); };
    const V lead = hn::LoadU(d, at);
    const V second = hn::LoadU(d, at + 1);
    const V third = hn::LoadU(d, at + 2);
    const V fourth = hn::LoadU(d, at + 3);
    const auto follows2 = in(second, 0x80, 0xBF);
    const auto follows3 = in(third, 0x80, 0xBF);
    const auto follows4 = in(fourth, 0x80, 0xBF);
    // Second bytes the lead narrows: E0 and F0 overlong below, ED
    // surrogates and F4 beyond U+10FFFF above.
    const auto narrowed = hn::Or(hn::Or(hn::And(is(lead, 0xE0), in(second, 0x80, 0x9F)),
                                        hn::And(is(lead, 0xED), in(second, 0xA0, 0xBF))),
                                 hn::Or(hn::And(is(lead, 0xF0), in(second, 0x80, 0x8F)),
                                        hn::And(is(lead, 0xF4), in(second, 0x90, 0xBF))));
    const auto longer = hn::AndNot(narrowed, hn::And(follows2, follows3));
    return hn::Or(hn::And(in(lead, 0xC2, 0xDF), follows2),
                  hn::Or(hn::And(in(lead, 0xE0, 0xEF), longer),
                         hn::And(in(lead, 0xF0, 0xF4), hn::And(longer, follows4))));
}

struct BlockMasks {
    uint64_t atOrAbove[SpanWidths::kMostSteps];
    uint64_t tabs;
    uint64_t utf8Starts;
};

// The masks of the `count` bytes of the block at `at` (count + kLookAhead
// readable).
HWY_INLINE void FindBlockMasks(const uint8_t* at, size_t count, const SpanWidths& widths, BlockMasks& masks) {
    const ByteTag d;
    using V = hn::Vec<ByteTag>;
    const size_t lanes = hn::Lanes(d);
    std::fill(masks.atOrAbove, masks.atOrAbove + widths.stepCount, 0);
    masks.tabs = 0;
    masks.utf8Starts = 0;
    for (size_t sub = 0; sub < count; sub += lanes) {
        const V v = hn::LoadU(d, at + sub);
        const auto live = hn::FirstN(d, count - sub);
        for (size_t i = 0; i < widths.stepCount; ++i) {
            const V step = hn::Set(d, widths.steps[i]);
            masks.atOrAbove[i] |= MaskBits(d, hn::And(hn::Eq(hn::Max(v, step), v), live)) << sub;
        }
        masks.tabs |= MaskBits(d, hn::And(hn::Eq(v, hn::Set(d, uint8_t{'\t'})), live)) << sub;
        if (widths.utf8)
            masks.utf8Starts |= MaskBits(d, hn::And(ValidUtf8Starts<V>(d, at + sub), live)) << sub;
    }
}

// What the valid sequence of `length` bytes at `at` adds to the sum of its
// bytes as counted: its character's width less theirs.
HWY_INLINE int64_t Utf8Correction(const uint8_t* at, size_t length, const SpanWidths& widths) {
    const uint32_t b0 = at[0], b1 = at[1], b2 = at[2], b3 = at[3];
    int64_t counted = widths.counted[b0] + widths.counted[b1];
    char32_t codePoint = (b0 & 0x1Fu) << 6 | (b1 & 0x3Fu);
    if (length >= 3) {
        counted += widths.counted[b2];
        codePoint = (b0 & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
    }
    if (length == 4) {
        counted += widths.counted[b3];
        codePoint = (b0 & 0x07u) << 18 | (b1 & 0x3Fu) << 12 | (b2 & 0x3Fu) << 6 | (b3 & 0x3Fu);
    }
    int64_t width = codePoint <= 0xFFFF ? widths.bmpWidths[codePoint] : -1;
    if (width < 0) width = widths.characterWidth(widths.context, codePoint);
    return width - counted;
}

SpanEnd SumSpanWidthsImpl(const uint8_t* bytes, size_t from, size_t end, size_t readable, int64_t x,
                          const SpanWidths& widths) {
    if (readable < kLookAhead) return {from, x};
    const size_t stop = std::min(end, readable - kLookAhead);
    BlockMasks masks;
    uint8_t rest[kBlock + kLookAhead];
    for (size_t byte = from; byte < stop;) {
        const size_t count = std::min(kBlock, stop - byte);
        const uint8_t* block = bytes + byte;
        if (count < kBlock) {
            // The last block through a copy, so that no load reaches past
            // the row's end.
            std::memset(rest, 0, sizeof rest);
            std::memcpy(rest, block, std::min(sizeof rest, readable - byte));
            block = rest;
        }
        FindBlockMasks(block, count, widths, masks);
        // The block's bytes as counted, each character of more bytes
        // corrected from the marks of its bytes to its own width; a tab
        // ends a piece of the block and is placed where it lies.
        uint64_t tabs = masks.tabs;
        size_t pieceFrom = 0;
        for (;;) {
            const size_t pieceTo = tabs != 0 ? static_cast<size_t>(__builtin_ctzll(tabs)) : count;
            const uint64_t piece = BitsBelow(pieceTo) & ~BitsBelow(pieceFrom);
            int64_t sum = widths.base * static_cast<int64_t>(hwy::PopCount(piece));
            for (size_t i = 0; i < widths.stepCount; ++i)
                sum += widths.deltas[i] * static_cast<int64_t>(hwy::PopCount(masks.atOrAbove[i] & piece));
            for (uint64_t starts = masks.utf8Starts & piece; starts != 0; starts &= starts - 1) {
                const size_t at = byte + static_cast<size_t>(__builtin_ctzll(starts));
                const size_t length = size_t{2} + (bytes[at] >= 0xE0) + (bytes[at] >= 0xF0);
                if (at + length > stop) {
                    // The last, ending beyond: the sum ends before it (no
                    // tab lies inside a character).
                    for (size_t i = at; i < byte + pieceTo; ++i) sum -= widths.counted[bytes[i]];
                    return {at, x + sum};
                }
                sum += Utf8Correction(bytes + at, length, widths);
            }
            x += sum;
            if (tabs == 0) break;
            x = NextTabStop(x, widths.tabSpacing);
            pieceFrom = pieceTo + 1;
            tabs &= tabs - 1;
        }
        byte += count;
    }
    return {std::max(from, stop), x};
}

}  // namespace HWY_NAMESPACE
}  // namespace hexlines
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace hexlines {

HWY_EXPORT(SumSpanWidthsImpl);

SpanEnd SumSpanWidths(std::string_view row, std::size_t from, std::size_t end, std::int64_t x,
                      const SpanWidths& widths) {
    return HWY_DYNAMIC_DISPATCH(SumSpanWidthsImpl)(reinterpret_cast<const uint8_t*>(row.data()), from, end,
                                                   row.size(), x, widths);
}

}  // namespace hexlines
#endif  // HWY_ONCE
