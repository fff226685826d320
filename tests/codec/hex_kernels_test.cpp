/*
 * Holds the SIMD kernels to the results of their scalar forms on each target the processor
 * supports, and pins the scalar line kernels to written-out results. ForEachTarget forces one
 * target at a time; small wrappers allocate the output, call a kernel passed as a function and
 * return an owned value to compare. Random input comes from generators with fixed seeds, created
 * anew for each target, so the targets see the same data and a failure can be repeated.
 */
#include "codec/hex_kernels.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace hexlines::kernels {
namespace {

// Three 64-byte vectors and 8 bytes more, so the lengths run through whole vectors as well as
// every remainder.
constexpr std::size_t kMaxLength = 200;
constexpr std::size_t kAlignments = 64;
constexpr std::size_t kWidestVector = 64;

// Runs `check` once for every SIMD target this processor supports.
template <typename Check>
void ForEachTarget(Check check) {
    // A failed ASSERT inside `check` returns from that lambda only, so the loop goes on with the
    // next target and the reset after it is still reached.
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(hwy::TargetName(target));
        check();
    }
    // Zero lifts the override; without it later tests would stay on the last target forced here.
    hwy::SetSupportedTargetsForTest(0);
}

// An empty alphabet means any byte value. Otherwise a random byte is reduced modulo the alphabet's
// size, so characters past the 256th would never be picked.
std::string RandomBytes(std::size_t size, std::mt19937& random, std::string_view alphabet = {}) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        const auto b = static_cast<std::size_t>(byte(random));
        c = alphabet.empty() ? static_cast<char>(b) : alphabet[b % alphabet.size()];
    }
    return bytes;
}

struct Decoded {
    std::size_t pairs;
    std::string bytes;
    bool operator==(const Decoded&) const = default;
};

// The kernels take the number of pairs, not of characters, and return how many were good before
// the first bad one. Output beyond that count is cut off, so the two forms may differ in what they
// leave there.
Decoded Decode(std::size_t (*decode)(const char*, std::size_t, char*), std::string_view text) {
    std::string out(text.size() / 2, '\0');
    const std::size_t pairs = decode(text.data(), text.size() / 2, out.data());
    out.resize(pairs);
    return {pairs, out};
}

std::string Encode(void (*encode)(const char*, std::size_t, char*), std::string_view bytes) {
    std::string out(2 * bytes.size(), '\0');
    encode(bytes.data(), bytes.size(), out.data());
    return out;
}

TEST(HexKernels, SimdMatchesScalarForEveryLengthAndAlignment) {
    ForEachTarget([] {
        std::mt19937 random(7);
        const std::string bytes = RandomBytes(kMaxLength + kAlignments, random);
        // Only valid digits of either case, so this test compares complete decodes; bad characters
        // come in the tests below.
        const std::string hex = RandomBytes(2 * (kMaxLength + kAlignments), random, "0123456789ABCDEFabcdef");
        for (std::size_t offset = 0; offset < kAlignments; ++offset) {
            for (std::size_t length = 0; length <= kMaxLength; ++length) {
                const std::string_view in(bytes.data() + offset, length);
                ASSERT_EQ(Encode(EncodeHex, in), Encode(EncodeHexScalar, in)) << offset << '/' << length;
                const std::string_view text(hex.data() + offset, 2 * length);
                ASSERT_EQ(Decode(DecodeHex, text), Decode(DecodeHexScalar, text)) << offset << '/' << length;
                ASSERT_EQ(AllAcceptedHexChars(text.data(), text.size()),
                          AllAcceptedHexCharsScalar(text.data(), text.size()));
            }
        }
    });
}

TEST(HexKernels, EveryByteValueAtEveryPositionOfAVector) {
    ForEachTarget([] {
        // The position covers two of the widest vectors of bytes. The digit text is twice as long,
        // so the odd character falls in its first half.
        for (std::size_t position = 0; position < 2 * kWidestVector; ++position) {
            for (int b = 0; b < 256; ++b) {
                const char c = static_cast<char>(b);
                std::string bytes(2 * kWidestVector, '\x5A');
                bytes[position] = c;
                ASSERT_EQ(Encode(EncodeHex, bytes), Encode(EncodeHexScalar, bytes)) << position << ' ' << b;

                // The filler is a valid digit, so `c` alone decides whether and where decoding
                // stops.
                std::string text(4 * kWidestVector, '7');
                text[position] = c;
                const Decoded simd = Decode(DecodeHex, text);
                ASSERT_EQ(simd, Decode(DecodeHexScalar, text)) << position << ' ' << b;
                ASSERT_EQ(AllAcceptedHexChars(text.data(), text.size()),
                          AllAcceptedHexCharsScalar(text.data(), text.size()))
                    << position << ' ' << b;
            }
        }
    });
}

