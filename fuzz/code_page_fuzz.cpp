// Any result bytes shown under UTF-8 and CP949: the display text accounts
// for every byte, a character or a mark for each.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/code_page.h"

namespace {

using namespace hexlines;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Turns control pictures back into their bytes.
std::string WithoutPictures(const std::string& display) {
    std::string bytes;
    for (std::size_t i = 0; i < display.size(); ++i) {
        if (display.compare(i, 2, "\xE2\x90") == 0 && i + 2 < display.size()) {
            const auto last = static_cast<unsigned char>(display[i + 2]);
            if (last >= 0x80 && last <= 0x9F) {
                bytes += static_cast<char>(last - 0x80);
                i += 2;
                continue;
            }
            if (last == 0xA1) {
                bytes += '\x7F';
                i += 2;
                continue;
            }
        }
        bytes += display[i];
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CodePage utf8("UTF-8");
    static const CodePage cp949("CP949");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool holdsPictures = bytes.find("\xE2\x90") != std::string::npos;

    // UTF-8: the display is the bytes with control bytes pictured.
    const std::string shown = utf8.ToDisplay(bytes);
    if (!holdsPictures) Check(WithoutPictures(shown) == bytes);

    // CP949: each character shows as itself, each other byte as U+FFFD, so
    // converting back gives as many bytes, and the same ones when none was
    // replaced.
    const std::string shown949 = cp949.ToDisplay(bytes);
    if (!holdsPictures) {
        const std::string back = cp949.ToBytes(WithoutPictures(shown949));
        Check(back.size() == bytes.size());
        if (shown949.find("\xEF\xBF\xBD") == std::string::npos) Check(back == bytes);
    }

    // Any widget text converts to bytes without failing.
    (void)cp949.ToBytes(bytes);
    (void)utf8.ToBytes(bytes);
    return 0;
}
