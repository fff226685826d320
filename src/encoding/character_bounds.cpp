/*
 * Finds the whole character around a byte by stepping back to a place where a character can be
 * read from, then reading forward; Widen() does this for both ends of a range.
 */
#include "encoding/character_bounds.h"

#include <algorithm>

namespace hexlines {
namespace {

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::size_t CharacterBounds::StartOf(std::string_view line, std::size_t at) const {
    std::size_t from = at;
    if (codePage_.IsUtf8()) {
        // A character takes at most three continuation bytes.
        while (from > 0 && at - from < 3 && IsContinuation(line[from])) --from;
        if (IsContinuation(line[from])) return at;  // no lead byte reaches it
    } else {
        while (from > 0 && codePage_.MayStartLongerCharacter(static_cast<unsigned char>(line[from - 1])))
            --from;
    }
    // In UTF-8 "A\x80" asked about byte 1, the walk starts at 0, reads A alone and returns 1.
    for (;;) {
        const std::size_t length = codePage_.FirstCharacter(line.substr(from)).length;
        if (from + length > at) return from;
        from += length;
    }
}

std::pair<std::size_t, std::size_t> CharacterBounds::Widen(std::string_view line, std::size_t begin,
                                                           std::size_t end) const {
    if (begin >= end || begin >= line.size()) return {begin, end};
    end = std::min(end, line.size());
    const std::size_t first = StartOf(line, begin);
    // `end` itself is outside the range: [1, 2) within a three-byte character at 0 gives [0, 3).
    const std::size_t last = StartOf(line, end - 1);
    return {first, last + codePage_.FirstCharacter(line.substr(last)).length};
}

}  // namespace hexlines
