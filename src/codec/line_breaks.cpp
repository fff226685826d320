// Line breaks are found a vector at a time (Highway, dispatched at run
// time): a text of short lines has a break every few dozen bytes, where a
// call per break costs more than looking at the bytes.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "line_breaks.cpp"
#include "codec/line_breaks.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace hexlines {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most 64 lanes, so that a vector's mask bits fit one word.
using ByteTag = hn::CappedTag<uint8_t, 64>;

void AddRowStartsOfPairsImpl(const char* data, size_t from, size_t to, std::vector<size_t>& starts) {
    const ByteTag d;
    const size_t lanes = hn::Lanes(d);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    size_t at = from;
    // The CRs at [at, at + lanes) with the bytes behind them, all before `to`.
    for (; at + lanes <= to; at += lanes) {
        const auto pairs = hn::And(hn::Eq(hn::LoadU(d, bytes + at), hn::Set(d, uint8_t{'\r'})),
                                   hn::Eq(hn::LoadU(d, bytes + at + 1), hn::Set(d, uint8_t{'\n'})));
        if (hn::AllFalse(d, pairs)) continue;
        uint8_t maskBytes[8] = {};
        hn::StoreMaskBits(d, pairs, maskBytes);
        uint64_t bits = 0;
        for (size_t i = 0; i < 8; ++i) bits |= uint64_t{maskBytes[i]} << (8 * i);
        for (; bits != 0; bits &= bits - 1)
            starts.push_back(at + static_cast<size_t>(__builtin_ctzll(bits)) + 2);
    }
    for (; at < to; ++at) {
        if (data[at] == '\r' && data[at + 1] == '\n') starts.push_back(at + 2);
    }
}

size_t CountLineFeedsImpl(const char* data, size_t size) {
    const ByteTag d;
    const size_t lanes = hn::Lanes(d);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    size_t count = 0;
    size_t at = 0;
    for (; at + lanes <= size; at += lanes)
        count += hn::CountTrue(d, hn::Eq(hn::LoadU(d, bytes + at), hn::Set(d, uint8_t{'\n'})));
    for (; at < size; ++at) count += data[at] == '\n';
    return count;
}

}  // namespace HWY_NAMESPACE
}  // namespace hexlines
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <algorithm>

namespace hexlines {

HWY_EXPORT(AddRowStartsOfPairsImpl);
HWY_EXPORT(CountLineFeedsImpl);

void AddRowStartsOfPairs(std::string_view bytes, std::size_t from, std::size_t to,
                         std::vector<std::size_t>& starts) {
    // A CR needs the byte behind it.
    to = std::min(to, bytes.empty() ? 0 : bytes.size() - 1);
    if (from >= to) return;
    HWY_DYNAMIC_DISPATCH(AddRowStartsOfPairsImpl)(bytes.data(), from, to, starts);
}

std::size_t CountLineFeeds(std::string_view bytes) {
    return HWY_DYNAMIC_DISPATCH(CountLineFeedsImpl)(bytes.data(), bytes.size());
}

}  // namespace hexlines
#endif  // HWY_ONCE
