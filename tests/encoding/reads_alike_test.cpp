/*
 * Checks when the same bytes read as the same text in two code pages: ASCII does across the
 * different pages tried here, while a high byte needs the same page on both sides.
 */
#include "encoding/reads_alike.h"

#include <gtest/gtest.h>

#include <string>

namespace hexlines {
namespace {

using namespace std::string_literals;

TEST(ReadsAlike, AsciiBytesInCodePagesThatKeepAsciiAndAnyBytesInTheSameCodePage) {
    const CodePage utf8("UTF-8"), cp949("949"), latin("1252");
    const std::string ascii = "0123456789ABCDEF\r\n\t\x01\x7F"s + std::string(10000, 'x');
    struct Case {
        const CodePage& one;
        const CodePage& other;
        std::string bytes;
        bool alike;
    };
    // `ascii` has 10021 bytes; cut to 4097 it puts \xE9 at index 4097, just inside the second
    // block, with more ASCII behind it.
    const Case cases[] = {
        {utf8, cp949, "", true},
        {utf8, cp949, ascii, true},
        {cp949, latin, ascii, true},
        {utf8, cp949, "\xC7\xD1", false},
        // A high byte anywhere: the first, the last, past a block of 4096.
        {utf8, cp949, "\x80" + ascii, false},
        {utf8, cp949, ascii + "\xFF", false},
        {utf8, latin, ascii.substr(0, 4097) + "\xE9" + ascii, false},
        {cp949, cp949, "\xC7\xD1\xFF", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadsAlike(c.one, c.other, c.bytes), c.alike) << c.one.Name() << " " << c.other.Name();
        // Asked again with the pages swapped, as their order must not change the answer.
        EXPECT_EQ(ReadsAlike(c.other, c.one, c.bytes), c.alike) << c.other.Name() << " " << c.one.Name();
    }
}

}  // namespace
}  // namespace hexlines
