#pragma once

#include <cstddef>
#include <string_view>

namespace hexlines {

// "String -> Hex" over a stream that arrives in blocks of any size: the
// lines StringLinesToHex gives for the stream's lines (a line ends at LF;
// a CR right before the LF belongs to the break; a last line without LF is
// a line), each ended by LF. A block is converted in one pass, without
// splitting it into lines: every byte becomes its two digits, a break
// becomes LF. Its memory is that of one block's result, whatever the lines.
class StreamToHex {
public:
    // The most bytes Feed writes for a block of `size` bytes, and Finish.
    static constexpr std::size_t MostOutput(std::size_t size) { return 2 * size + 2; }
    static constexpr std::size_t kMostFinish = 3;

    // Writes the hex of `block` from `out` on; returns where it ends.
    char* Feed(std::string_view block, char* out);
    // Ends a last line that has no LF.
    char* Finish(char* out);

private:
    // Converts [data, data + size) to `out`; returns its end.
    char* Convert(const unsigned char* data, std::size_t size, char* out) const;

    bool crHeld_ = false;    // the last block ended in a CR, which a LF may make a break
    bool lineOpen_ = false;  // bytes of a line without its LF so far
};

}  // namespace hexlines
