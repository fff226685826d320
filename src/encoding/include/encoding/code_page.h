#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hexlines {

// A code page the program offers by name.
struct CodePageChoice {
    // What --code-page takes: "UTF-8", "949", "EUC-KR", "ISO-8859-1" ...;
    // for a system code page the program does not know, the system's name.
    std::string name;
    // For people: "949 (Korean, Unified Hangul Code)".
    std::string description;
    bool isSystem = false;
};

// The system's code page first (described as such), then UTF-8 and the
// other code pages this system has, each once.
std::vector<CodePageChoice> OfferedCodePages();
// The names of every code page the program knows, whether this system has
// it or not: what the help, the completion and the manual list.
std::vector<std::string_view> KnownCodePageNames();
// The offered code page a user's name means, in any case and with or
// without punctuation: "cp949", "949", "euc-kr", "Shift_JIS",
// "windows-1252", "latin1".
std::optional<CodePageChoice> FindOfferedCodePage(std::string_view userName);

// The bridge between widget text, which is UTF-8, and the bytes the commands
// work on, in one code page: the system's (the locale's on POSIX systems,
// the ANSI code page on Windows) or one the user chose. The system's own
// converter reads each character once; after that conversions are table
// look-ups.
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

    // An offered name (see FindOfferedCodePage) or the system's name of a
    // code page. Throws std::runtime_error when the system has no such code
    // page.
    explicit CodePage(std::string name);

    bool IsUtf8() const { return isUtf8_; }
    // The offered name, or the system's name of a code page it does not offer.
    const std::string& Name() const { return name_; }
    // Whether bytes 0-127 are ASCII both ways, as in every offered code page.
    bool KeepsAscii() const;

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
    // Whether a character that starts with `byte` may take more bytes: a
    // byte for which this is false is read alone wherever a character
    // starts, whatever follows it.
    bool MayStartLongerCharacter(unsigned char byte) const;

    // Appends the bytes of `codePoint`; false (and nothing appended) when
    // this code page has no such character.
    bool AppendCharacter(char32_t codePoint, std::string& bytes) const;

private:
    // What each byte and byte pair of an 8-bit or double-byte code page
    // stands for, and the bytes of each character of the Basic Multilingual
    // Plane; made once, one character at a time.
    struct Tables {
        std::array<Unit, 256> single;
        std::array<bool, 256> lead{};
        std::vector<Unit> pairs;  // 256 * lead + trail
        std::vector<Unit> fromBmp;
        bool keepsAscii = false;

        // What the bytes at the start of `bytes` (not empty) stand for, and
        // how many they are: a lead byte takes the byte after it. A unit of
        // size 0 is no character.
        struct Read {
            const Unit* unit;
            std::uint8_t taken;
        };
        Read First(std::string_view bytes) const;
    };

    std::string name_;
    bool isUtf8_;
    std::shared_ptr<const Tables> tables_;
};

// What becomes of bytes that are no character of the code page read.
enum class InvalidBytes {
    kKeep,     // each stays the byte it is
    kReplace,  // each becomes U+FFFD, or '?' where the target has none
};

// What a conversion between code pages could not carry over.
struct TranscodeLosses {
    std::size_t invalidBytes = 0;      // bytes that were no character (when replaced)
    std::size_t unheldCharacters = 0;  // characters the target has not
    std::size_t Total() const { return invalidBytes + unheldCharacters; }
};

// Converts `text` from one code page to another, character by character,
// into `out` (emptied first). A character `to` cannot hold becomes '?'.
TranscodeLosses Transcode(const CodePage& from, const CodePage& to, std::string_view text, std::string& out,
                          InvalidBytes invalid);
// The same for a text that lies in pieces, each cut where no character is
// (after a line break, say).
TranscodeLosses Transcode(const CodePage& from, const CodePage& to, std::span<const std::string_view> pieces,
                          std::string& out, InvalidBytes invalid);

}  // namespace hexlines
