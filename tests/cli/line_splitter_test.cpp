#include "cli/line_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace hexlines {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Splits `stream` fed in chunks of the given sizes, in turn. With a piece
// size, a line's pieces and its last part are joined again, and `longest`
// tells the most the splitter held of a line at once.
Lines SplitInChunks(const std::string& stream, const std::vector<std::size_t>& chunkSizes,
                    std::size_t pieceSize = 0, std::size_t* longestPiece = nullptr) {
    Lines lines;
    std::string pieces;
    const LineSplitter::BatchHandler collect = [&](const InputLineList& batch) {
        for (std::size_t i = 0; i < batch.Count(); ++i) {
            lines.push_back(pieces + std::string(batch.Get(i)));
            pieces.clear();
        }
    };
    const LineSplitter::PieceHandler gather = [&](std::string_view piece) {
        pieces.append(piece);
        if (longestPiece != nullptr) *longestPiece = std::max(*longestPiece, piece.size());
    };
    LineSplitter splitter = pieceSize > 0 ? LineSplitter(gather, pieceSize) : LineSplitter();
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        const std::size_t size = std::min(chunkSizes[i % chunkSizes.size()], stream.size() - at);
        splitter.Feed(std::string_view(stream).substr(at, size), collect);
        at += size;
    }
    splitter.Finish(collect);
    return lines;
}

TEST(LineSplitter, EndsLinesAtLfWithAnOptionalCr) {
    struct Case {
        std::string stream;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"abc\n", {"abc"}},
        {"abc\r\n", {"abc"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\rb\r\r\n", {"a\rb\r"}},
        {"tail\r", {"tail\r"}},
        {"\0\n\0"s, {"\0"s, "\0"s}},
    };
    for (const auto& c : cases) {
        for (std::size_t chunk : {1u, 2u, 3u, 1000u})
            EXPECT_EQ(SplitInChunks(c.stream, {chunk}), c.lines) << chunk;
    }
}

TEST(LineSplitter, ALongLineGoesOnInPiecesAndKeepsItsBreak) {
    // The CR that ends a piece may start the CR LF break: it is not handed on.
    EXPECT_EQ(SplitInChunks("aaaa\r\nb", {5, 2}, 2), (Lines{"aaaa", "b"}));
    EXPECT_EQ(SplitInChunks("aaaa\rb\n", {5, 2}, 2), (Lines{"aaaa\rb"}));
    const std::string line(100000, 'x');
    std::size_t longest = 0;
    EXPECT_EQ(SplitInChunks(line + "\n" + line, {4096}, 8192, &longest), (Lines{line, line}));
    EXPECT_LT(longest, 8192u + 4096u);  // held no more than a piece and a chunk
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
        ASSERT_EQ(SplitInChunks(stream, sizes, 5), whole) << round;  // a line in pieces joins up again
    }
}

}  // namespace
}  // namespace hexlines
