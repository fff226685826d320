// SIMD kernels built once per instruction set by Highway and dispatched at
// run time; the scalar forms below serve the tails and the checks.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "hex_kernels.cpp"
#include "codec/hex_kernels.h"

#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace hexlines::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using ByteTag = hn::ScalableTag<uint8_t>;
using ByteVec = hn::Vec<ByteTag>;
using ByteMask = hn::Mask<ByteTag>;

alignas(16) constexpr uint8_t kUpperDigits[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
alignas(16) constexpr uint8_t kLowerDigits[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

// x <= limit, for unsigned bytes.
template <class D>
HWY_INLINE hn::Mask<D> AtMost(D d, hn::Vec<D> x, uint8_t limit) {
    return hn::Eq(hn::Min(x, hn::Set(d, limit)), x);
}

// The value of each hex digit (either case) and which lanes hold one.
template <class D>
HWY_INLINE hn::Vec<D> DigitValues(D d, hn::Vec<D> c, hn::Mask<D>& valid) {
    const auto digit = hn::Sub(c, hn::Set(d, uint8_t{'0'}));
    const auto letter = hn::Sub(hn::Or(c, hn::Set(d, uint8_t{0x20})), hn::Set(d, uint8_t{'a'}));
    const auto isDigit = AtMost(d, digit, 9);
    valid = hn::Or(isDigit, AtMost(d, letter, 5));
    return hn::IfThenElse(isDigit, digit, hn::Add(letter, hn::Set(d, uint8_t{10})));
}

#if HWY_TARGET != HWY_SCALAR
// For each byte of mask bits, the lanes of 8 whose bit is set, first to last.
struct CompressTable {
    uint8_t lanes[256][8];
};
constexpr CompressTable MakeCompressTable() {
    CompressTable table{};
    for (unsigned bits = 0; bits < 256; ++bits) {
        unsigned next = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((bits >> lane & 1) != 0) table.lanes[bits][next++] = static_cast<uint8_t>(lane);
        }
    }
    return table;
}
alignas(64) constexpr CompressTable kCompressTable = MakeCompressTable();

// Stores the lanes of `v` whose bit is set in `bits` (a bit a lane, the
// first lane in the first byte's lowest bit) one after another from `dest`;
// returns how many. May write up to Lanes(d) bytes from `dest`. Where the
// processor has no byte compress, eight lanes at a time through a table:
// Highway's own form for bytes copies its 2 KiB table at every call there.
template <class D>
HWY_INLINE size_t CompressBytesStore(D d, hn::Vec<D> v, const uint8_t* bits, uint8_t* dest) {
#if HWY_TARGET == HWY_AVX3_DL
    const auto mask = hn::LoadMaskBits(d, bits);
    hn::StoreU(hn::Compress(v, mask), d, dest);  // a compress into memory is slow on some processors
    return hn::CountTrue(d, mask);
#else
    HWY_ALIGN uint8_t lanes[hn::MaxLanes(d)];
    hn::Store(v, d, lanes);
    const hn::Simd<uint8_t, 8, 0> eight;
    uint8_t* at = dest;
    for (size_t i = 0; i < hn::Lanes(d); i += 8) {
        const unsigned chosen = bits[i / 8];
        hn::StoreU(
            hn::TableLookupBytes(hn::LoadU(eight, lanes + i), hn::Load(eight, kCompressTable.lanes[chosen])),
            eight, at);
        at += std::popcount(chosen);
    }
    return static_cast<size_t>(at - dest);
#endif
}

template <class D>
HWY_INLINE size_t CompressBytesStore(D d, hn::Vec<D> v, hn::Mask<D> mask, uint8_t* dest) {
    uint8_t bits[HWY_MAX(size_t{8}, hn::MaxLanes(d) / 8)];
    hn::StoreMaskBits(d, mask, bits);
    return CompressBytesStore(d, v, bits, dest);
}
#endif

void EncodeHexImpl(const char* bytes, size_t size, char* out) {
#if HWY_TARGET == HWY_SCALAR
    // One-lane vectors cannot look up a 16-entry table.
    EncodeHexScalar(bytes, size, out);
#else
    const ByteTag d;
    const size_t lanes = hn::Lanes(d);
    const ByteVec table = hn::LoadDup128(d, kUpperDigits);
    const ByteVec lowNibble = hn::Set(d, uint8_t{0x0F});
    const auto* in = reinterpret_cast<const uint8_t*>(bytes);
    auto* dest = reinterpret_cast<uint8_t*>(out);
    size_t i = 0;
    for (; i + lanes <= size; i += lanes) {
        const ByteVec v = hn::LoadU(d, in + i);
        const ByteVec high = hn::TableLookupBytes(table, hn::ShiftRight<4>(v));
        const ByteVec low = hn::TableLookupBytes(table, hn::And(v, lowNibble));
        hn::StoreInterleaved2(high, low, d, dest + 2 * i);
    }
    EncodeHexScalar(bytes + i, size - i, out + 2 * i);
#endif
}

// The formats' shapes, by prefix and separator length: 4 * prefix + separator
// (0 plain, 1 spaced or colons, 4 URL, 8 escaped, 10 C bytes), or -1 for a
// shape the SIMD forms leave to the scalar ones.
HWY_INLINE int ShapeOf(std::string_view prefix, std::string_view separator) {
    if (prefix.size() > 2 || separator.size() > 2) return -1;
    const int shape = static_cast<int>(4 * prefix.size() + separator.size());
    return shape == 0 || shape == 1 || shape == 4 || shape == 8 || shape == 10 ? shape : -1;
}

#if HWY_TARGET != HWY_SCALAR
// A unit's prefix and separator characters (up to two each), each in every
// lane, and as 16-bit lanes of their two bytes in order, for the C bytes
// shape: prefix, digits, separator a lane each.
struct UnitFrame {
    using Bytes = hn::Full128<uint8_t>;
    using Pairs = hn::Repartition<uint16_t, Bytes>;

    UnitFrame(std::string_view prefix, std::string_view separator)
        : p0(Character(prefix, 0)),
          p1(Character(prefix, 1)),
          s0(Character(separator, 0)),
          s1(Character(separator, 1)),
          prefixPairs(hn::BitCast(Pairs(), hn::InterleaveLower(Bytes(), p0, p1))),
          separatorPairs(hn::BitCast(Pairs(), hn::InterleaveLower(Bytes(), s0, s1))) {}

    static hn::Vec128<uint8_t> Character(std::string_view chars, size_t at) {
        return hn::Set(Bytes(), static_cast<uint8_t>(at < chars.size() ? chars[at] : 0));
    }

    hn::Vec128<uint8_t> p0, p1, s0, s1;
    hn::Vec128<uint16_t> prefixPairs, separatorPairs;
};
#endif

void EncodeHexUnitsImpl(const char* bytes, size_t size, std::string_view prefix, std::string_view separator,
                        bool lowerCase, char* out) {
    const int shape = ShapeOf(prefix, separator);
#if HWY_TARGET == HWY_SCALAR
    (void)shape;
    EncodeHexUnitsScalar(bytes, size, prefix, separator, lowerCase, out);
#else
    if (shape < 0) return EncodeHexUnitsScalar(bytes, size, prefix, separator, lowerCase, out);
    const hn::Full128<uint8_t> d;
    const UnitFrame::Pairs pairs;
    constexpr size_t kStep = 16;
    const auto table = hn::Load(d, lowerCase ? kLowerDigits : kUpperDigits);
    const UnitFrame frame(prefix, separator);
    const auto &p0 = frame.p0, &p1 = frame.p1, &s0 = frame.s0;
    const auto &prefixPairs = frame.prefixPairs, &separatorPairs = frame.separatorPairs;
    const auto* in = reinterpret_cast<const uint8_t*>(bytes);
    auto* dest = reinterpret_cast<uint8_t*>(out);
    const size_t unit = 2 + prefix.size() + separator.size();
    size_t i = 0;
    for (; i + kStep <= size; i += kStep, dest += kStep * unit) {
        const auto v = hn::LoadU(d, in + i);
        const auto high = hn::TableLookupBytes(table, hn::ShiftRight<4>(v));
        const auto low = hn::TableLookupBytes(table, hn::And(v, hn::Set(d, uint8_t{0x0F})));
        switch (shape) {
            case 0:  // 414243
                hn::StoreInterleaved2(high, low, d, dest);
                break;
            case 1:  // 41 42 43
                hn::StoreInterleaved3(high, low, s0, d, dest);
                break;
            case 4:  // %41%42%43
                hn::StoreInterleaved3(p0, high, low, d, dest);
                break;
            case 8:  // \x41\x42\x43
                hn::StoreInterleaved4(p0, p1, high, low, d, dest);
                break;
            default: {  // 0x41, 0x42, 0x43
                auto* lanes = reinterpret_cast<uint16_t*>(dest);
                hn::StoreInterleaved3(prefixPairs, hn::BitCast(pairs, hn::InterleaveLower(d, high, low)),
                                      separatorPairs, pairs, lanes);
                hn::StoreInterleaved3(prefixPairs, hn::BitCast(pairs, hn::InterleaveUpper(d, high, low)),
                                      separatorPairs, pairs, lanes + 3 * hn::Lanes(pairs));
                break;
            }
        }
    }
    EncodeHexUnitsScalar(bytes + i, size - i, prefix, separator, lowerCase, reinterpret_cast<char*>(dest));
#endif
}

size_t DecodeHexUnitsImpl(const char* text, size_t size, std::string_view prefix, std::string_view separator,
                          char* out) {
    const int shape = ShapeOf(prefix, separator);
#if HWY_TARGET == HWY_SCALAR
    (void)shape;
    return DecodeHexUnitsScalar(text, size, prefix, separator, out);
#else
    const size_t unit = 2 + prefix.size() + separator.size();
    if (shape < 0 || size == 0 || (size + separator.size()) % unit != 0)
        return DecodeHexUnitsScalar(text, size, prefix, separator, out);
    const size_t count = (size + separator.size()) / unit;
    const hn::Full128<uint8_t> d;
    const UnitFrame::Pairs pairs;
    constexpr size_t kStep = 16;
    const UnitFrame unitFrame(prefix, separator);
    const auto &p0 = unitFrame.p0, &p1 = unitFrame.p1, &s0 = unitFrame.s0;
    const auto &prefixPairs = unitFrame.prefixPairs, &separatorPairs = unitFrame.separatorPairs;
    // Sixteen whole units (separators included) from `in` to `at`; false
    // when a character is out of place.
    const auto step = [&](const uint8_t* in, uint8_t* at) {
        hn::Vec128<uint8_t> highChars, lowChars;
        auto frame = hn::Eq(p0, p0);  // prefixes and separators as they should be: so far, all
        switch (shape) {
            case 0:
                hn::LoadInterleaved2(d, in, highChars, lowChars);
                break;
            case 1: {
                hn::Vec128<uint8_t> separators;
                hn::LoadInterleaved3(d, in, highChars, lowChars, separators);
                frame = hn::Eq(separators, s0);
                break;
            }
            case 4: {
                hn::Vec128<uint8_t> prefixes;
                hn::LoadInterleaved3(d, in, prefixes, highChars, lowChars);
                frame = hn::Eq(prefixes, p0);
                break;
            }
            case 8: {
                hn::Vec128<uint8_t> first, second;
                hn::LoadInterleaved4(d, in, first, second, highChars, lowChars);
                frame = hn::And(hn::Eq(first, p0), hn::Eq(second, p1));
                break;
            }
            default: {  // two 16-bit lanes of prefix and separator around the digits
                const auto* lanes = reinterpret_cast<const uint16_t*>(in);
                hn::Vec128<uint16_t> prefixes[2], digits[2], separators[2];
                hn::LoadInterleaved3(pairs, lanes, prefixes[0], digits[0], separators[0]);
                hn::LoadInterleaved3(pairs, lanes + 3 * hn::Lanes(pairs), prefixes[1], digits[1],
                                     separators[1]);
                const auto framed = hn::And(
                    hn::And(hn::Eq(prefixes[0], prefixPairs), hn::Eq(prefixes[1], prefixPairs)),
                    hn::And(hn::Eq(separators[0], separatorPairs), hn::Eq(separators[1], separatorPairs)));
                if (!hn::AllTrue(pairs, framed)) return false;
                const auto first = hn::BitCast(d, digits[0]), second = hn::BitCast(d, digits[1]);
                highChars = hn::ConcatEven(d, second, first);
                lowChars = hn::ConcatOdd(d, second, first);
                break;
            }
        }
        hn::Mask128<uint8_t> highValid, lowValid;
        const auto high = DigitValues(d, highChars, highValid);
        const auto low = DigitValues(d, lowChars, lowValid);
        if (!hn::AllTrue(d, hn::And(frame, hn::And(highValid, lowValid)))) return false;
        hn::StoreU(hn::Or(hn::ShiftLeft<4>(high), low), d, at);
        return true;
    };
    if (count < kStep) return DecodeHexUnitsScalar(text, size, prefix, separator, out);
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    auto* dest = reinterpret_cast<uint8_t*>(out);
    for (size_t i = 0; i + kStep < count; i += kStep) {
        if (!step(in + i * unit, dest + i)) return 0;
    }
    // The last sixteen units (some read again), from a copy that gives the
    // last unit its separator.
    const size_t last = count - kStep;
    uint8_t tail[kStep * 6];
    std::copy(in + last * unit, in + size, tail);
    std::copy(separator.begin(), separator.end(), tail + (size - last * unit));
    return step(tail, dest + last) ? count : 0;
#endif
}

#if HWY_TARGET != HWY_SCALAR
// Sixteen bytes that may hold line breaks, read with the byte after them
// (to see a CR LF across two steps); returns where the output ends. Short
// lines put several breaks in a step, so a step is 16 bytes on any target.
HWY_INLINE uint8_t* EncodeLinesStep(const uint8_t* in, uint8_t* dest) {
    const hn::Full128<uint8_t> d;
    const auto table = hn::Load(d, kUpperDigits);
    const auto lineFeed = hn::Set(d, uint8_t{'\n'});
    const auto v = hn::LoadU(d, in);
    const auto high = hn::TableLookupBytes(table, hn::ShiftRight<4>(v));
    const auto low = hn::TableLookupBytes(table, hn::And(v, hn::Set(d, uint8_t{0x0F})));
    const auto isLineFeed = hn::Eq(v, lineFeed);
    const auto isCarriageReturn = hn::Eq(v, hn::Set(d, uint8_t{'\r'}));
    if (hn::AllFalse(d, hn::Or(isLineFeed, isCarriageReturn))) {
        hn::StoreInterleaved2(high, low, d, dest);
        return dest + 2 * hn::Lanes(d);
    }
    // A break's bytes (a LF, a CR before a LF) stay themselves, one byte
    // each, where every other byte gives two.
    const auto isBreak =
        hn::Or(isLineFeed, hn::And(isCarriageReturn, hn::Eq(hn::LoadU(d, in + 1), lineFeed)));
    const auto first = hn::IfThenElse(isBreak, v, high);
    const auto keepSecond = hn::VecFromMask(d, hn::Not(isBreak));
    const auto keepFirst = hn::Set(d, uint8_t{0xFF});
    // The output so far is at most twice the input: there is room for
    // whole vectors.
    dest += CompressBytesStore(d, hn::InterleaveLower(d, first, low),
                               hn::MaskFromVec(hn::InterleaveLower(d, keepFirst, keepSecond)), dest);
    return dest + CompressBytesStore(d, hn::InterleaveUpper(d, first, low),
                                     hn::MaskFromVec(hn::InterleaveUpper(d, keepFirst, keepSecond)), dest);
}
#endif

char* EncodeHexLinesImpl(const char* bytes, size_t size, char* out) {
#if HWY_TARGET == HWY_SCALAR
    return EncodeHexLinesScalar(bytes, size, out);
#else
    constexpr size_t kStep = 16;
    const ByteTag d;
    const size_t lanes = hn::Lanes(d);
    const ByteVec table = hn::LoadDup128(d, kUpperDigits);
    const auto* in = reinterpret_cast<const uint8_t*>(bytes);
    auto* dest = reinterpret_cast<uint8_t*>(out);
    size_t i = 0;
    // Whole vectors as EncodeHex does them, up to a break when there is
    // one (long lines); a vector with several breaks a step at a time
    // (short lines). Every vector and step has the byte after it to read.
    if (lanes % kStep == 0) {
        while (i + lanes < size) {
            const ByteVec v = hn::LoadU(d, in + i);
            const ByteMask breaks =
                hn::Or(hn::Eq(v, hn::Set(d, uint8_t{'\n'})), hn::Eq(v, hn::Set(d, uint8_t{'\r'})));
            const size_t breakCount = hn::CountTrue(d, breaks);
            if (breakCount > 1) {
                for (size_t step = 0; step < lanes; step += kStep)
                    dest = EncodeLinesStep(in + i + step, dest);
                i += lanes;
                continue;
            }
            // The bytes before the break (all of them when there is none).
            const size_t before = breakCount == 0 ? lanes : static_cast<size_t>(hn::FindFirstTrue(d, breaks));
            if (before != 0) {
                const ByteVec high = hn::TableLookupBytes(table, hn::ShiftRight<4>(v));
                const ByteVec low = hn::TableLookupBytes(table, hn::And(v, hn::Set(d, uint8_t{0x0F})));
                hn::StoreInterleaved2(high, low, d, dest);
                dest += 2 * before;
                i += before;
            }
            if (breakCount == 0) continue;
            // The break itself, with the LF after a CR.
            const size_t breakBytes = in[i] == '\r' && in[i + 1] == '\n' ? 2 : 1;
            dest = reinterpret_cast<uint8_t*>(
                EncodeHexLinesScalar(bytes + i, breakBytes, reinterpret_cast<char*>(dest)));
            i += breakBytes;
        }
    }
    for (; i + kStep < size; i += kStep) dest = EncodeLinesStep(in + i, dest);
    return EncodeHexLinesScalar(bytes + i, size - i, reinterpret_cast<char*>(dest));
#endif
}

size_t DecodeHexImpl(const char* text, size_t pairs, char* out) {
    const ByteTag d;
    const size_t lanes = hn::Lanes(d);
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    auto* dest = reinterpret_cast<uint8_t*>(out);
    size_t k = 0;
    for (; k + lanes <= pairs; k += lanes) {
        ByteVec highChars, lowChars;
        hn::LoadInterleaved2(d, in + 2 * k, highChars, lowChars);
        ByteMask highValid, lowValid;
        const ByteVec high = DigitValues(d, highChars, highValid);
        const ByteVec low = DigitValues(d, lowChars, lowValid);
        // A block with a bad pair is left to the scalar loop, which finds it.
        if (!hn::AllTrue(d, hn::And(highValid, lowValid))) break;
        hn::StoreU(hn::Or(hn::ShiftLeft<4>(high), low), d, dest + k);
    }
    return k + DecodeHexScalar(text + 2 * k, pairs - k, out + k);
}

DecodedLines DecodeHexLinesImpl(const char* text, size_t size, char* out) {
#if HWY_TARGET == HWY_SCALAR
    return DecodeHexLinesScalar(text, size, out);
#else
    // A step is 64 bytes as 64-bit masks, cut after its last LF so that the
    // next starts a line. Each line is a run of digits from its start, so a
    // line's digits pair up when its run has even length; the runs are told
    // apart by the parity of their start, each cleared by a carry from it.
    constexpr size_t kStep = kPlainLinesStep;
    static_assert(kStep == 64, "a step's bytes are a 64-bit word's bits");
    constexpr uint64_t kEven = 0x5555555555555555u;
    const hn::CappedTag<uint8_t, kStep> d;
    const size_t lanes = hn::Lanes(d);
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    auto* dest = reinterpret_cast<uint8_t*>(out);
    const auto upperValues = [&](hn::Vec<decltype(d)> c, hn::Mask<decltype(d)>& isDigit) {
        const auto digit = hn::Sub(c, hn::Set(d, uint8_t{'0'}));
        const auto letter = hn::Sub(c, hn::Set(d, uint8_t{'A'}));
        const auto isDecimal = AtMost(d, digit, 9);
        isDigit = hn::Or(isDecimal, AtMost(d, letter, 5));
        return hn::IfThenElse(isDecimal, digit, hn::Add(letter, hn::Set(d, uint8_t{10})));
    };
    const auto bitsOf = [&](hn::Mask<decltype(d)> mask) {
        uint8_t bits[8] = {};
        hn::StoreMaskBits(d, mask, bits);
        uint64_t word = 0;
        for (size_t i = 0; i < (lanes + 7) / 8; ++i) word |= uint64_t{bits[i]} << (8 * i);
        return word;
    };
    size_t read = 0, lines = 0;
    bool allPlain = true;
    while (allPlain && read + kStep < size) {
        const uint8_t* step = in + read;
        uint64_t digits = 0, carriageReturns = 0, lineFeeds = 0;
        for (size_t j = 0; j < kStep; j += lanes) {
            const auto c = hn::LoadU(d, step + j);
            hn::Mask<decltype(d)> isDigit;
            upperValues(c, isDigit);
            digits |= bitsOf(isDigit) << j;
            carriageReturns |= bitsOf(hn::Eq(c, hn::Set(d, uint8_t{'\r'}))) << j;
            lineFeeds |= bitsOf(hn::Eq(c, hn::Set(d, uint8_t{'\n'}))) << j;
        }
        const uint64_t starts = digits & ~(digits << 1);
        const uint64_t evenCarries = digits + (starts & kEven);
        const uint64_t oddCarries = digits + (starts & ~kEven);
        const uint64_t oddRunEnds = (evenCarries & ~digits & ~kEven) | (oddCarries & ~digits & kEven);
        const uint64_t bad =
            ~(digits | carriageReturns | lineFeeds) | ((carriageReturns << 1) & ~lineFeeds) | oddRunEnds;
        // The step's lines; where a byte is no plain line's, the lines
        // before it (one after the last LF is the next step's to judge).
        // Where the step ends follows from its LFs alone, so that the next
        // step's loads need not wait for the checks.
        if (lineFeeds == 0) break;
        const auto throughLast = [](uint64_t taken) {  // the bits up to the last LF taken
            const int last = 63 - std::countl_zero(taken);
            return last == 63 ? ~uint64_t{0} : (uint64_t{2} << last) - 1;
        };
        uint64_t taken = lineFeeds;
        uint64_t within = throughLast(taken);
        if ((bad & within) != 0) {
            taken &= (bad & (0 - bad)) - 1;
            allPlain = false;
            if (taken == 0) break;
            within = throughLast(taken);
        }
        const auto last = static_cast<size_t>(63 - std::countl_zero(taken));
        const uint64_t pairStarts = digits & within & ((~evenCarries & kEven) | (~oddCarries & ~kEven));
        // A line's CR (a lone one made the line no plain line) stays with its LF.
        const uint64_t keptBits = pairStarts | taken | (carriageReturns & within);
        uint8_t keep[8];
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(keep, &keptBits, sizeof keep);  // one store, which the loads below read back
        } else {
            for (size_t i = 0; i < 8; ++i) keep[i] = static_cast<uint8_t>(keptBits >> (8 * i));
        }
        for (size_t j = 0; j <= last; j += lanes) {
            hn::Mask<decltype(d)> isDigit;
            const auto c = hn::LoadU(d, step + j);
            const auto high = upperValues(c, isDigit);
            const auto low = upperValues(hn::LoadU(d, step + j + 1), isDigit);
            const auto isBreak =
                hn::Or(hn::Eq(c, hn::Set(d, uint8_t{'\n'})), hn::Eq(c, hn::Set(d, uint8_t{'\r'})));
            const auto value = hn::IfThenElse(isBreak, c, hn::Or(hn::ShiftLeft<4>(high), low));
            dest += CompressBytesStore(d, value, keep + j / 8, dest);
        }
        read += last + 1;
        lines += static_cast<size_t>(std::popcount(taken));
    }
    return {read, reinterpret_cast<char*>(dest), lines};
#endif
}

