/*
 * Offers code pages by name and converts text between UTF-8 and their bytes. The constructor asks
 * the system converter for single bytes, lead byte pairs and BMP characters once and keeps the
 * answers in tables; conversions then only look up. Reading goes through Tables::First and writing
 * through AppendCharacter, and Transcode joins the two, one page's FirstCharacter feeding the
 * other's AppendCharacter. UTF-8 has no tables: its text is checked directly or passed through, so
 * isUtf8_ must be tested before tables_ is used.
 */
#include "encoding/code_page.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "known_code_pages.h"
#include "system_converter.h"
#include "utf8.h"

namespace hexlines {
namespace {

using encoding_detail::Byte;
using encoding_detail::CodePoint;
using encoding_detail::KnownCodePage;
using encoding_detail::KnownCodePages;
using encoding_detail::Outcome;
using encoding_detail::SystemConverter;
using encoding_detail::ValidUtf8SequenceLength;

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";
constexpr char32_t kReplacementCodePoint = 0xFFFD;

// Upper case, letters and digits only: "Shift_JIS" and "shift-jis" match.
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
    // A plain ASCII ("C"/"POSIX") locale is taken as UTF-8, as Qt itself does.
    return n == "UTF8" || n == "65001" || n == "CP65001" || n == "ANSIX341968" || n == "ASCII" ||
           n == "USASCII" || n.empty();
}

bool IsNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Means(const KnownCodePage& page, const std::string& normalized) {
    const std::string name = Normalized(page.name);
    if (normalized == name) return true;
    // Only an all-digit name takes these prefixes: "cp1252", "Windows-1252" and "IBM1252" all mean
    // a page named "1252".
    if (IsNumber(name) &&
        (normalized == "CP" + name || normalized == "WINDOWS" + name || normalized == "IBM" + name))
        return true;
    return std::any_of(page.aliases.begin(), page.aliases.end(),
                       [&](std::string_view alias) { return !alias.empty() && normalized == alias; });
}

const KnownCodePage* FindKnown(std::string_view userName) {
    const std::string normalized = Normalized(userName);
    for (const KnownCodePage& page : KnownCodePages()) {
        if (Means(page, normalized)) return &page;
    }
    return nullptr;
}

bool IsAvailable(const KnownCodePage& page) {
    return NamesUtf8(page.name) || SystemConverter::IsAvailable(encoding_detail::SystemNameOf(page));
}

CodePageChoice ChoiceOf(const KnownCodePage& page) {
    return {std::string(page.name), std::string(page.description)};
}

CodePageChoice SystemChoice() {
    const std::string systemName = encoding_detail::SystemCodePageName();
    // A system name that stands for UTF-8, such as "ANSI_X3.4-1968", is looked up as UTF-8, so the
    // choice carries that name. A name not in the known list serves as its own description.
    const KnownCodePage* known = FindKnown(NamesUtf8(systemName) ? "UTF-8" : systemName);
    CodePageChoice choice = known != nullptr ? ChoiceOf(*known) : CodePageChoice{systemName, systemName};
    choice.description = "System: " + choice.description;
    choice.isSystem = true;
    return choice;
}

}  // namespace

// The unit returned points into the tables. A lead byte takes its follower even where the pair is
// no character; ToText and FirstCharacter then step over one byte, not over `taken`. A lead byte
// at the very end is read alone.
CodePage::Tables::Read CodePage::Tables::First(std::string_view bytes) const {
    const std::size_t b = Byte(bytes[0]);
    if (lead[b] && bytes.size() > 1) return {&pairs[256 * b + std::size_t{Byte(bytes[1])}], 2};
    return {&single[b], 1};
}

std::vector<CodePageChoice> OfferedCodePages() {
    std::vector<CodePageChoice> offered{SystemChoice()};
    for (const KnownCodePage& page : KnownCodePages()) {
        // The system's page already stands first under its own name; this keeps it from coming
        // twice.
        if (page.name != offered.front().name && IsAvailable(page)) offered.push_back(ChoiceOf(page));
    }
    return offered;
}

