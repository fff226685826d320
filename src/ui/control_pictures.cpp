#include "ui/control_pictures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace hexlines {
namespace {

std::uint8_t Byte(char c) {
    return static_cast<std::uint8_t>(c);
}

constexpr std::array<std::uint8_t, 256> MakePlainBytes() {
    std::array<std::uint8_t, 256> plain{};
    for (std::size_t b = 0x20; b < 256; ++b) plain[b] = 1;
    plain[0x7F] = 0;
    plain['\t'] = 1;
    return plain;
}
constexpr auto kPlainBytes = MakePlainBytes();

// 1 when the byte at `i` stays as it is (printable, a tab, or half of a CR
// LF pair), else 0. Written without branches: in binary results control
// bytes stand at random places, where branches mispredict.
unsigned StaysPlain(std::string_view text, std::size_t i) {
    const std::uint8_t b = Byte(text[i]);
    const std::uint8_t next = i + 1 < text.size() ? Byte(text[i + 1]) : 0;
    const std::uint8_t prev = i > 0 ? Byte(text[i - 1]) : 0;
    const unsigned crOfPair = static_cast<unsigned>(b == '\r') & static_cast<unsigned>(next == '\n');
    const unsigned lfOfPair = static_cast<unsigned>(b == '\n') & static_cast<unsigned>(prev == '\r');
    return kPlainBytes[b] | crOfPair | lfOfPair;
}

// True when one of the eight bytes of `word` is below 0x20 or is 0x7F.
bool MayHoldControlByte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighBits;
    const std::uint64_t del = word ^ (kOnes * 0x7F);
    const std::uint64_t isDel = (del - kOnes) & ~del & kHighBits;
    return (below20 | isDel) != 0;
}

// Index of the first byte at or after `from` that needs a picture, or size.
std::size_t FindPictureByte(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size()) {
        if (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            if (!MayHoldControlByte(word)) {
                i += 8;
                continue;
            }
        }
        const std::size_t end = std::min(i + 8, text.size());
        for (; i < end; ++i) {
            if (StaysPlain(text, i) == 0) return i;
        }
    }
    return text.size();
}

// The bytes shown for each byte value when it needs a picture, packed
// little-endian into a word: U+2400 + b in UTF-8, or U+2421 for DEL.
constexpr std::array<std::uint32_t, 256> MakePictureWords() {
    std::array<std::uint32_t, 256> words{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        const std::uint32_t second = b == 0x7F ? 0x90 : 0x90 + (b >> 6);
        const std::uint32_t third = b == 0x7F ? 0xA1 : 0x80 + (b & 0x3F);
        words[b] = 0xE2 | (second << 8) | (third << 16);
    }
    return words;
}
constexpr auto kPictureWords = MakePictureWords();

}  // namespace

std::string_view WithControlPictures(std::string_view text, std::string& storage) {
    if (FindPictureByte(text, 0) == text.size()) return text;
    // Room for the worst case, every byte a three-byte picture; pages that
    // are never written cost nothing, so this is cheaper than counting first.
    constexpr std::size_t kSlack = sizeof(std::uint32_t);  // each byte writes a whole word
    const std::unique_ptr<char[]> room(new char[3 * text.size() + kSlack]);
    char* dest = room.get();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t b = Byte(text[i]);
        const std::uint32_t plainMask = 0U - StaysPlain(text, i);  // all ones when plain
        const std::uint32_t word = (b & plainMask) | (kPictureWords[b] & ~plainMask);
        std::memcpy(dest, &word, sizeof word);
        dest += 3 - 2 * (plainMask & 1U);
    }
    storage.assign(room.get(), dest);
    return storage;
}

std::string ControlPicture(unsigned char byte) {
    const std::uint32_t word = kPictureWords[byte];
    return {static_cast<char>(word & 0xFF), static_cast<char>((word >> 8) & 0xFF),
            static_cast<char>(word >> 16)};
}

const char* ControlMnemonic(unsigned char byte) {
    static constexpr const char* kNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                             "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                             "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                             "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    return byte < 0x20 ? kNames[byte] : "DEL";
}

}  // namespace hexlines