bool AllAcceptedHexCharsImpl(const char* text, size_t size) {
    const ByteTag d;
    const size_t lanes = hn::Lanes(d);
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    size_t i = 0;
    for (; i + lanes <= size; i += lanes) {
        const ByteVec c = hn::LoadU(d, in + i);
        const ByteMask digit = AtMost(d, hn::Sub(c, hn::Set(d, uint8_t{'0'})), 9);
        const ByteMask upper = AtMost(d, hn::Sub(c, hn::Set(d, uint8_t{'A'})), 5);
        const ByteMask x = hn::Eq(c, hn::Set(d, uint8_t{'x'}));
        if (!hn::AllTrue(d, hn::Or(hn::Or(digit, upper), x))) return false;
    }
    return AllAcceptedHexCharsScalar(text + i, size - i);
}

}  // namespace HWY_NAMESPACE
}  // namespace hexlines::kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <array>
#include <cstdint>
#include <string_view>

namespace hexlines::kernels {
namespace {

constexpr std::uint8_t kNoDigit = 0xFF;

constexpr std::size_t ByteValue(char c) {
    return static_cast<unsigned char>(c);
}

constexpr std::array<std::uint8_t, 256> MakeDigitValues(bool lowerCase) {
    std::array<std::uint8_t, 256> values{};
    values.fill(kNoDigit);
    for (std::size_t i = 0; i < 10; ++i) values['0' + i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < 6; ++i) {
        values['A' + i] = static_cast<std::uint8_t>(10 + i);
        if (lowerCase) values['a' + i] = static_cast<std::uint8_t>(10 + i);
    }
    return values;
}
constexpr auto kDigitValues = MakeDigitValues(true);
constexpr auto kUpperDigitValues = MakeDigitValues(false);

constexpr std::array<bool, 256> MakeAcceptedChars() {
    std::array<bool, 256> accepted{};
    for (char c : std::string_view("0123456789ABCDEFx")) accepted[ByteValue(c)] = true;
    return accepted;
}
constexpr auto kAcceptedChars = MakeAcceptedChars();

constexpr std::array<std::array<char, 2>, 256> MakeEncodedPairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t b = 0; b < 256; ++b) pairs[b] = {kDigits[b >> 4], kDigits[b & 0xF]};
    return pairs;
}
constexpr auto kEncodedPairs = MakeEncodedPairs();

}  // namespace

