/*
 * Runs MessageWithFullStop over a table: a full stop is added only when the last byte sorts above
 * '.', so "bang!" and an empty message stay as they are.
 */
#include "codec/errors.h"

#include <gtest/gtest.h>

namespace hexlines {
namespace {

TEST(MessageWithFullStop, AddedAfterAnythingAboveAFullStop) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // The last byte counts as unsigned: 0xD1 gets its full stop.
    const Case cases[] = {
        {"'$4x' is not a valid integer value", "'$4x' is not a valid integer value."},
        {"ends.", "ends."},
        {"blank ", "blank "},
        {"bang!", "bang!"},
        {"(paren)", "(paren)"},
        {"digit 1", "digit 1."},
        {"colon:", "colon:."},
        {"what?", "what?."},
        {"a/", "a/."},
        {"", ""},
        {"\xC7\xD1", "\xC7\xD1."},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageWithFullStop(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace hexlines
