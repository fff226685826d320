#include "encoding/code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace hexlines {
namespace {

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

std::string Normalized(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool NamesUtf8(std::string_view name) {
    const std::string n = Normalized(name);
    return n == "UTF8" || n == "ANSIX341968" || n == "ASCII" || n == "USASCII" || n.empty();
}

std::uint8_t Byte(char c) {
    return static_cast<std::uint8_t>(c);
}

bool IsContinuation(char c) {
    return (Byte(c) & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it
// does not start with one.
std::size_t ValidUtf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    const std::uint8_t lead = Byte(text[0]);
    if (lead < 0x80) return 1;
    std::size_t length;
    std::uint8_t minSecond = 0x80, maxSecond = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) minSecond = 0xA0;  // no overlong forms
        if (lead == 0xED) maxSecond = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) minSecond = 0x90;
        if (lead == 0xF4) maxSecond = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    const std::uint8_t second = Byte(text[1]);
    if (second < minSecond || second > maxSecond) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(text[i])) return 0;
    }
    return length;
}

// Decodes the UTF-8 character of `length` bytes at the start of `text`.
char32_t CodePoint(std::string_view text, std::size_t length) {
    if (length == 1) return Byte(text[0]);
    char32_t cp = Byte(text[0]) & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (Byte(text[i]) & 0x3F);
    return cp;
}

// The UTF-8 bytes of a code point of the Basic Multilingual Plane.
std::string Utf8Of(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// An iconv descriptor, closed when done.
class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("no conversion from " + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

enum class Outcome { kConverted, kIncomplete, kInvalid };

// Converts exactly `in` as one whole piece from a fresh state. iconv is only
// asked about single characters: on an error in a longer text some of its
// converters (glibc's CP949 among them) have already stepped past the bad
// pair, so the error's position cannot be trusted.
Outcome ConvertPiece(iconv_t cd, std::string_view in, CodePage::Unit& unit) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = unit.bytes.data();
    std::size_t dstLeft = unit.bytes.size();
    const std::size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (result == static_cast<std::size_t>(-1))
        return errno == EINVAL ? Outcome::kIncomplete : Outcome::kInvalid;
    if (srcLeft != 0 || dstLeft == unit.bytes.size()) return Outcome::kInvalid;
    unit.size = static_cast<std::uint8_t>(unit.bytes.size() - dstLeft);
    return Outcome::kConverted;
}

}  // namespace

CodePage CodePage::ForCurrentLocale() {
    return CodePage(nl_langinfo(CODESET));
}

CodePage::CodePage(std::string name) : name_(std::move(name)), isUtf8_(NamesUtf8(name_)) {
    if (isUtf8_) {
        name_ = "UTF-8";
        return;
    }
    auto tables = std::make_shared<Tables>();
    const Iconv decoder("UTF-8", name_);
    for (std::size_t b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        if (ConvertPiece(decoder.get(), std::string_view(&byte, 1), tables->single[b]) !=
            Outcome::kIncomplete)
            continue;
        tables->lead[b] = true;
        tables->pairs.resize(std::max(tables->pairs.size(), 256 * (b + 1)));
        for (std::size_t t = 0; t < 256; ++t) {
            const char pair[2] = {byte, static_cast<char>(t)};
            ConvertPiece(decoder.get(), std::string_view(pair, 2), tables->pairs[256 * b + t]);
        }
    }
    const Iconv encoder(name_, "UTF-8");
    tables->fromBmp.resize(0x10000);
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // surrogates are no characters
        ConvertPiece(encoder.get(), Utf8Of(cp), tables->fromBmp[cp]);
    }
    tables_ = std::move(tables);
}

std::string_view CodePage::ToBytes(std::string_view utf8, std::string& storage) const {
    if (isUtf8_) return utf8;
    storage.clear();
    storage.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::size_t length = ValidUtf8SequenceLength(utf8);
        const char32_t cp = length == 0 ? 0xFFFD : CodePoint(utf8, length);
        const Unit* unit = cp < tables_->fromBmp.size() ? &tables_->fromBmp[cp] : nullptr;
        if (unit != nullptr && unit->size > 0) {
            storage.append(unit->bytes.data(), unit->size);
        } else {
            storage += '?';
        }
        utf8.remove_prefix(std::max<std::size_t>(1, length));
    }
    return storage;
}

std::string CodePage::ToBytes(std::string utf8) const {
    if (isUtf8_) return utf8;
    std::string bytes;
    ToBytes(utf8, bytes);
    return bytes;
}

std::string_view CodePage::ToText(std::string_view bytes, std::string& decoded) const {
    if (isUtf8_) return bytes;
    decoded.clear();
    decoded.reserve(bytes.size() * 3 / 2);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t b = Byte(bytes[i]);
        const Unit* unit = &tables_->single[b];
        std::size_t taken = 1;
        if (tables_->lead[b] && i + 1 < bytes.size()) {
            unit = &tables_->pairs[256 * b + std::size_t{Byte(bytes[i + 1])}];
            taken = 2;
        }
        if (unit->size > 0) {
            decoded.append(unit->bytes.data(), unit->size);
            i += taken;
        } else {
            decoded.append(kReplacementChar);  // this byte only: the next may start a character
            i += 1;
        }
    }
    return decoded;
}

CodePage::Character CodePage::FirstCharacter(std::string_view bytes) const {
    if (isUtf8_) {
        const std::size_t length = ValidUtf8SequenceLength(bytes);
        if (length == 0) return {Byte(bytes[0]), 1, false};
        return {CodePoint(bytes, length), static_cast<std::uint8_t>(length), true};
    }
    const std::size_t b = Byte(bytes[0]);
    const Unit* unit = &tables_->single[b];
    std::uint8_t taken = 1;
    if (tables_->lead[b] && bytes.size() > 1) {
        unit = &tables_->pairs[256 * b + std::size_t{Byte(bytes[1])}];
        taken = 2;
    }
    if (unit->size == 0) return {Byte(bytes[0]), 1, false};
    const std::string_view utf8(unit->bytes.data(), unit->size);
    return {CodePoint(utf8, ValidUtf8SequenceLength(utf8)), taken, true};
}

std::string CodePage::ToText(std::string_view bytes) const {
    std::string decoded;
    return std::string(ToText(bytes, decoded));
}

}  // namespace hexlines
