#include "commands/stream_commands.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "codec/hex_kernels.h"

namespace hexlines {
namespace {

// A line shorter than this is cheaper a byte at a time than through the
// SIMD kernel, and so is the stretch behind it, which is likely more short
// lines.
constexpr std::size_t kShortestKernelRun = 16;
constexpr std::size_t kShortLinesStretch = 64;

// The two digits of each byte; a LF stands for itself (its second byte is
// overwritten by what follows).
constexpr std::array<std::array<char, 2>, 256> kPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t byte = 0; byte < 256; ++byte) pairs[byte] = {kDigits[byte >> 4], kDigits[byte & 15]};
    pairs['\n'] = {'\n', '\n'};
    return pairs;
}();

// Bytes as digit pairs and LF as LF, a CR LF as LF: `previous` is the byte
// before data[0] ('\r' when a CR's digits were written just before `out`).
char* ConvertBytes(const unsigned char* data, std::size_t size, unsigned previous, char* out) {
    // Without branches: a LF writes one byte, and steps back over the
    // digits of a CR right before it.
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned byte = data[i];
        const int lineFeed = byte == '\n';
        const int back = 2 * (lineFeed & static_cast<int>(previous == '\r'));
        std::memcpy(out - back, kPairs[byte].data(), 2);
        out += 2 - lineFeed - back;
        previous = byte;
    }
    return out;
}

}  // namespace

char* StreamToHex::Convert(const unsigned char* data, std::size_t size, char* out) const {
    // Long lines go through the SIMD kernel from LF to LF; short ones, and
    // the stretch behind them, byte by byte.
    unsigned previous = crHeld_ ? '\r' : 0;
    std::size_t at = 0;
    while (at < size) {
        const void* found = std::memchr(data + at, '\n', size - at);
        const std::size_t lineFeed =
            found != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data)
                             : size;
        if (lineFeed - at < kShortestKernelRun) {
            const std::size_t end = std::min(size, at + kShortLinesStretch);
            out = ConvertBytes(data + at, end - at, previous, out);
            previous = data[end - 1];
            at = end;
            continue;
        }
        kernels::EncodeHex(reinterpret_cast<const char*>(data + at), lineFeed - at, out);
        out += 2 * (lineFeed - at);
        previous = data[lineFeed - 1];
        if (lineFeed == size) break;
        out = ConvertBytes(data + lineFeed, 1, previous, out);
        previous = '\n';
        at = lineFeed + 1;
    }
    return out;
}

char* StreamToHex::Feed(std::string_view block, char* out) {
    if (block.empty()) return out;
    if (crHeld_) {  // its digits, taken back below if a LF follows
        std::memcpy(out, kPairs['\r'].data(), 2);
        out += 2;
    }
    out = Convert(reinterpret_cast<const unsigned char*>(block.data()), block.size(), out);
    // A CR at the end waits for the next block to say what it is.
    crHeld_ = block.back() == '\r';
    if (crHeld_) out -= 2;
    lineOpen_ = block.back() != '\n';
    return out;
}

char* StreamToHex::Finish(char* out) {
    if (crHeld_) {
        std::memcpy(out, kPairs['\r'].data(), 2);
        out += 2;
    }
    if (lineOpen_) *out++ = '\n';
    crHeld_ = lineOpen_ = false;
    return out;
}

}  // namespace hexlines
