/*
 * Checks the formatted encoder and the lenient decoder against each other and against tables. The
 * encoder takes a HexStyle of format and letter case; the decoder appends to its target, reports
 * success as a bool, and takes an expected format that must not change the result. Targets start
 * out as "kept" where the tests need to see that earlier content survives.
 */
#include "codec/hex_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hexlines {
namespace {

using namespace std::string_literals;

TEST(HexFormat, EachFormatWritesBytesAsPeopleWriteThem) {
    struct Case {
        HexStyle style;
        std::string_view hex;
    };
    // Four bytes, 41 42 AB 00; the suffix s is what keeps the zero at the end.
    const std::string bytes = "AB\xAB\0"s;
    const Case cases[] = {
        {{HexFormat::kPlain, false}, "4142AB00"},
        {{HexFormat::kPlain, true}, "4142ab00"},
        {{HexFormat::kSpaced, false}, "41 42 AB 00"},
        {{HexFormat::kColons, true}, "41:42:ab:00"},
        {{HexFormat::kCBytes, false}, "0x41, 0x42, 0xAB, 0x00"},
        {{HexFormat::kEscaped, true}, "\\x41\\x42\\xab\\x00"},
        {{HexFormat::kUrl, false}, "%41%42%AB%00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatName(c.style.format));
        // Separators stand between bytes only: four bytes in kSpaced have three blanks and none at
        // the end.
        EXPECT_EQ(StringToHex(bytes, c.style), c.hex);
        EXPECT_EQ(StringToHex("", c.style), "");
        std::string appended = "kept";
        AppendHexFormatted(bytes, c.style, appended);
        EXPECT_EQ(appended, "kept" + std::string(c.hex));
    }
}

TEST(HexFormat, NamesAreTheCommandLines) {
    // Each name must lead back to its own format, so two formats cannot share one. Matching is
    // exact in case, hence "Plain" finds nothing.
    for (const HexFormat format : kHexFormats) EXPECT_EQ(FormatNamed(FormatName(format)), format);
    EXPECT_EQ(FormatName(HexFormat::kCBytes), "c-bytes");
    EXPECT_EQ(FormatNamed("Plain"), std::nullopt);
}

TEST(LenientHex, ReadsThePairsPeoplePasteAndRefusesTheRest) {
    struct Case {
        std::string_view text;
        std::optional<std::string> bytes;
    };
    // Separators may surround pairs but not split one, so "41 42" reads and "4 1" does not. A
    // prefix needs its pair, and text without a single pair, such as "::", is refused too.
    const Case cases[] = {
        {"4142", "AB"},          {"41 42", "AB"},        {"41:42-43,44\t45", "ABCDE"}, {"0x41, 0X42,", "AB"},
        {"\\x41\\x42", "AB"},    {"%41%42", "AB"},       {"0x41:\\x62 %43", "AbC"},    {"ab cd", "\xAB\xCD"},
        {"  41  ", "A"},         {"4", std::nullopt},    {"41 4", std::nullopt},       {"4 1", std::nullopt},
        {"0x4", std::nullopt},   {"0x", std::nullopt},   {"%", std::nullopt},          {"zz", std::nullopt},
        {"41;42", std::nullopt}, {"41x2", std::nullopt}, {"::", std::nullopt},         {"", std::nullopt},
    };
    // Whatever format is expected (its own shape is read in a pass of its
    // own), the reading is the same.
    for (const Case& c : cases) {
        for (const HexFormat expected : kHexFormats) {
            std::string out = "kept";
            const bool read = AppendLenientHexDecoded(c.text, out, expected);
            EXPECT_EQ(read, c.bytes.has_value()) << c.text << " / " << FormatName(expected);
            // For refused text value_or gives "", so the target must still be exactly "kept".
            EXPECT_EQ(out, "kept" + c.bytes.value_or("")) << c.text << " / " << FormatName(expected);
        }
    }
}

TEST(LenientHex, EveryFormatInEitherCaseReadsBackEveryByte) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    for (const HexFormat format : kHexFormats) {
        for (const bool lowerCase : {false, true}) {
            const std::string hex = StringToHex(bytes, {format, lowerCase});
            // The written and the expected format are crossed, so a wrong expectation must still
            // read back all 256 bytes.
            for (const HexFormat expected : kHexFormats) {
                std::string back;
                ASSERT_TRUE(AppendLenientHexDecoded(hex, back, expected));
                EXPECT_EQ(back, bytes) << FormatName(format) << lowerCase << " / " << FormatName(expected);
            }
        }
    }
}

}  // namespace
}  // namespace hexlines
