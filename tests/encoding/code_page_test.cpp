/*
 * Checks the conversion between a code page's bytes and UTF-8 text, the list of code pages on
 * offer, and the conversion from one code page straight to another. Texts are spelled as byte
 * escapes, so the expected values do not depend on how the source is read. The table kSamples
 * serves both the listing test and the one that converts both ways. A name the system may lack is
 * looked up before a CodePage is made from it, because the constructor throws for a name it cannot
 * resolve.
 */
#include "encoding/code_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace hexlines {
namespace {

using namespace std::string_literals;

// U+FFFD in UTF-8, three bytes: the mark ToText puts in place of an invalid byte in the code pages
// other than UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

// Windows and wine do not all have EUC-KR (51949); everything else is
// offered everywhere.
bool MayBeMissing(std::string_view name) {
#ifdef _WIN32
    return name == "EUC-KR";
#else
    (void)name;
    return false;
#endif
}

// The code pages of `names` this system has.
std::vector<CodePage> AvailableOf(std::initializer_list<const char*> names) {
    std::vector<CodePage> available;
    for (const char* name : names) {
        // A name that has to exist is added without a lookup, so its absence throws and fails the
        // test instead of quietly shortening the list.
        if (!MayBeMissing(name) || FindOfferedCodePage(name)) available.emplace_back(name);
    }
    return available;
}

TEST(CodePage, PlainAsciiLocaleIsTakenAsUtf8) {
    // This is the name glibc reports for the plain C locale. ASCII text is valid UTF-8 with the
    // same bytes, so nothing is read differently.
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
        // UTF-8 input is passed through without replacing invalid bytes, so text and bytes have
        // the same length and the same offsets.
        EXPECT_EQ(utf8.ToText(bytes), bytes);
    }
}

