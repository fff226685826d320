// Find's search against a naive model: every place the needle stands,
// found by comparing it at each place, folded when case does not matter.
// The filter alone, Two-Way alone and the two together find the same first
// (last) match that counts at or after (ending at or before) a place, in a
// plain text and in a text area's pieces around its gap; a text repeated
// to a few hundred kilobytes lets Two-Way take over part way.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text_buffer/text_buffer.h"
#include "text_view/byte_search.h"

namespace {

using namespace hexlines;

char Folded(char byte, bool matchCase) {
    return !matchCase && byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

std::vector<std::size_t> NaiveMatches(const std::string& text, const std::string& needle, bool matchCase) {
    std::vector<std::size_t> found;
    for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < needle.size() && same; ++i)
            same = Folded(text[at + i], matchCase) == Folded(needle[i], matchCase);
        if (same) found.push_back(at);
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint8_t flags = data[0];
    const bool matchCase = (flags & 1) != 0;
    const bool repeat = (flags & 2) != 0;
    // Which matches count: all, or those at places of one residue.
    const std::size_t modulus = 1 + (flags >> 2) % 5;
    const std::size_t needleSize = 1 + data[1] % 40;
    const std::size_t rest = size - 3;
    if (rest < needleSize) return 0;
    const std::string needle(reinterpret_cast<const char*>(data) + 3, needleSize);
    std::string text(reinterpret_cast<const char*>(data) + 3 + needleSize, rest - needleSize);
    // Few letters make matches and near misses many.
    for (char& byte : text) byte = "aAb0F"[static_cast<unsigned char>(byte) % 5];
    std::string folded = needle;
    if (repeat && !text.empty()) {
        // Needle-like bytes, the needle itself here and there.
        std::string unit = text + needle.substr(0, needle.size() - 1);
        std::string longer;
        while (longer.size() < 300'000) longer += longer.size() % 7 == 0 ? needle : unit;
        text = std::move(longer);
    }
    const std::vector<std::size_t> matches = NaiveMatches(text, needle, matchCase);
    const auto counts = [&](std::size_t at) { return at % modulus == data[2] % modulus; };
    const std::size_t from = text.empty() ? 0 : (std::size_t{data[2]} * 7919) % (text.size() + 1);
    std::size_t forward = ByteSearch::kNone, backward = ByteSearch::kNone;
    std::size_t firstBy = ByteSearch::kNone, lastFrom = ByteSearch::kNone;
    for (const std::size_t at : matches) {
        if (!counts(at)) continue;
        if (at >= from && forward == ByteSearch::kNone) forward = at;
        if (at + needle.size() <= from) backward = at;
        if (at + needle.size() <= from && firstBy == ByteSearch::kNone) firstBy = at;
        if (at >= from) lastFrom = at;
    }

    TextBuffer buffer;
    buffer.SetBytes(text);
    if (!text.empty()) {
        // A change that leaves the bytes as they were and a gap inside.
        const std::size_t at = (std::size_t{data[1]} * 104729) % text.size();
        buffer.Replace(at, at + 1, std::string(1, text[at]));
    }
    for (const ByteSearch::Method method :
         {ByteSearch::Method::kBoth, ByteSearch::Method::kFilterOnly, ByteSearch::Method::kTwoWayOnly}) {
        // The filter alone is quadratic on a long text of near misses.
        if (method == ByteSearch::Method::kFilterOnly && text.size() > 10'000) continue;
        ByteSearch search(needle, matchCase);
        search.UseOnly(method);
        std::vector<std::size_t> told;
        const ByteSearch::Watch watch{[&](std::size_t at) {
                                          told.push_back(at);
                                          return counts(at);
                                      },
                                      {}};
        // Told of every match on its way, once, in order: none passed over.
        std::vector<std::size_t> onTheWay;
        for (const std::size_t at : matches)
            if (at >= from && at <= forward) onTheWay.push_back(at);
        Check(search.Forward(text, from, watch) == forward);
        Check(told == onTheWay);
        told.clear();
        Check(search.Forward(buffer, from, watch) == forward);
        // Around the gap a match across it may be looked at twice.
        for (const std::size_t at : told) Check(std::binary_search(matches.begin(), matches.end(), at));
        onTheWay.clear();
        for (auto at = matches.rbegin(); at != matches.rend(); ++at)
            if (*at + needle.size() <= from && (backward == ByteSearch::kNone || *at >= backward))
                onTheWay.push_back(*at);
        told.clear();
        Check(search.Backward(text, from, watch) == backward);
        Check(told == onTheWay);
        told.clear();
        Check(search.Backward(buffer, from, watch) == backward);
        for (const std::size_t at : told) Check(std::binary_search(matches.begin(), matches.end(), at));
        // Bounded: the first that ends by `from`, the last that starts at
        // or after it.
        Check(search.Forward(buffer, 0, watch, from) == firstBy);
        Check(search.Backward(buffer, text.size(), watch, from) == lastFrom);
    }
    return 0;
}
