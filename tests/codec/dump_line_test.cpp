#include "codec/dump_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codec/hex_format.h"

namespace hexlines {
namespace {

using namespace std::literals;

// What "Hex -> String" hands the reader: the line without bytes 0..32 at
// its ends.
std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= 32) line.remove_prefix(1);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.remove_suffix(1);
    return line;
}

std::optional<std::string> Read(std::string_view line) {
    std::string out = "kept";
    if (!AppendDumpLineDecoded(Trimmed(line), out)) {
        EXPECT_EQ(out, "kept") << line;
        return std::nullopt;
    }
    EXPECT_EQ(out.substr(0, 4), "kept");
    return out.substr(4);
}

struct Case {
    std::string_view line;
    std::optional<std::string> bytes;
};

void ExpectReadings(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) EXPECT_EQ(Read(c->line), c->bytes) << c->line;
}

TEST(DumpLine, ReadsTheLinesOfEachToolAsTheyWriteThem) {
    // Each written by the tool named, for "1234567890123456ABCDEFGHIJ\0\xFF  "
    // where it shows.
    const std::string whole = "1234567890123456", shortLast = "ABCDEFGHIJ\0\xFF  "s;
    const Case cases[] = {
        // xxd, xxd -g1, xxd -u: the text column of hex digits is no bytes.
        {"00000000: 3132 3334 3536 3738 3930 3132 3334 3536  1234567890123456", whole},
        {"00000010: 4142 4344 4546 4748 494a 00ff 2020       ABCDEFGHIJ..  ", shortLast},
        {"00000000: 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36  1234567890123456", whole},
        {"00000010: 41 42 43 44 45 46 47 48 49 4a 00 ff 20 20        ABCDEFGHIJ..  ", shortLast},
        {"00000010: 4142 4344 4546 4748 494A 00FF 2020       ABCDEFGHIJ..  ", shortLast},
        {"00000000: 3132 3334                                1234", "1234"},
        {"00000000: 4142 43                                  ABC", "ABC"},
        // hexdump -C, with its closing offset.
        {"00000000  31 32 33 34 35 36 37 38  39 30 31 32 33 34 35 36  |1234567890123456|", whole},
        {"00000010  41 42 43 44 45 46 47 48  49 4a 00 ff 20 20        |ABCDEFGHIJ..  |", shortLast},
        {"00000000  41 42 43                                          |ABC|", "ABC"},
        {"0000001e", ""},
        // od -A x -t x1z, od -A x -t x1, od -t x1 (an octal offset).
        {"000000 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36  >1234567890123456<", whole},
        {"000010 41 42 43 44 45 46 47 48 49 4a 00 ff 20 20        >ABCDEFGHIJ..  <", shortLast},
        {"00001e", ""},
        {"000000 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36", whole},
        {"000010 41 42 43 44 45 46 47 48 49 4a 00 ff 20 20", shortLast},
        {"0000020 41 42", "AB"},
        // Wireshark's copies: as hex and text, as hex only, the older
        // shape with a space in the middle of both; tshark -x; tcpdump -X.
        {"0000   45 00 00 3c 1c 46 40 00 40 06 b1 e6 ac 10 00 01   E..<.F@.@.......",
         "\x45\x00\x00\x3c\x1c\x46\x40\x00\x40\x06\xb1\xe6\xac\x10\x00\x01"s},
        {"0010   31 32 0a                                          12.", "12\n"},
        {"0000   45 00 00 3c", "\x45\x00\x00\x3c"s},
        {"10000   41", "A"},
        {"0000  45 00 00 3c 1c 46 40 00  40 06 b1 e6 ac 10 00 01   E..<.F@. @.......",
         "\x45\x00\x00\x3c\x1c\x46\x40\x00\x40\x06\xb1\xe6\xac\x10\x00\x01"s},
        {"0010  31 32 33 34 35 36 37 38  39                        12345678 9", "123456789"},
        {"0000  45 00 00 3c 1c 46 40 00  40 06", "\x45\x00\x00\x3c\x1c\x46\x40\x00\x40\x06"s},
        {"0000  31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36   1234567890123456", whole},
        {"0000  7c 7c 7c 7c 7c 7c 7c 7c  7c 7c                     |||||||| ||", "||||||||||"},
        {"\t0x0000:  4500 003c 1c46 4000 4006 b1e6 ac10 0001  E..<.F@.@.......",
         "\x45\x00\x00\x3c\x1c\x46\x40\x00\x40\x06\xb1\xe6\xac\x10\x00\x01"s},
        // Spaces at the text column's start look like the gap; a column of
        // spaces only is trimmed away with the line.
        {"00000000: 2078 20                                 x ", " x "},
        {"00000000  20 20 41                                          |  A|", "  A"},
        {"00000000: 2020 2020                                    ", "    "},
        // A byte beyond ASCII shown as itself (hexdump in a Latin-1 locale).
        {"00000000  e9 41                                             |\xE9"
         "A|",
         "\xE9"
         "A"},
    };
    ExpectReadings(std::begin(cases), std::end(cases));
}

