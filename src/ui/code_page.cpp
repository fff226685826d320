/*
 * Converts between UTF-8 and a named code page, and prepares bytes for display by giving control
 * bytes visible pictures. The constructor settles whether the code page counts as UTF-8, in which
 * case both directions bypass iconv. Otherwise each conversion opens its own Converter and
 * alternates between converting as far as possible and substituting for what stopped it: '?'
 * towards the code page, U+FFFD towards the display. ToDisplay() adds the pictures last, on the
 * finished UTF-8.
 */
#include "ui/code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace hexlines {
namespace {

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";
constexpr std::string_view kDeletePicture = "\xE2\x90\xA1";
// Upper limit for the output room added in one step, so a large input does not claim four times
// its size at once.
constexpr std::size_t kConversionChunk = 1 << 20;

// Reduces a name to its letters and digits in upper case, so "utf-8" and "UTF_8" both compare as
// "UTF8".
std::string Normalized(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool NamesUtf8(std::string_view name) {
    const std::string n = Normalized(name);
    // Plain ASCII counts as UTF-8 because it is a subset of it, and so does a name without any
    // letter or digit.
    return n == "UTF8" || n == "ANSIX341968" || n == "ASCII" || n == "USASCII" || n.empty();
}

// Where char is signed, bytes from 0x80 up are negative and would fail range tests such as b >=
// 0x20.
std::uint8_t Byte(char c) { return static_cast<std::uint8_t>(c); }

bool IsContinuation(char c) { return (Byte(c) & 0xC0) == 0x80; }

// An iconv descriptor for one conversion, closed when done.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
        // iconv_open() reports failure as -1, not null. Throwing from the constructor also means
        // the destructor never passes that value to iconv_close().
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("no conversion from " + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of `in` as it can, appending to `out`; stops at an
    // input sequence it cannot convert and returns how much it consumed.
    std::size_t ConvertUntilError(std::string_view in, std::string& out) const {
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        while (srcLeft > 0) {
            const std::size_t start = out.size();
            // 3 bytes left get the minimum of 16, 1,000 get 4,000, and anything above 256 KiB gets
            // the full chunk.
            const std::size_t room = std::clamp<std::size_t>(srcLeft * 4, 16, kConversionChunk);
            out.resize(start + room);
            char* dst = out.data() + start;
            std::size_t dstLeft = room;
            const std::size_t result = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.resize(start + (room - dstLeft));
            // E2BIG only means the room is full, so the loop goes on with fresh room. Other errors
            // mean an invalid, unconvertible or cut-off sequence, where src has stopped.
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) break;
        }
        return in.size() - srcLeft;
    }

private:
    iconv_t cd_;
};

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it
// does not start with one.
std::size_t ValidUtf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const std::uint8_t lead = Byte(text[0]);
    if (lead < 0x80) return 1;
    std::size_t length;
    // Some leads allow only part of the usual range for the second byte. E0 80 80 is refused
    // because 0x80 is below the 0xA0 that E0 demands.
    std::uint8_t minSecond = 0x80, maxSecond = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) minSecond = 0xA0;   // no overlong forms
        if (lead == 0xED) maxSecond = 0x9F;   // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) minSecond = 0x90;
        if (lead == 0xF4) maxSecond = 0x8F;   // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is not valid, and this also keeps the reads below
    // in bounds.
    if (text.size() < length) return 0;
    const std::uint8_t second = Byte(text[1]);
    if (second < minSecond || second > maxSecond) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(text[i])) return 0;
    }
    return length;
}

void AppendControlPicture(char c, std::string& out) { out.append(ControlPicture(Byte(c))); }

// Tabs and both halves of a CR LF pair stay as they are. In "a\r\nb\n" the first break is kept,
// while the lone LF at index 4 needs a picture.
bool NeedsPicture(std::string_view text, std::size_t i) {
    const std::uint8_t b = Byte(text[i]);
    if (b == 0x7F) return true;
    if (b >= 0x20 || b == '\t') return false;
    if (b == '\r') return !(i + 1 < text.size() && text[i + 1] == '\n');
    if (b == '\n') return !(i > 0 && text[i - 1] == '\r');
    return true;
}