void EncodeHexScalar(const char* bytes, std::size_t size, char* out) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto& pair = kEncodedPairs[ByteValue(bytes[i])];
        out[2 * i] = pair[0];
        out[2 * i + 1] = pair[1];
    }
}

void EncodeHexUnitsScalar(const char* bytes, std::size_t size, std::string_view prefix,
                          std::string_view separator, bool lowerCase, char* out) {
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        for (const char c : prefix) *out++ = c;
        *out++ = digits[byte >> 4];
        *out++ = digits[byte & 15];
        for (const char c : separator) *out++ = c;
    }
}

std::size_t DecodeHexUnitsScalar(const char* text, std::size_t size, std::string_view prefix,
                                 std::string_view separator, char* out) {
    const std::size_t unit = prefix.size() + 2 + separator.size();
    if (size == 0 || (size + separator.size()) % unit != 0) return 0;
    const std::size_t count = (size + separator.size()) / unit;
    for (std::size_t i = 0; i < count; ++i, text += unit) {
        bool framed = true;
        for (std::size_t c = 0; c < prefix.size(); ++c) framed &= text[c] == prefix[c];
        for (std::size_t c = 0; c < separator.size() && i + 1 < count; ++c)
            framed &= text[prefix.size() + 2 + c] == separator[c];
        if (!framed) return 0;
        const std::uint8_t high = kDigitValues[ByteValue(text[prefix.size()])];
        const std::uint8_t low = kDigitValues[ByteValue(text[prefix.size() + 1])];
        if (high == kNoDigit || low == kNoDigit) return 0;
        out[i] = static_cast<char>(high << 4 | low);
    }
    return count;
}

