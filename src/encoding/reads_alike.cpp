#include "encoding/reads_alike.h"

#include <algorithm>
#include <cstddef>

namespace hexlines {

bool ReadsAlike(const CodePage& one, const CodePage& other, std::string_view bytes) {
    if (one.Name() == other.Name()) return true;
    if (!one.KeepsAscii() || !other.KeepsAscii()) return false;
    // A block's bytes or'ed together, which compilers do a vector at a
    // time: a text of hundreds of megabytes is told in milliseconds.
    constexpr std::size_t kBlock = 4096;
    for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
        const std::string_view block = bytes.substr(at, std::min(kBlock, bytes.size() - at));
        unsigned char high = 0;
        for (const char byte : block) high |= static_cast<unsigned char>(byte);
        if (high >= 0x80) return false;
    }
    return true;
}

}  // namespace hexlines
