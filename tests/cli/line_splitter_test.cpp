/*
 * Feeds byte streams to a LineSplitter in pieces and checks that the lines and their breaks do not
 * depend on where the pieces are cut. SplitInChunks drives one splitter through its Feed calls and
 * the closing Finish, gathering what the handler receives. The first test compares that with
 * written-out lines, the second with a single Feed of the whole stream.
 */
#include "cli/line_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace hexlines {
namespace {

using namespace std::string_literals;
// Each line with the break that ended it.
using Lines = std::vector<std::pair<std::string, std::string>>;

// Splits `stream` fed in chunks of the given sizes, in turn.
Lines SplitInChunks(const std::string& stream, const std::vector<std::size_t>& chunkSizes) {
    Lines lines;
    LineSplitter splitter;
    const LineSplitter::BatchHandler collect = [&](const InputLineList& batch) {
        // BreakOf takes the index within the current batch, so it is asked here, while the handler
        // runs.
        for (std::size_t i = 0; i < batch.Count(); ++i) lines.emplace_back(batch.Get(i), splitter.BreakOf(i));
    };
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        // Sizes are reused in a cycle and the last chunk is cut to what is left. The list must not
        // be empty, and with sizes of 0 only the loop would not end.
        const std::size_t size = std::min(chunkSizes[i % chunkSizes.size()], stream.size() - at);
        splitter.Feed(std::string_view(stream).substr(at, size), collect);
        at += size;
    }
    splitter.Finish(collect);
    return lines;
}

TEST(LineSplitter, EndsLinesAtLfWithAnOptionalCrAndKeepsEachBreak) {
    struct Case {
        std::string stream;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {{"abc", ""}}},
        {"abc\n", {{"abc", "\n"}}},
        {"abc\r\n", {{"abc", "\r\n"}}},
        {"\n", {{"", "\n"}}},
        {"\n\n", {{"", "\n"}, {"", "\n"}}},
        {"a\r\nb\nc", {{"a", "\r\n"}, {"b", "\n"}, {"c", ""}}},
        {"a\rb\r\r\n", {{"a\rb\r", "\r\n"}}},
        {"tail\r", {{"tail\r", ""}}},
        {"\0\n\0"s, {{"\0"s, "\n"}, {"\0"s, ""}}},
    };
    for (const auto& c : cases) {
        // Chunks of 1 put the CR and LF of "abc\r\n" into separate Feed calls.
        for (std::size_t chunk : {1u, 2u, 3u, 1000u})
            EXPECT_EQ(SplitInChunks(c.stream, {chunk}), c.lines) << chunk;
    }
}

TEST(LineSplitter, AnyChunkingGivesTheSameLines) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> pick(0, 5);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\xFF'};
    for (int round = 0; round < 200; ++round) {
        std::string stream(static_cast<std::size_t>(random() % 300), ' ');
        for (char& c : stream) c = alphabet[pick(random)];
        const Lines whole = SplitInChunks(stream, {stream.size() + 1});
        std::vector<std::size_t> sizes;
        for (int i = 0; i < 7; ++i) sizes.push_back(1 + random() % 17);
        ASSERT_EQ(SplitInChunks(stream, sizes), whole) << round;
    }
}

}  // namespace
}  // namespace hexlines
