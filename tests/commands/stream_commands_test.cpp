#include "commands/stream_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/errors.h"
#include "commands/line_commands.h"
#include "string_sink.h"

namespace hexlines {
namespace {

using namespace std::string_literals;
using testing::RecordedLines;

// `stream` fed in blocks of `blockSize` bytes (0: all at once).
std::string Hex(const std::string& stream, std::size_t blockSize = 0) {
    StreamToHex encoder;
    std::string out(StreamToHex::MostOutput(stream.size()) * 2 + StreamToHex::kMostFinish, '\0');
    char* end = out.data();
    if (blockSize == 0) blockSize = stream.size() + 1;
    for (std::size_t at = 0; at < stream.size(); at += blockSize)
        end = encoder.Feed(std::string_view(stream).substr(at, blockSize), end);
    end = encoder.Finish(end);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

TEST(StreamToHex, EveryByteTwoDigitsEveryBreakAsItCame) {
    struct Case {
        std::string stream;
        std::string hex;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"a", "61"},                       // a last line without LF stays so
        {"\n\n", "\n\n"},                  // empty lines stay empty
        {"ab\r\ncd\n", "6162\r\n6364\n"},  // CR LF is a break
        {"a\rb\n\r", "610D62\n0D"},        // lone CRs are bytes, also at the end
        {"\r\r\n", "0D\r\n"},              // only the CR before the LF belongs to it
        {"\0\xFF\n"s, "00FF\n"},
    };
    for (const Case& c : cases) {
        for (const std::size_t block : {0u, 1u, 2u, 3u})
            EXPECT_EQ(Hex(c.stream, block), c.hex) << c.stream << " / " << block;
    }
}

TEST(StreamToHex, LongLinesAndWindowsFullOfBreaksGiveTheSame) {
    // Lines of every length from 0 to 200, ended by LF or CR LF, with a CR
    // inside: vectors with no break, one, and many.
    std::string stream, expected;
    for (int length = 0; length <= 200; ++length) {
        std::string line(static_cast<std::size_t>(length), static_cast<char>('A' + length % 26));
        if (length > 3) line[static_cast<std::size_t>(length / 2)] = '\r';
        stream += line + (length % 2 == 0 ? "\r\n" : "\n");
        for (const char c : line) {
            static const char kDigits[] = "0123456789ABCDEF";
            expected += kDigits[static_cast<unsigned char>(c) >> 4];
            expected += kDigits[static_cast<unsigned char>(c) & 15];
        }
        expected += length % 2 == 0 ? "\r\n" : "\n";
    }
    for (const std::size_t block : {0u, 1u, 63u, 64u, 65u, 1000u})
        EXPECT_EQ(Hex(stream, block), expected) << block;
}

struct Decoded {
    std::string text;
    std::size_t lines = 0;
    std::size_t errorLines = 0;
    bool failed = false;
};

Decoded FromHex(const std::string& stream, std::int32_t start, std::size_t blockSize = 0) {
    StreamFromHex decoder(start);
    testing::StringSink sink;
    Decoded decoded;
    if (blockSize == 0) blockSize = stream.size() + 1;
    try {
        for (std::size_t at = 0; at < stream.size(); at += blockSize)
            decoder.Feed(std::string_view(stream).substr(at, blockSize), sink);
        decoder.Finish(sink);
    } catch (const ConversionError&) {
        decoded.failed = true;
    }
    decoded.text = sink.text;
    decoded.lines = decoder.LinesDone();
    decoded.errorLines = decoder.ErrorLines();
    return decoded;
}

TEST(StreamFromHex, EachLineAsHexLinesToStringReadsItEndedAsItCame) {
    struct Case {
        std::string stream;
        std::int32_t start;
        std::string text;
        bool failed;
        std::size_t errorLines = 0;
    };
    const std::vector<Case> cases = {
        {"", 1, "", false},
        {"4142\n", 1, "AB\n", false},
        {"4142", 1, "AB", false},                        // a last line without LF
        {" 0x4142\t\r\n4\n\n", 1, "AB\r\n\n\n", false},  // trimmed, 0x, too short, empty
        {"4a\nZZ\r\n", 1, "-- Error --:4a\n-- Error --:ZZ\r\n", false, 2},
        {"XX4142\n", 3, "AB\n", false},        // cut at the start position
        {"41\r\n4x\n42\n", 1, "A\r\n", true},  // the run ends at 4x
        {"00FF0D0A\n", 1, "\0\xFF\r\n\n"s, false},
        {"414\n4142 \n0x\n4142ab\n41\r", 1, "-- Error --:414\nAB\n\n-- Error --:4142ab\nA", false, 2},
        {"XX4142\nXX41\n", 5, "B\n-- Error --:XX41\n", false, 1},  // cut only inside the line
        {"41x242\n", 1, "", true},
        {"414x\n", 1, "", true},
        // Lines either side of the length read in one pass, ended by CR LF.
        {std::string(32, '4') + "\r\n" + std::string(34, '4') + "\r\n", 1,
         std::string(16, 'D') + "\r\n" + std::string(17, 'D') + "\r\n", false},
        {"41\r\r\n\r\n\r", 1, "A\r\n\r\n", false},  // a CR before the break's is trimmed
    };
    for (const Case& c : cases) {
        for (const std::size_t block : {0u, 1u, 2u, 3u, 5u}) {
            const Decoded decoded = FromHex(c.stream, c.start, block);
            EXPECT_EQ(decoded.text, c.text) << c.stream << " / " << block;
            EXPECT_EQ(decoded.failed, c.failed) << c.stream << " / " << block;
            if (!c.failed) {
                EXPECT_EQ(decoded.errorLines, c.errorLines) << c.stream << " / " << block;
            }
        }
    }
    EXPECT_EQ(FromHex("41\r\n4x\n42\n", 1).lines, 1u);  // the failing line is the second
}

TEST(StreamFromHex, ALineLongerThanABlockIsReadWhole) {
    std::string hex, bytes;
    for (int i = 0; i < 100000; ++i) {
        hex += "4A";
        bytes += 'J';
    }
    EXPECT_EQ(FromHex(hex + "\r\n" + hex, 1, 4096).text, bytes + "\r\n" + bytes);
    EXPECT_EQ(FromHex(hex + "\n" + hex + "\r\n", 1, 4096).text, bytes + "\n" + bytes + "\r\n");
    // Long lines that turn out late not to be plain pairs give what the
    // line command gives for them.
    const std::string lines[] = {
        hex + "4", hex + "4a", hex + "x4",       hex + "4x",  hex + " ",    hex + "\r",
        " " + hex, "0x" + hex, "0x" + hex + "x", "0x4" + hex, "\t\r" + hex, hex.substr(0, 5000) + "\r" + hex,
    };
    for (const std::int32_t start : {1, 3, 4}) {
        for (const std::string& line : lines) {
            RecordedLines expected;
            bool failed = false;
            try {
                HexLinesToString(LineViews{{line}}, start, expected);
            } catch (const ConversionError&) {
                failed = true;
            }
            const std::string text = expected.lines.empty() ? "" : expected.lines.front();
            for (const std::size_t block : {4096u, 4095u}) {
                const Decoded decoded = FromHex(line, start, block);
                EXPECT_EQ(decoded.text, text) << line.substr(0, 4) << "…" << line.substr(line.size() - 4);
                EXPECT_EQ(decoded.failed, failed);
                const Decoded ended = FromHex(line + "\n", start, block);
                EXPECT_EQ(ended.text, line.ends_with('\r')
                                          ? FromHex(line.substr(0, line.size() - 1), start).text + "\r\n"
                                          : (failed ? "" : text + "\n"));
            }
        }
    }
}

}  // namespace
}  // namespace hexlines
