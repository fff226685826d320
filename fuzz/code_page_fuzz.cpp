// Any result bytes read as text under UTF-8 and CP949: the text accounts for
// every byte, a character or a mark for each; and converting between the
// two code pages keeps every character either can hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "encoding/code_page.h"

namespace {

using namespace hexlines;

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CodePage utf8("UTF-8");
    static const CodePage cp949("CP949");
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // UTF-8: the text is the bytes.
    Check(utf8.ToText(bytes) == bytes);

    // CP949: each character shows as itself, each other byte as U+FFFD, so
    // converting back gives as many bytes, and the same ones when none was
    // replaced.
    const std::string text949 = cp949.ToText(bytes);
    const std::string back = cp949.ToBytes(text949);
    Check(back.size() == bytes.size());
    if (text949.find("\xEF\xBF\xBD") == std::string::npos) Check(back == bytes);

    // Any widget text converts to bytes without failing.
    (void)cp949.ToBytes(bytes);
    (void)utf8.ToBytes(bytes);

    // 949 -> UTF-8 -> 949 keeps the bytes: every character of 949 is in
    // UTF-8, and kept invalid bytes stay themselves on the way back only
    // when nothing was invalid (a kept byte may join its neighbour).
    std::string asUtf8, again;
    const TranscodeLosses there = Transcode(cp949, utf8, bytes, asUtf8, InvalidBytes::kReplace);
    Check(there.unheldCharacters == 0);
    const TranscodeLosses back949 = Transcode(utf8, cp949, asUtf8, again, InvalidBytes::kReplace);
    Check(back949.invalidBytes == 0);
    if (there.invalidBytes == 0)
        Check(again == bytes && back949.unheldCharacters == 0);
    else
        Check(again.size() == bytes.size());  // each invalid byte became one '?'
    return 0;
}
