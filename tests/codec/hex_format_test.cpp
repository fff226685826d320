/*
 * Checks the conversion between bytes and their hex notations in both directions. Tables of
 * literal cases fix what is written, read and refused, and loops over kHexFormats repeat many
 * readings under different expected formats, which must not change a lenient result. The decoders
 * append to the caller's string, so several tests start from "kept" and require a refusal to leave
 * exactly that. Dump lines stand apart, being read only when the dump format is asked for.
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
    // The s suffix keeps the NUL as a fourth byte, where a conversion from a plain literal would
    // stop before it. 0xAB is the byte whose digits show the letter case.
    const std::string bytes = "AB\xAB\0"s;
    const Case cases[] = {
        {{HexFormat::kPlain, false}, "4142AB00"},
        {{HexFormat::kPlain, true}, "4142ab00"},
        {{HexFormat::kSpaced, false}, "41 42 AB 00"},
        {{HexFormat::kColons, true}, "41:42:ab:00"},
        {{HexFormat::kCBytes, false}, "0x41, 0x42, 0xAB, 0x00"},
        {{HexFormat::kEscaped, true}, "\\x41\\x42\\xab\\x00"},
        {{HexFormat::kUrl, false}, "%41%42%AB%00"},
        {{HexFormat::kDump, false}, "00000000: 41 42 AB 00  AB.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatName(c.style.format));
        EXPECT_EQ(StringToHex(bytes, c.style), c.hex);
        // No bytes give no text in any style, so a dump of nothing has not even an offset.
        EXPECT_EQ(StringToHex("", c.style), "");
        std::string appended = "kept";
        AppendHexFormatted(bytes, c.style, appended);
        EXPECT_EQ(appended, "kept" + std::string(c.hex));
    }
}

TEST(HexFormat, NamesAreTheCommandLines) {
    // Going from format to name and back also shows that no two formats share a name. "Plain" is
    // refused below because case counts.
    for (const HexFormat format : kHexFormats) EXPECT_EQ(FormatNamed(FormatName(format)), format);
    EXPECT_EQ(FormatName(HexFormat::kCBytes), "c-bytes");
    EXPECT_EQ(FormatNamed("Plain"), std::nullopt);
}

TEST(LenientHex, ReadsThePairsPeoplePasteAndRefusesTheRest) {
    struct Case {
        std::string_view text;
        std::optional<std::string> bytes;
    };
    // Separators may stand between pairs but not within one, so "41 42" is read while "4 1" is
    // refused. A prefix needs both digits after it, and text without a single pair, such as "::"
    // or "", is refused too.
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
            // On a refusal value_or gives "", so the bytes decoded before the bad spot must be
            // gone as well: "41 4" may not leave "keptA".
            EXPECT_EQ(out, "kept" + c.bytes.value_or("")) << c.text << " / " << FormatName(expected);
        }
    }
}

TEST(LenientHex, EveryFormatInEitherCaseReadsBackEveryByte) {
    std::string bytes;
    // The counter is an int because a char cannot reach 256 and the loop would never end.
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    for (const HexFormat format : kHexFormats) {
        for (const bool lowerCase : {false, true}) {
            const std::string hex = StringToHex(bytes, {format, lowerCase});
            std::string own;
            ASSERT_TRUE(AppendFormattedHexDecoded(hex, format, own));
            EXPECT_EQ(own, bytes) << FormatName(format) << lowerCase;
            // A dump line is read only as one.
            if (format == HexFormat::kDump) continue;
            // The text was written in one format and is read here while another is expected, so a
            // wrong expectation may not cost a byte.
            for (const HexFormat expected : kHexFormats) {
                std::string back;
                ASSERT_TRUE(AppendLenientHexDecoded(hex, back, expected));
                EXPECT_EQ(back, bytes) << FormatName(format) << lowerCase << " / " << FormatName(expected);
            }
        }
    }
}

TEST(LenientHex, ReadsCArraysAndPythonBytesLiterals) {
    struct Case {
        std::string_view text;
        std::optional<std::string> bytes;
    };
    // An empty string as the result means success without bytes, as for "};", while nullopt means
    // refusal. Within braces the value counts and not the number of digits: 0x7 and 0x041 are
    // read, 0x100 does not fit a byte. An octal escape in a bytes literal takes at most three
    // digits, so \0123 is \012, a newline, followed by the character 3, and \400 is above 255.
    const Case cases[] = {
        // C: braces, a declaration, a line of an array spread over lines.
        {"{0x41, 0x42, 0x43}", "ABC"},
        {"{ 0x41,0x42 };", "AB"},
        {"{0x41,\t0X4a, 0xff,}", "AJ\xFF"},
        {"{0x0, 0x7, 0x041}", "\0\7A"s},
        {"unsigned char data[] = {0x41, 0x42};", "AB"},
        {"static const uint8_t k[3] = {", ""},
        {"{0x41, 0x42,", "AB"},
        {"0x43, 0x44 } ;", "CD"},
        {"};", ""},
        {"{}", ""},
        {"{65, 66}", std::nullopt},  // decimal in C, not hex
        {"{0101}", std::nullopt},    // octal
        {"{0x100}", std::nullopt},
        {"{0x41 0x42}", "AB"},
        {"{0x}", std::nullopt},
        {"{0x41u}", std::nullopt},
        {"{'A'}", std::nullopt},
        {"a {0x41}", std::nullopt},
        {"{0x41};;", std::nullopt},
        {"41 42}", std::nullopt},
        // Python: each character its byte, Python's escapes.
        {"b'AB\\x00\\xff'", "AB\0\xFF"s},
        {"b\"it's\"", "it's"},
        {"B'\\n\\r\\t\\\\\\'\\\"'", "\n\r\t\\'\""},
        {"b'\\a\\b\\f\\v'", "\a\b\f\v"},
        {"b'\\0\\7\\101\\377\\0123'", "\0\7A\xFF\n3"s},
        {"b'\\x4A\\x4a'", "JJ"},
        {"b''", ""},
        {"b'0x41'", "0x41"},
        {"b'\\x4'", std::nullopt},
        {"b'\\400'", std::nullopt},
        {"b'\\q'", std::nullopt},
        {"b'\\N{DIGIT ONE}'", std::nullopt},
        {"b'AB", std::nullopt},
        {"b'A'B'", std::nullopt},
        {"b'A\\'", std::nullopt},
        {"b'A'b'B'", std::nullopt},
        {"b\"A'", std::nullopt},
        {"'AB'", std::nullopt},
        {"rb'AB'", std::nullopt},
    };
    for (const Case& c : cases) {
        for (const HexFormat expected : kHexFormats) {
            // The dump format refuses these notations; the next test has cases for that.
            if (expected == HexFormat::kDump) continue;
            std::string out = "kept";
            const bool read = AppendFormattedHexDecoded(c.text, expected, out);
            EXPECT_EQ(read, c.bytes.has_value()) << c.text << " / " << FormatName(expected);
            EXPECT_EQ(out, "kept" + c.bytes.value_or("")) << c.text << " / " << FormatName(expected);
        }
    }
}

TEST(FormattedHex, DumpReadsDumpLinesAndTheOthersTheLenientWay) {
    struct Case {
        std::string_view text;
        HexFormat format;
        std::optional<std::string> bytes;
    };
    // The same text can be valid in two ways: "0000002f" is a closing offset without bytes for the
    // dump format, but four bytes, 00 00 00 2F, for the others.
    const Case cases[] = {
        {"00000000: 4142  AB", HexFormat::kDump, "AB"},
        {"00000000: 4142 0a  AB.", HexFormat::kSpaced, std::nullopt},
        {"41 42", HexFormat::kDump, std::nullopt},
        {"{0x41}", HexFormat::kDump, std::nullopt},
        {"b'A'", HexFormat::kDump, std::nullopt},
        {"0000002f", HexFormat::kDump, ""},
        {"0000002f", HexFormat::kColons, "\0\0\0/"s},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(AppendFormattedHexDecoded(c.text, c.format, out), c.bytes.has_value()) << c.text;
        EXPECT_EQ(out, c.bytes.value_or("")) << c.text;
    }
}

TEST(FormattedHex, LinesTakeAtMostTheirRoom) {
    const std::string lines[] = {"", "A", "ABC", std::string(100, 'x'), ""};
    for (const HexFormat format : kHexFormats) {
        std::size_t written = 0, bytes = 0;
        for (const std::string& line : lines) {
            written += StringToHex(line, {format, false}).size();
            bytes += line.size();
        }
        // The size is computed from 5 lines and 104 bytes alone, without knowing how the bytes are
        // spread, so it has to cover empty lines and one long line alike. It may be too large but
        // not too small.
        EXPECT_GE(FormattedHexLinesSize(std::size(lines), bytes, {format, false}), written)
            << FormatName(format);
    }
}

}  // namespace
}  // namespace hexlines