TEST(CodePageText, EveryByteValueLeavesAMark) {
    for (const CodePage& codePage : AvailableOf({"UTF-8", "CP949", "EUC-KR"})) {
        const std::string& name = codePage.Name();
        for (int b = 0; b < 256; ++b) {
            // '!' can follow any byte without joining it in a character.
            const std::string display = codePage.ToText(std::string(1, static_cast<char>(b)) + "!");
            // The '!' takes one byte, so a second one means that the byte before it left something
            // behind, even a zero or a control byte.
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
    // The second byte of a pair can be an ASCII value: 8C 63 is one syllable although 63 alone is
    // c. Where a pair does not form a character, the mark covers its first byte and reading goes
    // on at the next, so C7 41 gives a mark and then A.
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
    // For an invalid start the code point is the value of the byte itself and the length is 1, so
    // a caller that steps by length reaches the next byte. The zero byte is a valid character with
    // code point 0, which is why `valid` has to be looked at instead of the code point.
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
    // One question mark stands for a whole character, not for each of its bytes: the emoji has
    // four bytes in UTF-8 and gives a single '?'. EUC-KR holds the first Hangul syllable but not
    // the second, which CP949 writes as 8C 63.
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
    for (const auto& c : cases) {
        if (MayBeMissing(c.codePage) && !FindOfferedCodePage(c.codePage)) continue;
        EXPECT_EQ(CodePage(c.codePage).ToBytes(c.text), c.bytes) << c.codePage;
    }
}

TEST(CodePage, RoundTripsEveryHangulSyllableThroughCp949) {
    const CodePage cp949("CP949");
    std::string text;
    for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {  // all 11,172 syllables are in CP949
        // The three-byte UTF-8 form, with 4, 6 and 6 bits of the code point. U+D55C gives ED, 95
        // and 9C.
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    const std::string bytes = cp949.ToBytes(text);
    // Two bytes for each syllable, 22344 in all; a syllable replaced by a one-byte '?' would make
    // this smaller.
    EXPECT_EQ(bytes.size(), 2u * 11172);
    EXPECT_EQ(cp949.ToText(bytes), text);
}

// What each offered code page is asked for most: one sample of its own
// script, as UTF-8 text and as the code page's bytes.
struct Sample {
    // Spelled exactly as the list of offered code pages has it, since the listing test compares
    // the names for equality.
    const char* codePage;
    std::string text;
    std::string bytes;
};

// The samples tell similar code pages apart. The same Cyrillic text is CF F0 E8 in 1251 but F0 D2
// C9 in KOI8-R, and é is E9 in 1252 but 82 in 437, so a mix-up of two tables would show. Each one
// is converted in both directions, so its characters need bytes that lead back to the same text.
const Sample kSamples[] = {
    {"UTF-8", "\xED\x95\x9C\xEA\xB8\x80", "\xED\x95\x9C\xEA\xB8\x80"},
    {"949", "\xED\x95\x9C\xEA\xB8\x80", "\xC7\xD1\xB1\xDB"},     // 한글
    {"949", "\xEB\x98\xA0", "\x8C\x63"},                         // 똠: only in the extension
    {"EUC-KR", "\xED\x95\x9C\xEA\xB8\x80", "\xC7\xD1\xB1\xDB"},  // 한글
    {"932", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\x93\xFA\x96\x7B\x8C\xEA"},  // 日本語
    {"932", "\xEF\xBD\xB1\\", "\xB1\\"},  // half-width ｱ; 5C stays a backslash
    {"932", "\xE3\x83\xBB", "\x81\x45"},  // ・, which Windows also uses as 932's default character
    {"936", "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"},  // 中文
    {"950", "\xE4\xB8\xAD\xE6\x96\x87", "\xA4\xA4\xA4\xE5"},  // 中文
    {"1250", "\xC5\x82", "\xB3"},                             // ł
    {"1251", "\xD0\x9F\xD1\x80\xD0\xB8", "\xCF\xF0\xE8"},     // При
    {"1252", "\xC3\xA9\xE2\x82\xAC", "\xE9\x80"},             // é€
    {"1253", "\xCE\xA9", "\xD9"},                             // Ω
    {"1254", "\xC4\x9F", "\xF0"},                             // ğ
    {"1255", "\xD7\x90", "\xE0"},                             // א
    {"1256", "\xD8\xB9", "\xDA"},                             // ع
    {"1257", "\xC4\x85", "\xE0"},                             // ą
    {"1258", "\xC4\x91", "\xF0"},                             // đ
    {"ISO-8859-1", "\xC3\xA9", "\xE9"},                       // é
    {"ISO-8859-2", "\xC5\x82", "\xB3"},                       // ł
    {"ISO-8859-5", "\xD0\x9F", "\xBF"},                       // П
    {"ISO-8859-15", "\xE2\x82\xAC", "\xA4"},                  // €
    {"KOI8-R", "\xD0\x9F\xD1\x80\xD0\xB8", "\xF0\xD2\xC9"},   // При
    {"437", "\xC3\xA9\xE2\x94\x80", "\x82\xC4"},              // é─
    {"850", "\xC3\xA9\xC3\x98", "\x82\x9D"},                  // éØ
};

TEST(OfferedCodePages, SystemFirstThenEachListedOnce) {
    const std::vector<CodePageChoice> offered = OfferedCodePages();
    // An ASSERT, as front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(offered.empty());
    EXPECT_TRUE(offered.front().isSystem);
    EXPECT_TRUE(offered.front().description.starts_with("System: ")) << offered.front().description;
    EXPECT_EQ(offered.front().name, CodePage::ForCurrentLocale().Name());
    for (const Sample& sample : kSamples) {
        // Counts over the whole list with the system's entry included, so a code page that is the
        // system's own must not be listed a second time further down.
        const auto count = std::count_if(offered.begin(), offered.end(),
                                         [&](const CodePageChoice& c) { return c.name == sample.codePage; });
        // Where the code page may be missing, the count is compared with itself and so is not
        // restricted.
        EXPECT_EQ(count, MayBeMissing(sample.codePage) ? count : 1) << sample.codePage;
    }
    const auto byName = [&](const char* name) {
        // The iterators point into `offered`, which does not change, so comparing two of them with
        // < compares places in the list.
        return std::find_if(offered.begin(), offered.end(),
                            [&](const CodePageChoice& c) { return c.name == name; });
    };
    EXPECT_EQ(byName("932")->description, "932 (Japanese, Shift_JIS)");
    EXPECT_LT(byName("UTF-8"), byName("932"));
}

TEST(OfferedCodePages, UsersNamesFindTheirCodePage) {
    // Upper and lower case, a prefix such as cp, windows- or IBM, and common aliases lead to the
    // one name used in the list.
    const std::pair<const char*, const char*> cases[] = {
        {"949", "949"},
        {"cp949", "949"},
        {"UHC", "949"},
        {"windows-1252", "1252"},
        {"utf8", "UTF-8"},
        {"Shift_JIS", "932"},
        {"sjis", "932"},
        {"big5", "950"},
        {"gbk", "936"},
        {"latin1", "ISO-8859-1"},
        {"iso8859-15", "ISO-8859-15"},
        {"koi8-r", "KOI8-R"},
        {"IBM437", "437"},
        {"cp850", "850"},
    };
    for (const auto& [userName, name] : cases) {
        const std::optional<CodePageChoice> found = FindOfferedCodePage(userName);
        // An ASSERT, since the next line reads through the optional, which is undefined when it is
        // empty.
        ASSERT_TRUE(found.has_value()) << userName;
        EXPECT_EQ(found->name, name) << userName;
        // The code page reports the list's name and not the spelling it was made from, so names
        // can be compared with the entries on offer.
        EXPECT_EQ(CodePage(userName).Name(), name) << userName;
    }
    // 94 and cp9490 are one digit short of and one digit beyond 949: a name has to match as a
    // whole.
    for (const char* unknown : {"", "94", "cp9490", "UTF-16", "EBCDIC"})
        EXPECT_FALSE(FindOfferedCodePage(unknown).has_value()) << unknown;
}

TEST(OfferedCodePages, SamplesOfEachScriptConvertBothWays) {
    for (const Sample& sample : kSamples) {
        if (MayBeMissing(sample.codePage) && !FindOfferedCodePage(sample.codePage)) continue;
        const CodePage codePage(sample.codePage);
        EXPECT_EQ(codePage.ToBytes(sample.text), sample.bytes) << sample.codePage;
        EXPECT_EQ(codePage.ToText(sample.bytes), sample.text) << sample.codePage;
        // Holds for 949 and 932 too, though their pairs can end in an ASCII value such as 63. It
        // therefore does not promise that each byte below 80 is a character of its own.
        EXPECT_TRUE(codePage.KeepsAscii()) << sample.codePage;
    }
}

// Every character a code page can write reads back as itself.
TEST(OfferedCodePages, EachRoundTripsItsOwnCharacters) {
    for (const CodePageChoice& choice : OfferedCodePages()) {
        const CodePage codePage(choice.name);
        std::size_t characters = 0;
        // Covers U+0000 to U+FFFF without the surrogates D800 to DFFF, which are not characters.
        // `bytes` starts empty for each code point, so it holds that one character alone.
        for (char32_t c = 0; c < 0x10000; ++c) {
            std::string bytes;
            if ((c >= 0xD800 && c <= 0xDFFF) || !codePage.AppendCharacter(c, bytes)) continue;
            ++characters;
            // Two characters written as the same bytes could not both read back, so a conversion
            // to a mere lookalike would fail here. The length must cover all the bytes written,
            // with none left over.
            const CodePage::Character read = codePage.FirstCharacter(bytes);
            ASSERT_TRUE(read.valid && read.codePoint == c && read.length == bytes.size())
                << choice.name << " U+" << std::hex << static_cast<unsigned>(c);
        }
        // A code page that wrote nothing would pass the loop without a single check; 128 is the
        // size of ASCII.
        EXPECT_GE(characters, 128u) << choice.name;
    }
}

TEST(Transcode, ReplacesAndCountsWhatTheOtherCodePageCannotHold) {
    const CodePage utf8("UTF-8"), cp949("949"), cp1252("1252");
    struct Case {
        // The cases hold references, so the code pages above must stay alive until the loop is
        // done.
        const CodePage& from;
        const CodePage& to;
        std::string text;
        InvalidBytes invalid;
        std::string result;
        std::size_t invalidBytes;
        std::size_t unheld;
    };
    // Losses are counted in bytes on the reading side and in characters on the writing side. In
    // the third case the emoji is one unheld character and FF one invalid byte; the mark for FF
    // also ends up as '?', yet it is not counted again as unheld. Under kKeep the invalid bytes go
    // through unchanged and count as no loss.
    const Case cases[] = {
        {utf8, cp949, "a\xED\x95\x9C\xEA\xB8\x80\r\n", InvalidBytes::kReplace, "a\xC7\xD1\xB1\xDB\r\n", 0, 0},
        {cp949, utf8, "\xC7\xD1\xB1\xDB", InvalidBytes::kReplace, "\xED\x95\x9C\xEA\xB8\x80", 0, 0},
        // a character 949 lacks, and a byte that is no UTF-8: 949 has no U+FFFD either
        {utf8, cp949, "\xF0\x9F\x98\x80x\xFF", InvalidBytes::kReplace, "?x?", 1, 1},
        // the unmapped pair and a lone lead byte: each byte marked, the rest read
        {cp949, utf8,
         "\xA2\xE8"
         "A\xC7",
         InvalidBytes::kReplace, kReplacement + kReplacement + "A" + kReplacement, 3, 0},
        {cp949, utf8,
         "\xA2\xE8"
         "A",
         InvalidBytes::kKeep,
         "\xA2\xE8"
         "A",
         0, 0},
        {cp949, cp1252,
         "\xC7\xD1"
         "caf\xA8\xA1",
         InvalidBytes::kReplace, "?caf\xC6", 0, 1},  // 한, then Æ
        {utf8, utf8, "\xED\x95", InvalidBytes::kReplace, kReplacement + kReplacement, 2, 0},
    };
    for (const Case& c : cases) {
        // The old content must be replaced, not added to.
        std::string out = "old";
        const TranscodeLosses losses = Transcode(c.from, c.to, c.text, out, c.invalid);
        EXPECT_EQ(losses.invalidBytes, c.invalidBytes) << c.text;
        EXPECT_EQ(losses.unheldCharacters, c.unheld) << c.text;
        EXPECT_EQ(out, c.result) << c.text;
    }
}

TEST(Transcode, ATextInPiecesCutAfterLineBreaksGivesWhatTheWholeGives) {
    // Rows of characters of every length, invalid bytes and lone lead
    // bytes at a row's end, cut after every CR LF pair in turn and after all.
    const CodePage utf8("UTF-8"), cp949("949"), cp932("932"), cp1252("1252");
    // Several rows end in the beginning of a character: E2 82 is an unfinished UTF-8 sequence and
    // 81 a lead byte in 932 and 949. CR and LF cannot be the second byte of a pair in these code
    // pages, so a character does not run across a cut, and the pieces can be converted one by one.
    const std::string text =
        "a\xED\x95\x9C\r\n\xC7\xD1\xB1\xDB\xFF\r\n\xE2\x82\r\n\x81\r\nx\xF0\x9F\x98\x80\r\n\r\nend\xC7";
    std::vector<std::size_t> cuts;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        cuts.push_back(at + 2);
    for (const CodePage* from : {&utf8, &cp949, &cp932, &cp1252}) {
        for (const CodePage* to : {&utf8, &cp949, &cp1252}) {
            for (const InvalidBytes invalid : {InvalidBytes::kKeep, InvalidBytes::kReplace}) {
                std::string whole;
                const TranscodeLosses wholeLosses = Transcode(*from, *to, text, whole, invalid);
                // The text has six breaks. Values 0 to 5 cut at that one break and give two
                // pieces; 6 takes all the cuts and gives seven.
                for (std::size_t cut = 0; cut <= cuts.size(); ++cut) {
                    // One cut, or (past the last) all of them.
                    std::vector<std::string_view> pieces;
                    std::size_t start = 0;
                    for (std::size_t i = 0; i < cuts.size(); ++i) {
                        if (cut < cuts.size() && i != cut) continue;
                        pieces.push_back(std::string_view(text).substr(start, cuts[i] - start));
                        // Moves on just when a cut is taken, so the text of skipped cuts stays in
                        // the piece that is still open.
                        start = cuts[i];
                    }
                    // The rest behind the last cut taken. Without it the final row, which has no
                    // break and ends in a lone C7, would be lost.
                    pieces.push_back(std::string_view(text).substr(start));
                    std::string out = "old";
                    const TranscodeLosses losses = Transcode(*from, *to, pieces, out, invalid);
                    EXPECT_EQ(out, whole) << from->Name() << " to " << to->Name() << ", cut " << cut;
                    // The losses of the pieces must add up to those of the whole, so a row
                    // converted twice or left out would show here too.
                    EXPECT_EQ(losses.Total(), wholeLosses.Total());
                }
            }
        }
    }
}

}  // namespace
}  // namespace hexlines
