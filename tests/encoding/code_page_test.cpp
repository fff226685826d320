#include "encoding/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace hexlines {
namespace {

using namespace std::string_literals;

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(CodePage, PlainAsciiLocaleIsTakenAsUtf8) {
    EXPECT_TRUE(CodePage("ANSI_X3.4-1968").IsUtf8());
    EXPECT_TRUE(CodePage("utf8").IsUtf8());
    EXPECT_FALSE(CodePage("CP949").IsUtf8());
    EXPECT_THROW(CodePage("NO-SUCH-CODE-PAGE"), std::exception);
}

TEST(CodePageText, Utf8KeepsEveryByteAsItIs) {
    const CodePage utf8("UTF-8");
    // control bytes, a character, invalid bytes (drawn as hex blobs)
    for (const std::string& bytes : {"A\0B\r\n\n\r\x1B\x7F"s, "\xED\x95\x9C"s,
                                     "\xFF\xC3"
                                     "A"s}) {
        EXPECT_EQ(utf8.ToText(bytes), bytes);
    }
}

TEST(CodePageText, EveryByteValueLeavesAMark) {
    for (const char* name : {"UTF-8", "CP949", "EUC-KR"}) {
        const CodePage codePage(name);
        for (int b = 0; b < 256; ++b) {
            // '!' can follow any byte without joining it in a character.
            const std::string display = codePage.ToText(std::string(1, static_cast<char>(b)) + "!");
            EXPECT_GE(display.size(), 2u) << name << " byte " << b;
            EXPECT_EQ(display.back(), '!') << name << " byte " << b;
        }
    }
}

TEST(CodePageText, Cp949DecodesAndMarksEachInvalidByte) {
    const CodePage cp949("CP949");
    struct Case {
        std::string bytes;
        std::string display;
    };
    const Case cases[] = {
        {"\xC7\xD1\x8C\x63", "\xED\x95\x9C\xEB\x98\xA0"},  // two Hangul syllables
        {"A\xC7", "A" + kReplacement},                     // a lone lead byte at the end
        {"\xC7"
         "A",
         kReplacement + "A"},  // the byte behind stays
        {"\xC7\x00"s, kReplacement + "\0"s},
        {"\xFF\xFF", kReplacement + kReplacement},
        // an unmapped pair: each of its bytes is marked, and the pair behind
        // it is read (iconv itself steps past such a pair when reporting it)
        {"\xA2\xE8\x87\x9C", kReplacement + kReplacement + "\xEB\x87\xB8"},
        {"x\r\ny\r", "x\r\ny\r"},  // control bytes pass through
    };
    for (const auto& c : cases) EXPECT_EQ(cp949.ToText(c.bytes), c.display) << c.bytes;
}

TEST(CodePage, FirstCharacterReadsAsToTextDoes) {
    struct Case {
        const char* codePage;
        std::string bytes;
        char32_t codePoint;
        int length;
        bool valid;
    };
    const Case cases[] = {
        {"UTF-8", "A", U'A', 1, true},
        {"UTF-8", "\xED\x95\x9C!", U'\xD55C', 3, true},
        {"UTF-8", "\xED\x95", 0xED, 1, false},  // cut short
        {"UTF-8", "\xFF", 0xFF, 1, false},
        {"UTF-8", "\0"s, 0, 1, true},
        {"CP949", "\xC7\xD1", U'\xD55C', 2, true},
        {"CP949", "\xC7", 0xC7, 1, false},      // a lone lead byte
        {"CP949", "\xA2\xE8", 0xA2, 1, false},  // an unmapped pair: its first byte
        {"CP949", "\r", U'\r', 1, true},
    };
    for (const auto& c : cases) {
        const CodePage::Character character = CodePage(c.codePage).FirstCharacter(c.bytes);
        EXPECT_EQ(character.codePoint, c.codePoint) << c.codePage << ' ' << c.bytes;
        EXPECT_EQ(character.length, c.length) << c.codePage << ' ' << c.bytes;
        EXPECT_EQ(character.valid, c.valid) << c.codePage << ' ' << c.bytes;
    }
}

TEST(CodePageBytes, CharactersTheCodePageLacksBecomeQuestionMarks) {
    struct Case {
        const char* codePage;
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8", "\xED\x95\x9C\xF0\x9F\x98\x80", "\xED\x95\x9C\xF0\x9F\x98\x80"},
        {"CP949", "\xED\x95\x9C\xEB\x98\xA0", "\xC7\xD1\x8C\x63"},
        {"CP949",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"EUC-KR", "\xED\x95\x9C\xEB\x98\xA0", "\xC7\xD1?"},
        {"CP949", "line\r\nnext", "line\r\nnext"},
    };
    for (const auto& c : cases) EXPECT_EQ(CodePage(c.codePage).ToBytes(c.text), c.bytes) << c.codePage;
}

TEST(CodePage, RoundTripsEveryHangulSyllableThroughCp949) {
    const CodePage cp949("CP949");
    std::string text;
    for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {  // all 11,172 syllables are in CP949
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    const std::string bytes = cp949.ToBytes(text);
    EXPECT_EQ(bytes.size(), 2u * 11172);
    EXPECT_EQ(cp949.ToText(bytes), text);
}

}  // namespace
}  // namespace hexlines
