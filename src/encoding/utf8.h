#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hexlines::encoding_detail {

inline std::uint8_t Byte(char c) {
    return static_cast<std::uint8_t>(c);
}

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it
// does not start with one (overlong forms, surrogates and anything above
// U+10FFFF are not valid).
inline std::size_t ValidUtf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const std::uint8_t lead = Byte(text[0]);
    if (lead < 0x80) return 1;
    std::size_t length;
    std::uint8_t minSecond = 0x80, maxSecond = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) minSecond = 0xA0;
        if (lead == 0xED) maxSecond = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) minSecond = 0x90;
        if (lead == 0xF4) maxSecond = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    const std::uint8_t second = Byte(text[1]);
    if (second < minSecond || second > maxSecond) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((Byte(text[i]) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Decodes the valid UTF-8 character of `length` bytes at the start of `text`.
inline char32_t CodePoint(std::string_view text, std::size_t length) {
    if (length == 1) return Byte(text[0]);
    char32_t cp = Byte(text[0]) & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (Byte(text[i]) & 0x3Fu);
    return cp;
}

inline void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace hexlines::encoding_detail