// The output's length depends on the input, since a byte becomes two digits but a break is copied
// as it is: "a\nb" fills 5 of the 6 characters reserved. The kernel therefore returns the end of
// what it wrote.
std::string EncodeLines(char* (*encode)(const char*, std::size_t, char*), std::string_view bytes) {
    std::string out(2 * bytes.size(), '\0');
    out.resize(static_cast<std::size_t>(encode(bytes.data(), bytes.size(), out.data()) - out.data()));
    return out;
}

TEST(HexKernels, LinesGiveDigitsForBytesAndKeepEachBreak) {
    struct Case {
        std::string_view bytes;
        std::string_view hex;
    };
    // A CR belongs to a break only directly before an LF. In "\r\r\n" the first CR is therefore a
    // byte, written 0D, and the second is kept with the LF.
    const Case cases[] = {
        {"", ""},     {"a\nb", "61\n62"}, {"a\r\nb", "61\r\n62"}, {"\r\r\n", "0D\r\n"},
        {"\r", "0D"}, {"\n\r", "\n0D"},   {"a\rb", "610D62"},     {std::string_view("\0\xFF", 2), "00FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeLines(EncodeHexLinesScalar, c.bytes), c.hex) << c.bytes;
}

TEST(HexKernels, LinesSimdMatchesScalarWhereverTheBreaksFall) {
    // Lines of 0 to 80 bytes ended by LF or CR LF, with lone CRs: vectors
    // with no break, one, and many, and CR LF across every vector edge.
    ForEachTarget([] {
        std::mt19937 random(11);
        std::string stream;
        while (stream.size() < 4 * (kMaxLength + kAlignments)) {
            // The length also picks the shape: multiples of 4 mix CRs into the line, a remainder
            // of 1 ends it with CR LF, and the others are letters ended by LF.
            const auto length = std::uniform_int_distribution<std::size_t>(0, 80)(random);
            const std::size_t shape = length % 4;
            stream += RandomBytes(length, random, shape == 0 ? "ab\r" : "abcdefgh");
            stream += shape == 1 ? "\r\n" : "\n";
        }
        for (std::size_t offset = 0; offset < kAlignments; ++offset) {
            // Some of these lengths cut a CR LF in two, and the CR left at the end then counts as
            // a byte.
            for (std::size_t length = 0; length <= 3 * kMaxLength; ++length) {
                const std::string_view in(stream.data() + offset, length);
                ASSERT_EQ(EncodeLines(EncodeHexLines, in), EncodeLines(EncodeHexLinesScalar, in))
                    << offset << '/' << length;
            }
        }
    });
}

TEST(HexKernels, UnitsSimdMatchesScalarForEveryShapeLengthAndAlignment) {
    struct Shape {
        std::string_view prefix, separator;
    };
    // The formats' shapes, and one the SIMD form leaves to the scalar form.
    const Shape shapes[] = {{"", ""}, {"", " "}, {"%", ""}, {"\\x", ""}, {"0x", ", "}, {"<", ">>"}};
    ForEachTarget([&] {
        std::mt19937 random(3);
        const std::string bytes = RandomBytes(kMaxLength + kAlignments, random);
        for (const Shape& shape : shapes) {
            for (const bool lowerCase : {false, true}) {
                // Characters per byte, with room for a separator after the last one too: "0x" and
                // ", " make 6.
                const std::size_t unit = 2 + shape.prefix.size() + shape.separator.size();
                // Ten starts, 0 to 63, which take every remainder modulo 8.
                for (std::size_t offset = 0; offset < kAlignments; offset += 7) {
                    for (std::size_t length = 0; length <= kMaxLength; ++length) {
                        std::string simd(unit * length, '\0'), scalar(unit * length, '\0');
                        EncodeHexUnits(bytes.data() + offset, length, shape.prefix, shape.separator,
                                       lowerCase, simd.data());
                        EncodeHexUnitsScalar(bytes.data() + offset, length, shape.prefix, shape.separator,
                                             lowerCase, scalar.data());
                        ASSERT_EQ(simd, scalar) << shape.prefix << shape.separator << ' ' << length;
                    }
                }
            }
        }
    });
}

TEST(HexKernels, UnitsReadBackAndRefuseAnyCharacterOutOfPlaceAlikeOnEveryTarget) {
    struct Shape {
        std::string_view prefix, separator;
    };
    const Shape shapes[] = {{"", ""}, {"", " "}, {"%", ""}, {"\\x", ""}, {"0x", ", "}, {"<", ">>"}};
    // A decoder returns the number of bytes it wrote, and 0 stands for a refusal, which shows here
    // as an empty string.
    const auto decode = [](auto function, const std::string& text, const Shape& shape) {
        std::string out(text.size(), '\0');
        out.resize(function(text.data(), text.size(), shape.prefix, shape.separator, out.data()));
        return out;
    };
    ForEachTarget([&] {
        std::mt19937 random(9);
        for (const Shape& shape : shapes) {
            const std::size_t unit = 2 + shape.prefix.size() + shape.separator.size();
            for (const std::size_t length :
                 {std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{40}}) {
                const std::string bytes = RandomBytes(length, random);
                std::string text(unit * length, '\0');
                EncodeHexUnitsScalar(bytes.data(), length, shape.prefix, shape.separator, length % 2 == 0,
                                     text.data());
                // The reader expects no separator after the last unit: "0x41, 0x42" and not "0x41,
                // 0x42, ".
                text.resize(text.size() - shape.separator.size());
                ASSERT_EQ(decode(DecodeHexUnits, text, shape), bytes) << shape.prefix << shape.separator;
                // Any character out of place, anywhere, and a unit short.
                for (std::size_t at = 0; at < text.size(); ++at) {
                    for (const char wrong : {'g', ';', 'x'}) {
                        std::string bad = text;
                        // The replacement can equal what was there, as an x in the prefix "0x",
                        // and then the text is still valid. So the scalar form's answer is
                        // compared instead of a refusal being demanded.
                        bad[at] = wrong;
                        ASSERT_EQ(decode(DecodeHexUnits, bad, shape),
                                  decode(DecodeHexUnitsScalar, bad, shape))
                            << shape.prefix << shape.separator << ' ' << at << wrong;
                    }
                }
                ASSERT_EQ(decode(DecodeHexUnits, text.substr(1), shape), "");
            }
        }
    });
}

// `read` counts characters of the text, `bytes` holds the output with its breaks, and `lines`
// counts the lines taken.
struct DecodedText {
    std::size_t read;
    std::string bytes;
    std::size_t lines;
};

// The parameter's type is that of the SIMD form, so both forms must keep one signature. Two digits
// shrink to a byte and breaks keep their length, so the text's size is room enough.
DecodedText DecodeLines(decltype(&DecodeHexLines) decode, std::string_view text) {
    std::string out(text.size(), '\0');
    const DecodedLines decoded = decode(text.data(), text.size(), out.data());
    out.resize(static_cast<std::size_t>(decoded.out - out.data()));
    return {decoded.read, out, decoded.lines};
}

TEST(HexKernels, PlainLinesDecodeUpToTheFirstLineOfAnyOtherKind) {
    struct Case {
        std::string_view text;
        std::size_t read;
        std::string_view bytes;
    };
    // Reading stops at the start of the first line that is not plain, never inside it: "41\r\n42"
    // gives 4, the position after the break.
    const Case cases[] = {
        {"", 0, ""},
        {"4142\n\r\n\n", 8, "AB\n\r\n\n"},
        {"41\r\n42", 4, "A\r\n"},     // the last line is not whole
        {"41\n414\n42\n", 3, "A\n"},  // an odd count of digits
        {"41\n4a\n", 3, "A\n"},       // lower case
        {"41\n4x\n", 3, "A\n"},       // the x the acceptance test lets pass
        {"41\r\r\n", 0, ""},          // a lone CR
        {" 41\n", 0, ""},             // bytes to trim
        {"41\r", 0, ""},
    };
    for (const Case& c : cases) {
        const DecodedText decoded = DecodeLines(DecodeHexLinesScalar, c.text);
        EXPECT_EQ(std::pair(decoded.read, decoded.bytes), std::pair(c.read, std::string(c.bytes))) << c.text;
        // Counting LFs in the output works because no case decodes to the byte 0A, which would
        // look like a break.
        EXPECT_EQ(decoded.lines, static_cast<std::size_t>(std::count(c.bytes.begin(), c.bytes.end(), '\n')));
    }
}

TEST(HexKernels, PlainLinesSimdTakesWholeLinesAsTheScalarFormDoes) {
    // Lines of 0 to 70 digits ended by LF or CR LF, a few of them no plain
    // line (an odd digit, lower case, a lone CR), read from every offset:
    // the SIMD form's lines are the scalar form's first ones, and from a
    // line's start on plain lines no longer than a step it stops only within
    // a step of the end.
    ForEachTarget([] {
        std::mt19937 random(5);
        for (const bool allPlain : {true, false}) {
            std::string stream;
            while (stream.size() < 6 * kMaxLength) {
                // At most 31 pairs, 62 digits, keep a plain line with its break within 64
                // characters; 35 pairs let lines grow past that.
                const auto pairs = std::uniform_int_distribution<std::size_t>(0, allPlain ? 31 : 35)(random);
                std::string line = RandomBytes(2 * pairs, random, "0123456789ABCDEF");
                // Without `allPlain` each of the three changes below hits about one line in 41;
                // with it the range is 0 to 0 and none occurs.
                const auto fault = std::uniform_int_distribution<int>(0, allPlain ? 0 : 40)(random);
                if (fault == 1 && !line.empty()) line.pop_back();
                if (fault == 2 && !line.empty()) line.back() = 'a';
                if (fault == 3) line += '\r';
                stream += line + (pairs % 3 == 0 ? "\r\n" : "\n");
            }
            for (std::size_t offset = 0; offset < 3 * kAlignments; ++offset) {
                const std::string_view text = std::string_view(stream).substr(offset);
                const DecodedText scalar = DecodeLines(DecodeHexLinesScalar, text);
                const DecodedText simd = DecodeLines(DecodeHexLines, text);
                ASSERT_LE(simd.read, scalar.read) << offset;
                // The SIMD form may stop earlier than the scalar one, so the scalar form reads
                // again just the part that was taken. Had the SIMD form stopped within a line, the
                // scalar form would read less and the tuples would differ.
                const DecodedText prefix = DecodeLines(DecodeHexLinesScalar, text.substr(0, simd.read));
                ASSERT_EQ(std::tuple(simd.read, simd.bytes, simd.lines),
                          std::tuple(prefix.read, prefix.bytes, prefix.lines))
                    << offset;
                // An offset inside a line can leave an odd count of digits, which ends the reading
                // at once, so progress is demanded only from a line's start.
                const bool lineStart = offset == 0 || stream[offset - 1] == '\n';
                if (allPlain && lineStart && hwy::SupportedTargets() != HWY_SCALAR) {
                    ASSERT_LE(text.size() - simd.read, kWidestVector) << offset;
                }
            }
        }
    });
}

TEST(HexKernels, DecodeStopsAtTheFirstBadPairOfAnyBlock) {
    ForEachTarget([] {
        std::string text(2 * 3 * kWidestVector, 'f');
        // The first two pairs, the last of the first 64, one inside the second block and the very
        // last.
        for (const std::size_t bad :
             {std::size_t{0}, std::size_t{1}, kWidestVector - 1, kWidestVector + 5, 3 * kWidestVector - 1}) {
            std::string copy = text;
            copy[2 * bad + 1] = 'g';
            // For the last pair, 191, the next index would be 384, the text's size, so there is
            // nothing to change.
            if (2 * (bad + 1) < copy.size()) copy[2 * (bad + 1)] = 'x';  // a later bad pair must not matter
            std::string out(copy.size() / 2, '\0');
            ASSERT_EQ(DecodeHex(copy.data(), copy.size() / 2, out.data()), bad);
        }
    });
}

}  // namespace
}  // namespace hexlines::kernels
