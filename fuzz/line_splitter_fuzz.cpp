// Any stream in any chunking splits into the same lines, and the lines with
// their breaks account for every byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/line_splitter.h"

namespace {

using namespace hexlines;

void Check(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::string> Split(std::string_view stream, std::uint8_t seed) {
    std::vector<std::string> lines;
    const LineSplitter::BatchHandler collect = [&](const InputLineList& batch) {
        // Each line is copied into a string of its own, so the result does not depend on the batch
        // after the handler returns.
        for (std::size_t i = 0; i < batch.Count(); ++i) lines.emplace_back(batch.Get(i));
    };
    LineSplitter splitter;
    std::size_t at = 0;
    unsigned state = seed;
    while (at < stream.size()) {
        // Seed 0 feeds the whole stream at once; any other seed feeds pieces of 1 to 23 bytes,
        // which can part a CR from its LF.
        const std::size_t size = seed == 0 ? stream.size() : 1 + (state = state * 1103515245u + 12345u) % 23;
        const std::size_t take = std::min(size, stream.size() - at);
        splitter.Feed(stream.substr(at, take), collect);
        at += take;
    }
    splitter.Finish(collect);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> whole = Split(stream, 0);
    // A first byte of 0 is changed to 1, since seed 0 would only repeat the uncut split.
    Check(Split(stream, data[0] == 0 ? 1 : data[0]) == whole);

    std::size_t lfs = 0, crLfs = 0, lineBytes = 0;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        if (stream[i] != '\n') continue;
        ++lfs;
        if (i > 0 && stream[i - 1] == '\r') ++crLfs;
    }
    for (const auto& line : whole) lineBytes += line.size();
    // For "a\r\nb" that is 2 line bytes, 1 LF and 1 CR, 4 in all. A CR not right before an LF must
    // stay in its line.
    Check(lineBytes + lfs + crLfs == stream.size());
    // An unended last line counts, but nothing follows a final LF, and an empty stream has no
    // lines.
    Check(whole.size() == lfs + (stream.empty() || stream.back() == '\n' ? 0 : 1));
    return 0;
}
