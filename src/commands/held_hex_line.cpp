#include "held_hex_line.h"

#include <algorithm>
#include <cstring>

#include "codec/hex_kernels.h"
#include "commands/line_commands.h"
#include "hex_line.h"

namespace hexlines {
namespace {

// The first piece's least room, and the most a new piece adds at once.
constexpr std::size_t kFirstPiece = 64 * 1024;
constexpr std::size_t kLargestPiece = std::size_t{64} << 20;

unsigned UpperDigitValue(char c) {
    return kUpperHexDigits[static_cast<unsigned char>(c)];
}

}  // namespace

char* BytePieces::Room(std::size_t size) {
    if (pieces_.empty() || pieces_.back().capacity - pieces_.back().size < size) {
        // Each new piece about as large as all before it: few pieces, and
        // never more than twice what is held.
        const std::size_t capacity = std::max({size, kFirstPiece, std::min(size_, kLargestPiece)});
        pieces_.push_back(Piece{std::unique_ptr<char[]>(new char[capacity]), 0, capacity});
    }
    Piece& last = pieces_.back();
    return last.data.get() + last.size;
}

void BytePieces::Commit(std::size_t size) {
    pieces_.back().size += size;
    size_ += size;
}

std::vector<std::string_view> BytePieces::Pieces() const {
    std::vector<std::string_view> pieces;
    for (const Piece& piece : pieces_) pieces.emplace_back(piece.data.get(), piece.size);
    return pieces;
}

void BytePieces::Clear() {
    pieces_.clear();
    size_ = 0;
}

void HeldHexLine::Append(std::string_view piece) {
    if (piece.empty()) return;  // a held CR still waits for what follows it
    size_ += piece.size();
    if (crHeld_) {
        crHeld_ = false;
        Take("\r");
    }
    if (piece.ends_with('\r')) {
        crHeld_ = true;
        piece.remove_suffix(1);
    }
    Take(piece);
}

void HeldHexLine::End(bool atLineFeed) {
    endedByCrLf_ = crHeld_ && atLineFeed;
    if (crHeld_ && !atLineFeed) Take("\r");
    crHeld_ = false;
    // An odd number of digits: not hex text, an error line from its text.
    if (decoding_ && oddDigit_ != 0) HoldAsText({});
}

void HeldHexLine::Clear() {
    size_ = 0;
    crHeld_ = endedByCrLf_ = decoding_ = triedDecoding_ = false;
    leading_ = 0;
    text_.clear();
    bytes_.Clear();
    oddDigit_ = 0;
}

void HeldHexLine::Take(std::string_view piece) {
    if (decoding_) {
        TakeDigits(piece);
        return;
    }
    text_.append(piece);
    if (!triedDecoding_) TryDecoding();
}

void HeldHexLine::TryDecoding() {
    while (leading_ < text_.size() && IsTrimmedByte(text_[leading_])) ++leading_;
    const std::string_view text = std::string_view(text_).substr(leading_);
    // Two bytes past the start position say it all: a line decoded from
    // here on only grows (trailing blanks would end the decoding), so the
    // position lies inside it and cuts it, and the two bytes show whether
    // a 0x follows the cut.
    const std::size_t cut = start_ > 1 ? static_cast<std::size_t>(start_) - 1 : 0;
    if (text.size() < cut + 2) return;  // too short yet to say
    triedDecoding_ = true;
    const std::string_view cutText = text.substr(cut);
    const std::size_t prefix = cutText.starts_with("0x") ? 2 : 0;
    const std::string_view digits = cutText.substr(prefix);
    if (!kernels::AllAcceptedHexChars(digits.data(), digits.size()) ||
        std::memchr(digits.data(), 'x', digits.size()) != nullptr)
        return;
    // The digits are known to decode; then only what precedes them stays.
    decoding_ = true;
    TakeDigits(digits);
    text_.resize(leading_ + cut + prefix);
    text_.shrink_to_fit();
}

void HeldHexLine::TakeDigits(std::string_view digits) {
    if (digits.empty()) return;
    // Only 0-9, A-F and x pass; an x then stops the pairs or is the odd digit.
    if (!kernels::AllAcceptedHexChars(digits.data(), digits.size())) {
        HoldAsText(digits);
        return;
    }
    char* const out = bytes_.Room(digits.size() / 2 + 1);
    std::size_t written = 0;
    std::string_view rest = digits;
    if (oddDigit_ != 0) {
        const unsigned low = UpperDigitValue(rest.front());
        if (low >= 16) {
            HoldAsText(digits);
            return;
        }
        out[written++] = static_cast<char>(UpperDigitValue(oddDigit_) << 4 | low);
        rest.remove_prefix(1);
    }
    const std::size_t pairs = rest.size() / 2;
    const bool odd = rest.size() % 2 != 0;
    if (kernels::DecodeHex(rest.data(), pairs, out + written) < pairs ||
        (odd && UpperDigitValue(rest.back()) >= 16)) {
        HoldAsText(digits);
        return;
    }
    bytes_.Commit(written + pairs);
    oddDigit_ = odd ? rest.back() : 0;
}

void HeldHexLine::HoldAsText(std::string_view piece) {
    // What precedes the digits, the digits written back, the odd one, the piece.
    const std::size_t digits = 2 * bytes_.Size();
    text_.reserve(text_.size() + digits + 1 + piece.size());
    for (const std::string_view bytes : bytes_.Pieces()) {
        const std::size_t at = text_.size();
        text_.resize(at + 2 * bytes.size());
        kernels::EncodeHex(bytes.data(), bytes.size(), text_.data() + at);
    }
    if (oddDigit_ != 0) text_ += oddDigit_;
    text_.append(piece);
    bytes_.Clear();
    oddDigit_ = 0;
    decoding_ = false;
}

}  // namespace hexlines
