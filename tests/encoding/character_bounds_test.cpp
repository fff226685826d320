#include "encoding/character_bounds.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace hexlines {
namespace {

// Each case widens a span to the characters that hold it; the naive answer
// walks the line from its start.
TEST(CharacterBoundsTest, WidensToWholeCharacters) {
    const struct {
        const char* codePage;
        std::string line;
        std::pair<std::size_t, std::size_t> span, widened;
    } cases[] = {
        {"949", "a\xC7\xD1z", {2, 3}, {1, 3}},              // the trail byte of 한
        {"949", "\xC7\xD1\xB1\xDB", {1, 3}, {0, 4}},        // across two characters
        {"949", "\xC7\xD1\xB1\xDB", {2, 3}, {2, 4}},        // a lead after a trail
        {"949", "\x81\x41", {1, 2}, {0, 2}},                // an ASCII trail byte
        {"949", "x\xC7", {1, 2}, {1, 2}},                   // a lone lead at the end
        {"UTF-8", "a\xED\x95\x9C", {3, 4}, {1, 4}},         // the last byte of 한
        {"UTF-8", "\xF0\x9F\x98\x80!", {2, 3}, {0, 4}},     // four bytes
        {"UTF-8", "\x80\x80\x80\x80\x80", {4, 5}, {4, 5}},  // stray continuation bytes
        {"UTF-8", "\xED\x95z", {1, 2}, {1, 2}},             // a broken sequence: bytes alone
        {"ISO-8859-1", "\xE9\xE9", {1, 2}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage + std::string(" ") + std::to_string(c.span.first));
        const CodePage codePage(c.codePage);
        EXPECT_EQ(CharacterBounds(codePage).Widen(c.line, c.span.first, c.span.second), c.widened);
    }
}

}  // namespace
}  // namespace hexlines
