#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include "known_code_pages.h"
#include "system_converter.h"
#include "utf8.h"

namespace hexlines::encoding_detail {
namespace {

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// Converts exactly `in` as one whole piece from a fresh state, flushing what
// a converter holds back (CP1258 waits for a combining mark). iconv is only
// asked about single characters: on an error in a longer text some of its
// converters (glibc's CP949 among them) have already stepped past the bad
// pair, so the error's position cannot be trusted.
Outcome ConvertPiece(iconv_t cd, std::string_view in, CodePage::Unit& unit) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = unit.bytes.data();
    std::size_t dstLeft = unit.bytes.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        return errno == EINVAL ? Outcome::kIncomplete : Outcome::kInvalid;
    if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return Outcome::kInvalid;
    if (srcLeft != 0 || dstLeft == unit.bytes.size()) return Outcome::kInvalid;
    unit.size = static_cast<std::uint8_t>(unit.bytes.size() - dstLeft);
    return Outcome::kConverted;
}

std::string Utf8(char32_t codePoint) {
    std::string utf8;
    AppendUtf8(codePoint, utf8);
    return utf8;
}

iconv_t Open(const std::string& to, const std::string& from) {
    const iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == kNoDescriptor)
        throw std::runtime_error("this system has no code page " + (to == "UTF-8" ? from : to));
    return cd;
}

}  // namespace

struct SystemConverter::State {
    iconv_t decoder = kNoDescriptor;
    iconv_t encoder = kNoDescriptor;
    ~State() {
        if (decoder != kNoDescriptor) iconv_close(decoder);
        if (encoder != kNoDescriptor) iconv_close(encoder);
    }
};

SystemConverter::SystemConverter(const std::string& name) : state_(std::make_unique<State>()) {
    state_->decoder = Open("UTF-8", name);
    state_->encoder = Open(name, "UTF-8");
}

SystemConverter::~SystemConverter() = default;

Outcome SystemConverter::Decode(std::string_view bytes, CodePage::Unit& utf8) const {
    return ConvertPiece(state_->decoder, bytes, utf8);
}

bool SystemConverter::Encode(char32_t codePoint, CodePage::Unit& bytes) const {
    return ConvertPiece(state_->encoder, Utf8(codePoint), bytes) == Outcome::kConverted;
}

bool SystemConverter::IsAvailable(const std::string& name) {
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == kNoDescriptor) return false;
    iconv_close(cd);
    return true;
}

std::string SystemCodePageName() {
    return nl_langinfo(CODESET);
}

std::string SystemNameOf(const KnownCodePage& page) {
    return std::string(page.iconvName);
}

}  // namespace hexlines::encoding_detail