char* EncodeHexLinesScalar(const char* bytes, std::size_t size, char* out) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')) {
            *out++ = c;
        } else {
            const auto& pair = kEncodedPairs[ByteValue(c)];
            *out++ = pair[0];
            *out++ = pair[1];
        }
    }
    return out;
}

std::size_t DecodeHexScalar(const char* text, std::size_t pairs, char* out) {
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::uint8_t high = kDigitValues[ByteValue(text[2 * k])];
        const std::uint8_t low = kDigitValues[ByteValue(text[2 * k + 1])];
        if (high == kNoDigit || low == kNoDigit) return k;
        out[k] = static_cast<char>((high << 4) | low);
    }
    return pairs;
}

DecodedLines DecodeHexLinesScalar(const char* text, std::size_t size, char* out) {
    DecodedLines decoded{0, out, 0};
    for (std::size_t at = 0; at < size;) {
        std::size_t pairs = 0;
        for (; at + 2 * pairs + 1 < size; ++pairs) {
            const std::uint8_t high = kUpperDigitValues[ByteValue(text[at + 2 * pairs])];
            const std::uint8_t low = kUpperDigitValues[ByteValue(text[at + 2 * pairs + 1])];
            if (high == kNoDigit || low == kNoDigit) break;
            decoded.out[pairs] = static_cast<char>((high << 4) | low);
        }
        // The break as it is: the digits' end up to the LF, a CR before it.
        const std::size_t end = at + 2 * pairs;
        std::size_t lineFeed = end;
        if (lineFeed < size && text[lineFeed] == '\r') ++lineFeed;
        if (lineFeed >= size || text[lineFeed] != '\n') break;
        decoded.out += pairs;
        for (std::size_t i = end; i <= lineFeed; ++i) *decoded.out++ = text[i];
        ++decoded.lines;
        at = decoded.read = lineFeed + 1;
    }
    return decoded;
}