TEST(DumpLine, RefusesWhatIsNoDumpLineAndWordsInTheMachinesOrder) {
    const Case cases[] = {
        {"*", std::nullopt},                                // hexdump's squeezed repeat
        {"41 42 43", std::nullopt},                         // no offset
        {"4142 4344", std::nullopt},                        // a short offset needs two spaces
        {"0000 ", std::nullopt},                            // nor may one stand alone
        {"0000000 4241 4443", std::nullopt},                // hexdump without -C
        {"000000 4241 4443", std::nullopt},                 // od -t x2
        {"00000000: 01000001 01000010  AB", std::nullopt},  // xxd -b
        {"00000000: 4142  AC", std::nullopt},               // a text column that is not the bytes
        {"00000000: 4142 4344  ABCDE", std::nullopt},       // nor longer than them
        {"00000000: 4142    4344  ABCD", std::nullopt},     // a gap inside the bytes
        {"00000000  41 42  43 44  |ABCD|", std::nullopt},   // only after the eighth byte
        {"00000000: 414", std::nullopt},                    // odd digits
        {"00000000: 41 4g", std::nullopt},
        {"00000000:41 42", "AB"},
        {"00000000  41 42 |AB|", std::nullopt},  // one space is no gap
        {"00000000000000000 41", std::nullopt},  // an offset of 17 digits
        {"0x:  41", std::nullopt},
        {"hello", std::nullopt},
        {"", std::nullopt},
    };
    ExpectReadings(std::begin(cases), std::end(cases));
}

TEST(DumpLine, WritesXxdLikeLinesThatReadBackEveryByteString) {
    EXPECT_EQ(StringToHex("AB\xAB\0 ~\x7F"s, {HexFormat::kDump, false}),
              "00000000: 41 42 AB 00 20 7E 7F  AB.. ~.");
    EXPECT_EQ(StringToHex("\xAB", {HexFormat::kDump, true}), "00000000: ab  .");
    EXPECT_EQ(StringToHex("", {HexFormat::kDump, false}), "");
    EXPECT_EQ(DumpLineSize(3), StringToHex("ABC", {HexFormat::kDump, false}).size());

    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    std::mt19937 random(7);
    std::vector<std::string> strings = {everyByte, " ", "  ", " x ", "........", "12345678 9", "|ab|", ">a<"};
    // Random lengths of random bytes, of spaces and digits (text columns
    // that look like gaps and hex), and of the column's own marks.
    for (const std::string_view alphabet : {std::string_view(everyByte), " 0123456789abcdef"sv, " .|><"sv}) {
        for (int i = 0; i < 2000; ++i) {
            std::string bytes(random() % 40 + 1, '\0');
            for (char& c : bytes) c = alphabet[random() % alphabet.size()];
            strings.push_back(bytes);
        }
    }
    for (const std::string& bytes : strings) {
        for (const bool lowerCase : {false, true}) {
            const std::string line = StringToHex(bytes, {HexFormat::kDump, lowerCase});
            ASSERT_EQ(line.size(), DumpLineSize(bytes.size()));
            EXPECT_EQ(Read(line), bytes) << line;
        }
    }
}

}  // namespace
}  // namespace hexlines
