/*
 * Pins down where the encoder, the acceptance test and the decoder differ. StringToHex writes
 * upper case pairs, IsHexText takes a non-empty even run of upper case digits and 'x', and
 * HexToString reads either case after an optional "0x". Bad pairs surface as a ConversionError,
 * which DecodeFailure turns into its message so that tables can compare it. The last test ties the
 * three together by round trips.
 */
#include "codec/hex_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "codec/errors.h"

namespace hexlines {
namespace {

using namespace std::string_literals;

// The view's length leaves out the literal's terminator, so a zero byte is not found in the set,
// as it would be with strchr.
bool Contains(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

// The message the decoder throws for `text`, or "" when it does not throw.
std::string DecodeFailure(const std::string& text) {
    // Only ConversionError is caught; another exception type leaves the helper and fails the
    // calling test.
    try {
        HexToString(text);
    } catch (const ConversionError& e) {
        return e.Message();
    }
    return "";
}

TEST(StringToHex, EncodesEachByteAsTwoUpperCaseDigits) {
    EXPECT_EQ(StringToHex(""), "");
    EXPECT_EQ(StringToHex("abc"), "616263");
    // The s suffix keeps all four bytes; as a plain literal the text would end at its leading zero
    // byte.
    EXPECT_EQ(StringToHex("\x00\x0A\xFF\x80"s), "000AFF80");
    EXPECT_EQ(StringToHex("\xEA\xB0\x80"), "EAB080");  // a multi-byte character: one pair per byte
}

TEST(StringToHex, EveryByteValueGivesExactlyTwoPaddedDigits) {
    for (int b = 0; b < 256; ++b) {
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", b);
        EXPECT_EQ(StringToHex(std::string(1, static_cast<char>(b))), expected) << b;
    }
}

TEST(IsHexText, AcceptsOnlyUpperCaseDigitsAndLowerX) {
    constexpr std::string_view accepted = "0123456789ABCDEFx";
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool expected = Contains(accepted, c);
        EXPECT_EQ(IsHexText("4"s + c), expected) << "second place, byte " << b;
        EXPECT_EQ(IsHexText(c + "4"s), expected) << "first place, byte " << b;
    }
}

TEST(IsHexText, LengthAndPlacementRules) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // An 'x' counts as a digit in any place, so acceptance does not promise that decoding works:
    // "41x2" passes here and makes HexToString throw.
    const Case cases[] = {
        {"", false},     {"A", false},   {"ABC", false},   {"4142", true},  {"0x41", true},
        {"x0", true},    {"41x2", true}, {"4a", false},    {"0X41", false}, {"41 2", false},
        {"41G2", false}, {"0x", true},   {"4142 ", false}, {"xx", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsHexText(c.text), c.accepted) << '"' << c.text << '"';
}

TEST(HexToString, ReadsPairsOfEitherCaseAndRejectsEveryOtherByte) {
    constexpr std::string_view digits = "0123456789ABCDEFabcdef";
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // Each byte is tried as the low and as the high digit: 'a' gives "4a" and "a4".
        for (const std::string& text : {"4"s + c, c + "4"s}) {
            if (Contains(digits, c)) {
                const std::string bytes = HexToString(text);
                ASSERT_EQ(bytes.size(), 1u) << b;
                // Without the cast, a platform with signed char would compare "a4" as -92 against
                // 164.
                EXPECT_EQ(static_cast<unsigned char>(bytes[0]), std::stoi(text, nullptr, 16)) << b;
            } else {
                EXPECT_EQ(DecodeFailure(text), "'$" + text + "' is not a valid integer value") << b;
            }
        }
    }
}

TEST(HexToString, PrefixOddLengthAndZeroBytes) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    // A last character without a partner is ignored, even a bad one: "0x41g" gives "A", and "0x0"
    // has nothing left but a lone digit after its prefix.
    const Case cases[] = {
        {"616263", "abc"}, {"0x4142", "AB"}, {"0x", ""}, {"", ""},       {"00", "\0"s},        {"414", "A"},
        {"6a", "j"},       {"0x0", ""},      {"x", ""},  {"0x41g", "A"}, {"FF80", "\xFF\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexToString(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(HexToString, FailsAtTheFirstBadPairAndDeliversNothing) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Only one lower case "0x" is skipped, so "0x0x41" fails on its second prefix. The literals
    // holding a zero byte are split because "\02" would be read as a single octal escape.
    const Case cases[] = {
        {"0X41", "'$0X' is not a valid integer value"},
        {"41x2", "'$x2' is not a valid integer value"},
        {"0x0x41", "'$0x' is not a valid integer value"},
        {"4x", "'$4x' is not a valid integer value"},
        {"41 2zz", "'$ 2' is not a valid integer value"},
        {"41\0"s
         "2",
         "'$\0"s
         "2' is not a valid integer value"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeFailure(c.text), c.message) << '"' << c.text << '"';
}

TEST(HexToString, AppendingVariantLeavesTheTargetUntouchedOnFailure) {
    std::string out = "kept";
    // Two good pairs come before "x2", so this shows that "AB" is not left behind in the target.
    EXPECT_THROW(AppendHexDecoded("4142x2", out), ConversionError);
    EXPECT_EQ(out, "kept");
    AppendHexDecoded("0x4142", out);
    EXPECT_EQ(out, "keptAB");
}

TEST(HexCodec, RoundTripsEverySingleByteAndRandomStrings) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(HexToString(StringToHex(one)), one);
        EXPECT_TRUE(IsHexText(StringToHex(one)));
    }
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 300);
    for (int round = 0; round < 500; ++round) {
        std::string bytes(length(random), '\0');
        for (char& c : bytes) c = static_cast<char>(byte(random));
        const std::string hex = StringToHex(bytes);
        ASSERT_EQ(HexToString(hex), bytes);
        // Length 0 can be drawn, and the hex of an empty string is the one result IsHexText
        // refuses.
        EXPECT_EQ(IsHexText(hex), !bytes.empty());
    }
}

}  // namespace
}  // namespace hexlines