// True when one of the eight bytes of `word` is below 0x20 or is 0x7F.
bool MayHoldControlByte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    // Subtracting 0x20 sets the high bit of a smaller byte: 0x0A becomes 0xEA, while 0x41 becomes
    // 0x21. ~word drops bytes that had the bit already. A borrow can mark a neighbour too, but
    // only when a real hit caused it, so the yes or no stays right.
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
            // A clear word is skipped whole. Otherwise its bytes are checked singly, since a tab
            // or a CR LF pair trips the test without needing a picture.
            if (!MayHoldControlByte(word)) {
                i += 8;
                continue;
            }
        }
        const std::size_t end = std::min(i + 8, text.size());
        for (; i < end; ++i) {
            if (NeedsPicture(text, i)) return i;
        }
    }
    return text.size();
}

// Replaces the control bytes that would vanish or break a line with their
// pictures. A text with none comes back as it is.
std::string WithControlPictures(std::string text) {
    std::size_t found = FindPictureByte(text, 0);
    if (found == text.size()) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t runStart = 0;
    while (found < text.size()) {
        // Copies the untouched run before each hit. For "a", 0x01, "b" that is "a", then the
        // picture, and the tail "b" follows after the loop.
        out.append(text, runStart, found - runStart);
        AppendControlPicture(text[found], out);
        runStart = found + 1;
        found = FindPictureByte(text, runStart);
    }
    out.append(text, runStart);
    return out;
}

}  // namespace

std::string ControlPicture(unsigned char byte) {
    // DEL needs its own case, as the formula below would give U+247F. Byte 0x0A gives E2 90 8A,
    // which is U+240A.
    if (byte == 0x7F) return std::string(kDeletePicture);
    // U+2400 + byte, in UTF-8
    return {'\xE2', static_cast<char>(0x90 + (byte >> 6)), static_cast<char>(0x80 + (byte & 0x3F))};
}

const char* ControlMnemonic(unsigned char byte) {
    static constexpr const char* kNames[] = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF", "VT", "FF", "CR", "SO", "SI",
        "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};
    // Every byte from 0x20 up yields "DEL", so the result is meaningful only for control bytes.
    return byte < 0x20 ? kNames[byte] : "DEL";
}

// nl_langinfo() reports the locale the program has set, so setlocale() has to run first for the
// user's own code page to be seen.
CodePage CodePage::ForCurrentLocale() { return CodePage(nl_langinfo(CODESET)); }

// isUtf8_ is worked out from name_, since the parameter has been moved from; name_ must therefore
// be declared before it.
CodePage::CodePage(std::string name) : name_(std::move(name)), isUtf8_(NamesUtf8(name_)) {
    if (isUtf8_) name_ = "UTF-8";
    else Converter check("UTF-8", name_);  // fail early on a code page iconv lacks
}

std::string_view CodePage::ToBytes(std::string_view utf8, std::string& storage) const {
    // The result may view the caller's input or `storage`, so both must outlive it. Storage is
    // left untouched in this case.
    if (isUtf8_) return utf8;
    storage.clear();
    storage.reserve(utf8.size());
    std::string& bytes = storage;
    const Converter toCodePage(name_, "UTF-8");
    while (!utf8.empty()) {
        utf8.remove_prefix(toCodePage.ConvertUntilError(utf8, bytes));
        if (utf8.empty()) break;
        bytes += '?';
        // Skips a whole valid character, so a three-byte one becomes a single '?'. An invalid byte
        // has length 0 and is skipped alone, which keeps the loop moving.
        utf8.remove_prefix(std::max<std::size_t>(1, ValidUtf8SequenceLength(utf8)));
    }
    return bytes;
}

std::string CodePage::ToBytes(std::string_view utf8) const {
    if (isUtf8_) return std::string(utf8);
    std::string bytes;
    ToBytes(utf8, bytes);
    return bytes;
}

std::string CodePage::ToDisplay(std::string bytes) const {
    if (isUtf8_) return WithControlPictures(std::move(bytes));
    const Converter fromCodePage("UTF-8", name_);
    std::string decoded;
    decoded.reserve(bytes.size() * 3 / 2);
    std::string_view rest = bytes;
    while (!rest.empty()) {
        rest.remove_prefix(fromCodePage.ConvertUntilError(rest, decoded));
        if (rest.empty()) break;
        decoded.append(kReplacementChar);
        // One byte is given up per replacement character, and decoding resumes at the next.
        rest.remove_prefix(1);
    }
    return WithControlPictures(std::move(decoded));
}

}  // namespace hexlines
