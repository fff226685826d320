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

// The lines, each followed by its break.
std::vector<std::string> Split(std::string_view stream, std::uint8_t seed) {
    // Holds two entries for each line, the text and then its break, so the size is even and a
    // line's break is at the next index.
    std::vector<std::string> lines;
    LineSplitter splitter;
    const LineSplitter::BatchHandler collect = [&](const InputLineList& batch) {
        for (std::size_t i = 0; i < batch.Count(); ++i) {
            // Builds strings of its own, so the result does not depend on the batch after the
            // handler returns.
            lines.emplace_back(batch.Get(i));
            lines.emplace_back(splitter.BreakOf(i));
        }
    };
    std::size_t at = 0;
    unsigned state = seed;
    while (at < stream.size()) {
        // Seed 0 feeds the whole stream at once; another seed gives chunks of 1 to 23 bytes, which
        // can part a CR from its LF.
        const std::size_t size = seed == 0 ? stream.size() : 1 + (state = state * 1103515245u + 12345u) % 23;
        const std::size_t take = std::min(size, stream.size() - at);
        splitter.Feed(stream.substr(at, take), collect);
        at += take;
    }
    // Hands over what is still held back, such as a last line without a break.
    splitter.Finish(collect);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> whole = Split(stream, 0);
    // Seed 0 would repeat the whole-stream split, so it is replaced by 1.
    Check(Split(stream, data[0] == 0 ? 1 : data[0]) == whole);

    std::size_t lfs = 0;
    for (const char c : stream) lfs += c == '\n';
    std::string joined;
    for (std::size_t i = 0; i < whole.size(); i += 2) {
        Check(!(whole[i].ends_with('\r') && whole[i + 1] == "\n"));  // a CR before a LF is the break's
        // Only the last line may lack a break.
        Check(whole[i + 1] == "\n" || whole[i + 1] == "\r\n" ||
              (whole[i + 1].empty() && i + 2 == whole.size()));
        joined += whole[i] + whole[i + 1];
    }
    Check(joined == stream);
    // "a\nb" has one LF and an unended tail, so two lines; "a\n" has one, and an empty stream
    // none.
    Check(whole.size() / 2 == lfs + (stream.empty() || stream.back() == '\n' ? 0 : 1));
    return 0;
}
