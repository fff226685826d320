#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hexlines {

// The bridge between widget text, which is UTF-8, and the bytes the commands
// work on, which are in the locale's 8-bit code page.
class CodePage {
public:
    // One character on the other side of a conversion, up to four bytes;
    // a size of 0 means there is none.
    struct Unit {
        std::array<char, 4> bytes{};
        std::uint8_t size = 0;
    };

    // The code page of LC_CTYPE (call setlocale first). A plain ASCII
    // ("C"/"POSIX") locale is taken as UTF-8, as Qt itself does.
    static CodePage ForCurrentLocale();

    // An iconv name such as "UTF-8", "CP949" or "EUC-KR".
    explicit CodePage(std::string name);

    bool IsUtf8() const { return isUtf8_; }

    // Widget text to bytes: every character becomes its bytes in this code
    // page; one it cannot hold becomes '?'. Under UTF-8 the text already is
    // those bytes and is returned as it is; otherwise the bytes are made in
    // `storage`, which the result views.
    std::string_view ToBytes(std::string_view utf8, std::string& storage) const;
    // The same into a string of its own; under UTF-8 `utf8` itself.
    std::string ToBytes(std::string utf8) const;

    // Bytes to widget text that keeps each byte: every character of the code
    // page becomes itself. A byte that is no character of the code page
    // stays a raw byte under UTF-8 (a text area draws it as a hex blob) and
    // becomes U+FFFD elsewhere: one mark per byte either way, and the byte
    // behind it may start a character. Other code pages are read as single-
    // or double-byte: a character of three or more bytes (rare, in EUC-JP or
    // GB18030) shows as marks. Control bytes pass through unchanged.
    // Under UTF-8 the result is `bytes` itself; otherwise it is made in
    // `storage`, which the result views.
    std::string_view ToText(std::string_view bytes, std::string& storage) const;
    std::string ToText(std::string_view bytes) const;

    // The character at the start of `bytes` (which must not be empty), read
    // the way ToText reads it: its code point and byte length, or, for a
    // byte that starts no character of the code page, that byte alone
    // (valid false, length 1).
    struct Character {
        char32_t codePoint = 0;
        std::uint8_t length = 1;
        bool valid = false;
    };
    Character FirstCharacter(std::string_view bytes) const;

private:
    // What each byte and byte pair of an 8-bit or double-byte code page
    // stands for, and the bytes of each character of the Basic Multilingual
    // Plane; made once, one character at a time.
    struct Tables {
        std::array<Unit, 256> single;
        std::array<bool, 256> lead{};
        std::vector<Unit> pairs;  // 256 * lead + trail
        std::vector<Unit> fromBmp;
    };

    std::string name_;
    bool isUtf8_;
    std::shared_ptr<const Tables> tables_;
};

}  // namespace hexlines