bool AllAcceptedHexCharsScalar(const char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (!kAcceptedChars[ByteValue(text[i])]) return false;
    }
    return true;
}

HWY_EXPORT(EncodeHexImpl);
HWY_EXPORT(EncodeHexUnitsImpl);
HWY_EXPORT(DecodeHexUnitsImpl);
HWY_EXPORT(EncodeHexLinesImpl);
HWY_EXPORT(DecodeHexImpl);
HWY_EXPORT(DecodeHexLinesImpl);
HWY_EXPORT(AllAcceptedHexCharsImpl);

void EncodeHex(const char* bytes, std::size_t size, char* out) {
    HWY_DYNAMIC_DISPATCH(EncodeHexImpl)(bytes, size, out);
}

void EncodeHexUnits(const char* bytes, std::size_t size, std::string_view prefix, std::string_view separator,
                    bool lowerCase, char* out) {
    HWY_DYNAMIC_DISPATCH(EncodeHexUnitsImpl)(bytes, size, prefix, separator, lowerCase, out);
}

std::size_t DecodeHexUnits(const char* text, std::size_t size, std::string_view prefix,
                           std::string_view separator, char* out) {
    return HWY_DYNAMIC_DISPATCH(DecodeHexUnitsImpl)(text, size, prefix, separator, out);
}

char* EncodeHexLines(const char* bytes, std::size_t size, char* out) {
    return HWY_DYNAMIC_DISPATCH(EncodeHexLinesImpl)(bytes, size, out);
}

std::size_t DecodeHex(const char* text, std::size_t pairs, char* out) {
    return HWY_DYNAMIC_DISPATCH(DecodeHexImpl)(text, pairs, out);
}

DecodedLines DecodeHexLines(const char* text, std::size_t size, char* out) {
    return HWY_DYNAMIC_DISPATCH(DecodeHexLinesImpl)(text, size, out);
}

bool AllAcceptedHexChars(const char* text, std::size_t size) {
    return HWY_DYNAMIC_DISPATCH(AllAcceptedHexCharsImpl)(text, size);
}

}  // namespace hexlines::kernels
#endif  // HWY_ONCE
