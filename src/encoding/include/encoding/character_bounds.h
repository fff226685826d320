#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "encoding/code_page.h"

namespace hexlines {

// Where the characters of a line begin and end, read as a text area reads
// them (CodePage::FirstCharacter from the line's start), found near the
// byte asked about: behind the nearest byte that ends a character wherever
// it stands (in UTF-8 any byte but a continuation byte begins one). A run
// of double-byte characters with no such byte in it is walked from where
// it begins.
class CharacterBounds {
public:
    explicit CharacterBounds(const CodePage& codePage) : codePage_(codePage) {}

    // The start of the character that holds byte `at` of `line`.
    std::size_t StartOf(std::string_view line, std::size_t at) const;
    // Bytes [begin, end) of `line` widened to the whole characters they
    // touch.
    std::pair<std::size_t, std::size_t> Widen(std::string_view line, std::size_t begin,
                                              std::size_t end) const;

private:
    const CodePage& codePage_;
};

}  // namespace hexlines