std::vector<std::string_view> KnownCodePageNames() {
    std::vector<std::string_view> names;
    for (const KnownCodePage& page : KnownCodePages()) names.push_back(page.name);
    return names;
}

std::optional<CodePageChoice> FindOfferedCodePage(std::string_view userName) {
    if (const KnownCodePage* known = FindKnown(userName)) {
        // A known page that this system lacks ends the search here; the system's own name is
        // compared only for names not in the list.
        if (!IsAvailable(*known)) return std::nullopt;
        return ChoiceOf(*known);
    }
    CodePageChoice system = SystemChoice();  // one the program does not know
    if (Normalized(userName).empty() || Normalized(userName) != Normalized(system.name)) return std::nullopt;
    return system;
}

CodePage CodePage::ForCurrentLocale() {
    return CodePage(encoding_detail::SystemCodePageName());
}

CodePage::CodePage(std::string name) : name_(std::move(name)), isUtf8_(NamesUtf8(name_)) {
    if (isUtf8_) {
        name_ = "UTF-8";
        return;
    }
    std::string systemName = name_;
    if (const KnownCodePage* known = FindKnown(name_)) {
        name_ = known->name;
        systemName = encoding_detail::SystemNameOf(*known);
    }
    const SystemConverter converter(systemName);
    auto tables = std::make_shared<Tables>();
    for (std::size_t b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        // A byte the converter calls incomplete needs another behind it, so it is a lead byte and
        // its 256 pairs are read below.
        if (converter.Decode(std::string_view(&byte, 1), tables->single[b]) != Outcome::kIncomplete) continue;
        tables->lead[b] = true;
        // Grows only as far as the highest lead byte: for 0xFE, 256 * 255 = 65,280 units. First
        // indexes by a byte marked as lead without a bounds check, so the two must be set
        // together.
        tables->pairs.resize(std::max(tables->pairs.size(), 256 * (b + 1)));
        for (std::size_t t = 0; t < 256; ++t) {
            const char pair[2] = {byte, static_cast<char>(t)};
            converter.Decode(std::string_view(pair, 2), tables->pairs[256 * b + t]);
        }
    }
    tables->fromBmp.resize(0x10000);
    for (char32_t cp = 0; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // surrogates are no characters
        Unit& bytes = tables->fromBmp[cp];
        if (!converter.Encode(cp, bytes)) continue;
        // Some converters write a look-alike (glibc's EUC-KR gives U+20A9 the
        // bytes of U+FFE6): a character is only written as bytes that read
        // back as itself.
        const Tables::Read readBack = tables->First(std::string_view(bytes.bytes.data(), bytes.size));
        std::string utf8;
        encoding_detail::AppendUtf8(cp, utf8);
        // The length test also drops characters of three or more bytes, as First takes two at
        // most.
        if (readBack.taken != bytes.size ||
            std::string_view(readBack.unit->bytes.data(), readBack.unit->size) != utf8)
            bytes = Unit{};
    }
    // One deviation is enough to lose this: a page that reads 0x5C as U+00A5 gives two UTF-8 bytes
    // there, so decoded.size is 2. Transcode relies on it to copy ASCII runs without look-ups.
    tables->keepsAscii = true;
    for (std::size_t b = 0; b < 0x80; ++b) {
        const Unit& decoded = tables->single[b];
        const Unit& encoded = tables->fromBmp[b];
        if (tables->lead[b] || decoded.size != 1 || Byte(decoded.bytes[0]) != b || encoded.size != 1 ||
            Byte(encoded.bytes[0]) != b)
            tables->keepsAscii = false;
    }
    // Copies of a CodePage share these tables; they are const from here on, so no copy can change
    // another's.
    tables_ = std::move(tables);
}

bool CodePage::MayStartLongerCharacter(unsigned char byte) const {
    if (isUtf8_) return byte >= 0xC2 && byte <= 0xF4;  // the lead bytes of valid sequences
    return tables_->lead[byte];
}

bool CodePage::KeepsAscii() const {
    return isUtf8_ || tables_->keepsAscii;
}

