/*
 * Checks how control bytes are made visible in text and which short name and picture each has. The
 * expected pictures are the UTF-8 form of U+2400 plus the byte, except for 7F, whose picture is
 * U+2421.
 */
#include "ui/control_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace hexlines {
namespace {

using namespace std::string_literals;

const std::string kNulPicture = "\xE2\x90\x80";
const std::string kCrPicture = "\xE2\x90\x8D";
const std::string kLfPicture = "\xE2\x90\x8A";
const std::string kEscPicture = "\xE2\x90\x9B";
const std::string kDelPicture = "\xE2\x90\xA1";

TEST(ControlPictures, ControlBytesBecomePicturesAndCrLfStaysABreak) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // In CR CR LF LF the middle two are a break and stay, so only the outer two become pictures.
    // TAB stays as it is.
    const Case cases[] = {
        {"A\0B"s, "A" + kNulPicture + "B"},
        {"a\rb", "a" + kCrPicture + "b"},
        {"a\nb", "a" + kLfPicture + "b"},
        {"\n\r", kLfPicture + kCrPicture},
        {"a\r\nb", "a\r\nb"},
        {"\r\r\n\n", kCrPicture + "\r\n" + kLfPicture},
        {"\t\x1B\x7F", "\t" + kEscPicture + kDelPicture},
        {"\xED\x95\x9C", "\xED\x95\x9C"},  // characters and raw bytes stay
        {"\xFF\xC3"
         "A",
         "\xFF\xC3"
         "A"},
        {"0123456789abcdef\x01", "0123456789abcdef\xE2\x90\x81"},  // past the eight-byte scan
    };
    for (const auto& c : cases) {
        // New for each case, so text left by an earlier one cannot pass for a result.
        std::string storage;
        EXPECT_EQ(WithControlPictures(c.text, storage), c.shown) << c.text;
    }
}

TEST(ControlPictures, NamesAndPicturesOfTheControlBytes) {
    struct Case {
        unsigned char byte;
        const char* name;
        std::string picture;
    };
    const Case cases[] = {
        {0x00, "NUL", kNulPicture}, {0x0A, "LF", kLfPicture},     {0x0D, "CR", kCrPicture},
        {0x1B, "ESC", kEscPicture}, {0x1F, "US", "\xE2\x90\x9F"}, {0x7F, "DEL", kDelPicture},
    };
    for (const auto& c : cases) {
        // Compares the characters of the name, not the pointers.
        EXPECT_STREQ(ControlMnemonic(c.byte), c.name);
        EXPECT_EQ(ControlPicture(c.byte), c.picture) << c.name;
    }
}

}  // namespace
}  // namespace hexlines
