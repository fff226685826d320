/*
 * Converts single characters between a Windows code page and UTF-8, going through UTF-16 both
 * ways. The constructor turns the name into a number, checks it with the system and learns the
 * page's default character; Decode later uses that to tell a real character from a substituted
 * one. After construction the state is only read.
 */
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "known_code_pages.h"
#include "system_converter.h"
#include "utf8.h"

namespace hexlines::encoding_detail {
namespace {

// "949" or "CP949" to 949; 0 when it is no number.
UINT NumberOf(std::string_view name) {
    // The prefix goes only when something follows it, so a bare "CP" stays and fails as a number.
    if (name.size() > 2 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'P' || name[1] == 'p'))
        name.remove_prefix(2);
    UINT number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The whole name must be digits: "949x" stops before the x and gives 0, as does a number too
    // large for UINT.
    return error == std::errc() && end == name.data() + name.size() ? number : 0;
}

constexpr UINT kUtf8 = 65001;

}  // namespace

struct SystemConverter::State {
    UINT codePage = 0;
    wchar_t defaultChar = 0;
    std::string defaultCharBytes;  // its own bytes, where it is a character of the code page
};

SystemConverter::SystemConverter(const std::string& name) : state_(std::make_unique<State>()) {
    state_->codePage = NumberOf(name);
    CPINFOEXW info{};
    if (state_->codePage == 0 || !IsValidCodePage(state_->codePage) ||
        !GetCPInfoExW(state_->codePage, 0, &info))
        throw std::runtime_error("this system has no code page " + name);
    state_->defaultChar = info.UnicodeDefaultChar;
    CodePage::Unit bytes;
    // Encode needs only codePage, set above. When the default character has no bytes of its own
    // here, the string stays empty and no pair can match it.
    if (Encode(state_->defaultChar, bytes)) state_->defaultCharBytes.assign(bytes.bytes.data(), bytes.size);
}

SystemConverter::~SystemConverter() = default;

Outcome SystemConverter::Decode(std::string_view bytes, CodePage::Unit& utf8) const {
    // A lone lead byte is caught first, since the conversion below would report it as plain
    // invalid.
    if (bytes.size() == 1 && IsDBCSLeadByteEx(state_->codePage, Byte(bytes[0]))) return Outcome::kIncomplete;
    wchar_t wide[4];
    const int count = MultiByteToWideChar(state_->codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                          static_cast<int>(bytes.size()), wide, 4);
    char32_t codePoint;
    if (count == 1 && (wide[0] < 0xD800 || wide[0] > 0xDFFF)) {
        codePoint = wide[0];
    } else if (count == 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 &&
               wide[1] <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        codePoint = 0x10000 + ((char32_t{wide[0]} - 0xD800) << 10) + (char32_t{wide[1]} - 0xDC00);
    } else {
        // Covers a failed call (count 0), a lone surrogate and bytes that hold more than one
        // character.
        return Outcome::kInvalid;
    }
    // Some code pages answer a bad pair with their default character
    // instead of an error; in 932 that character (U+30FB) is also a pair.
    if (bytes.size() > 1 && codePoint == state_->defaultChar && bytes != state_->defaultCharBytes)
        return Outcome::kInvalid;
    std::string encoded;
    AppendUtf8(codePoint, encoded);
    utf8.size = static_cast<std::uint8_t>(encoded.size());
    std::copy(encoded.begin(), encoded.end(), utf8.bytes.begin());
    return Outcome::kConverted;
}

bool SystemConverter::Encode(char32_t codePoint, CodePage::Unit& bytes) const {
    wchar_t wide[2];
    int length = 1;
    if (codePoint >= 0x10000) {
        wide[0] = static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        wide[1] = static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        length = 2;
    } else {
        wide[0] = static_cast<wchar_t>(codePoint);
    }
    BOOL usedDefault = FALSE;
    const bool utf8 = state_->codePage == kUtf8;
    // For UTF-8 the system refuses both the no-best-fit flag and the used-default pointer, so
    // neither is passed. For the other pages they keep look-alikes and substitutes from counting
    // as success.
    const int count = WideCharToMultiByte(state_->codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, length,
                                          bytes.bytes.data(), static_cast<int>(bytes.bytes.size()), nullptr,
                                          utf8 ? nullptr : &usedDefault);
    if (count <= 0 || usedDefault) return false;
    bytes.size = static_cast<std::uint8_t>(count);
    return true;
}

bool SystemConverter::IsAvailable(const std::string& name) {
    const UINT number = NumberOf(name);
    return number != 0 && IsValidCodePage(number);
}

std::string SystemCodePageName() {
    return std::to_string(GetACP());
}

std::string SystemNameOf(const KnownCodePage& page) {
    return std::to_string(page.windowsNumber);
}

}  // namespace hexlines::encoding_detail