bool CodePage::AppendCharacter(char32_t codePoint, std::string& bytes) const {
    if (isUtf8_) {
        if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
        encoding_detail::AppendUtf8(codePoint, bytes);
        return true;
    }
    // The table ends at U+FFFF: a character such as U+1F600 is refused here, and the callers write
    // '?' in its place.
    if (codePoint >= tables_->fromBmp.size()) return false;
    const Unit& unit = tables_->fromBmp[codePoint];
    if (unit.size == 0) return false;
    bytes.append(unit.bytes.data(), unit.size);
    return true;
}

std::string_view CodePage::ToBytes(std::string_view utf8, std::string& storage) const {
    if (isUtf8_) return utf8;
    // `utf8` must not view `storage`, which is emptied before the first read.
    storage.clear();
    storage.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::size_t length = ValidUtf8SequenceLength(utf8);
        // An invalid byte has length 0, and the order of the test keeps CodePoint from being
        // called for it. Each such byte gives its own '?', while a valid character the page lacks
        // gives one for all its bytes.
        if (length == 0 || !AppendCharacter(CodePoint(utf8, length), storage)) storage += '?';
        // At least one byte goes each round, or an invalid one would loop forever.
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
    // A first guess only: two bytes of a double-byte page often become three of UTF-8.
    decoded.reserve(bytes.size() * 3 / 2);
    for (std::size_t i = 0; i < bytes.size();) {
        const auto [unit, taken] = tables_->First(bytes.substr(i));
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

std::string CodePage::ToText(std::string_view bytes) const {
    std::string decoded;
    return std::string(ToText(bytes, decoded));
}

CodePage::Character CodePage::FirstCharacter(std::string_view bytes) const {
    if (isUtf8_) {
        const std::size_t length = ValidUtf8SequenceLength(bytes);
        // The code point of an invalid byte is just the byte's value, so callers must look at
        // `valid` before using it.
        if (length == 0) return {Byte(bytes[0]), 1, false};
        return {CodePoint(bytes, length), static_cast<std::uint8_t>(length), true};
    }
    const auto [unit, taken] = tables_->First(bytes);
    if (unit->size == 0) return {Byte(bytes[0]), 1, false};
    const std::string_view utf8(unit->bytes.data(), unit->size);
    return {CodePoint(utf8, ValidUtf8SequenceLength(utf8)), taken, true};
}

TranscodeLosses Transcode(const CodePage& from, const CodePage& to, std::string_view text, std::string& out,
                          InvalidBytes invalid) {
    return Transcode(from, to, std::span<const std::string_view>(&text, 1), out, invalid);
}

TranscodeLosses Transcode(const CodePage& from, const CodePage& to, std::span<const std::string_view> pieces,
                          std::string& out, InvalidBytes invalid) {
    out.clear();
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    out.reserve(size);
    const bool asciiAsIs = from.KeepsAscii() && to.KeepsAscii();
    TranscodeLosses losses;
    for (const std::string_view text : pieces) {
        for (std::size_t i = 0; i < text.size();) {
            // `i` stands at a character's start, so a trail byte below 0x80 is not mistaken for
            // ASCII: in 0x81 0x41 under 949 the lead byte takes both, and `i` moves by 2.
            if (asciiAsIs && Byte(text[i]) < 0x80) {
                const std::size_t begin = i;
                while (i < text.size() && Byte(text[i]) < 0x80) ++i;
                out.append(text.substr(begin, i - begin));
                continue;
            }
            const CodePage::Character character = from.FirstCharacter(text.substr(i));
            // Kept bytes are not counted as losses.
            if (!character.valid && invalid == InvalidBytes::kKeep) {
                out += text[i];
            } else if (!character.valid) {
                if (!to.AppendCharacter(kReplacementCodePoint, out)) out += '?';
                ++losses.invalidBytes;
            } else if (!to.AppendCharacter(character.codePoint, out)) {
                // The condition above has already tried the write: a success leaves the character
                // in `out` and needs no branch, and reaching this line means nothing was appended.
                out += '?';
                ++losses.unheldCharacters;
            }
            i += character.length;
        }
    }
    return losses;
}

}  // namespace hexlines
