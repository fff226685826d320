// Counted a vector at a time (Highway, dispatched at run time): one row of
// a gigabyte of random bytes has a mark or a character every byte or two,
// where a cell at a time costs seconds.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "span_counts.cpp"
#include "span_counts.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace hexlines {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most 64 lanes, so that a vector's mask bits fit one word.
using ByteTag = hn::CappedTag<uint8_t, 64>;
constexpr size_t kLookAhead = 3;  // the bytes a UTF-8 sequence's lead needs behind it

// Calls visit(vector start, offset from `from`, lanes to count) for the
// whole vectors of [from, stop), then for what is left through a copy, so
// that no load reaches past `readable` (at least stop + kLookAhead).
template <typename Visit>
void ForEachVector(const uint8_t* bytes, size_t from, size_t stop, size_t readable, Visit visit) {
    const ByteTag d;
    const size_t lanes = hn::Lanes(d);
    size_t at = from;
    for (; at + lanes + kLookAhead <= readable && at + lanes <= stop; at += lanes)
        visit(bytes + at, at - from, lanes);
    if (at >= stop) return;
    uint8_t rest[64 + kLookAhead] = {};
    std::memcpy(rest, bytes + at, std::min(lanes + kLookAhead, readable - at));
    visit(rest, at - from, stop - at);
}

uint32_t CountAtOrAbove(const uint8_t* bytes, size_t from, size_t stop, size_t readable, uint8_t step) {
    const ByteTag d;
    const hn::Repartition<uint64_t, ByteTag> d64;
    const auto threshold = hn::Set(d, step);
    // A counter a lane, emptied before it can wrap.
    auto counters = hn::Zero(d);
    size_t inCounters = 0;
    uint64_t total = 0;
    ForEachVector(bytes, from, stop, readable, [&](const uint8_t* at, size_t, size_t count) {
        const auto v = hn::LoadU(d, at);
        const auto counted = hn::And(hn::Eq(hn::Max(v, threshold), v), hn::FirstN(d, count));
        counters = hn::Sub(counters, hn::VecFromMask(d, counted));
        if (++inCounters == 255) {
            total += hn::GetLane(hn::SumOfLanes(d64, hn::SumsOf8(counters)));
            counters = hn::Zero(d);
            inCounters = 0;
        }
    });
    total += hn::GetLane(hn::SumOfLanes(d64, hn::SumsOf8(counters)));
    return static_cast<uint32_t>(total);
}

// The rules of a valid sequence, as the encoding library reads one: no
// overlong forms, no surrogates, nothing above U+10FFFF.
void MarkUtf8Starts(const uint8_t* bytes, size_t from, size_t stop, size_t readable, uint64_t* starts) {
    const ByteTag d;
    std::fill(starts, starts + (stop - from + 63) / 64, uint64_t{0});
    const auto in = [&](auto v, uint8_t low, uint8_t high) {
        return hn::Eq(hn::SaturatedSub(hn::Sub(v, hn::Set(d, low)), hn::Set(d, uint8_t(high - low))),
                      hn::Zero(d));
    };
    const auto is = [&](auto v, uint8_t value) { return hn::Eq(v, hn::Set(d, value)); };
    ForEachVector(bytes, from, stop, readable, [&](const uint8_t* at, size_t offset, size_t count) {
        const auto lead = hn::LoadU(d, at);
        const auto second = hn::LoadU(d, at + 1);
        const auto third = hn::LoadU(d, at + 2);
        const auto fourth = hn::LoadU(d, at + 3);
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
        const auto valid = hn::And(hn::FirstN(d, count),
                                   hn::Or(hn::And(in(lead, 0xC2, 0xDF), follows2),
                                          hn::Or(hn::And(in(lead, 0xE0, 0xEF), longer),
                                                 hn::And(in(lead, 0xF0, 0xF4), hn::And(longer, follows4)))));
        if (hn::AllFalse(d, valid)) return;
        uint8_t maskBytes[8] = {};
        hn::StoreMaskBits(d, valid, maskBytes);
        uint64_t bits = 0;
        for (size_t i = 0; i < 8; ++i) bits |= uint64_t{maskBytes[i]} << (8 * i);
        // `offset` is a multiple of the lanes, which divide 64.
        starts[offset / 64] |= bits << (offset % 64);
    });
}

size_t CountSpanImpl(const uint8_t* bytes, size_t from, size_t to, size_t readable, const uint8_t* steps,
                     size_t stepCount, bool utf8, uint32_t* atOrAbove, uint64_t* utf8Starts) {
    if (readable < kLookAhead) return from;
    size_t stop = std::min(to, readable - kLookAhead);
    if (stop <= from) return from;
    if (const void* tab = std::memchr(bytes + from, '\t', stop - from))
        stop = static_cast<size_t>(static_cast<const uint8_t*>(tab) - bytes);
    if (stop == from) return from;
    // A pass per step over a span that stays in the first-level cache.
    for (size_t i = 0; i < stepCount; ++i)
        atOrAbove[i] = CountAtOrAbove(bytes, from, stop, readable, steps[i]);
    if (utf8) MarkUtf8Starts(bytes, from, stop, readable, utf8Starts);
    return stop;
}

}  // namespace HWY_NAMESPACE
}  // namespace hexlines
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace hexlines {

HWY_EXPORT(CountSpanImpl);

std::size_t CountSpan(std::string_view row, std::size_t from, std::size_t to, const std::uint8_t* steps,
                      std::size_t stepCount, bool utf8, SpanCounts& counts) {
    return HWY_DYNAMIC_DISPATCH(CountSpanImpl)(reinterpret_cast<const uint8_t*>(row.data()), from, to,
                                               row.size(), steps, stepCount, utf8, counts.atOrAbove.data(),
                                               counts.utf8Starts.data());
}

}  // namespace hexlines
#endif  // HWY_ONCE
