#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "codec/hex_format.h"

namespace hexlines {

// Bytes [begin, end) of one line, counted from the line's start.
struct ByteSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool Empty() const { return begin >= end; }
    bool operator==(const ByteSpan&) const = default;
};

// What made a result line from its input line, as far as where each byte
// went: the command, the format and "Hex -> String"'s start value.
struct LinkedCommand {
    enum class Kind { kToHex, kToText };
    Kind kind = Kind::kToHex;
    HexFormat format = HexFormat::kPlain;
    std::int32_t start = 1;
    bool operator==(const LinkedCommand&) const = default;
};

// Which characters of a result line stand for which of its input line's,
// both ways: "String -> Hex" writes each byte of the input as its digits
// (with their prefix, 0x41 or \x41 or %41) in the output, "Hex -> String"
// reads each byte of the output from digits of the input after trimming,
// the start cut and a leading 0x. Made for one pair of lines, at the cost of
// one line: the usual layouts are reckoned, a lenient reading (spaced hex
// read back, say) is walked once and kept as a mark every few thousand
// bytes. Links nothing for an error line, a Dump line, a C array or Python
// literal read as source code, or a result line that is not what the
// command makes of the input line (it was made from another).
class DigitLinks {
public:
    DigitLinks(const LinkedCommand& command, std::string_view input, std::string_view output);

    bool Linked() const { return count_ > 0; }
    // The output's bytes that the input's bytes `span` went to or came
    // from; nothing for a span that links to none (separators, the cut).
    std::optional<ByteSpan> OutputOf(ByteSpan span) const;
    // The input's bytes that the output's `span` links to.
    std::optional<ByteSpan> InputOf(ByteSpan span) const;

private:
    // Each byte k is written as a unit of digits on the digits' side (the
    // output for "String -> Hex", the input for "Hex -> String"), its
    // prefix included, and is byte k on the bytes' side.
    struct Unit {
        std::size_t begin;
        std::size_t end;
    };
    std::optional<ByteSpan> UnitsOf(ByteSpan bytes) const;
    std::optional<ByteSpan> BytesOf(ByteSpan digits) const;
    Unit UnitAt(std::size_t k) const;
    // Units from the last mark at or before unit `k` (or at or before
    // digit `position`), in order, until `visit(k, unit)` returns false.
    template <typename Visit>
    void Walk(std::size_t k, std::size_t position, Visit visit) const;
    bool WalkLenient();

    std::size_t count_ = 0;  // bytes linked
    // The usual layout: unit k is [first + k * stride, + length).
    bool regular_ = true;
    std::size_t first_ = 0;
    std::size_t stride_ = 2;
    std::size_t length_ = 2;
    // A lenient reading: its text (from `first_` of the digits' side) and a
    // mark every kMarkUnits units.
    std::string_view text_;
    std::vector<std::size_t> marks_;  // where unit i * kMarkUnits begins in text_
    bool toHex_ = true;
};

}  // namespace hexlines
