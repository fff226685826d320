#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hexlines {

// Bytes appended in pieces that never move once written: a long result
// grows without copying what it holds or clearing memory twice.
class BytePieces {
public:
    // Room for `size` bytes at the end; Commit says how many were written.
    char* Room(std::size_t size);
    void Commit(std::size_t size);
    std::size_t Size() const { return size_; }
    // The bytes, piece after piece.
    std::vector<std::string_view> Pieces() const;
    void Clear();

private:
    struct Piece {
        std::unique_ptr<char[]> data;  // not zeroed: only written bytes are read
        std::size_t size = 0;
        std::size_t capacity = 0;
    };
    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
};

// A "Hex -> String" line that runs across blocks, held until its end says
// what it gives. Most such lines are long runs of upper-case pairs: as
// soon as the start of the line shows where its digits begin (after the
// bytes 0..32 trimmed, the start position's cut and a 0x), its pairs are
// decoded as they come and it is held as its bytes, half its digits. A line
// that turns out to be anything else is held as it came, written back from
// its bytes (their digits were upper-case, so the text is the same), and
// converted the usual way at its end.
class HeldHexLine {
public:
    explicit HeldHexLine(std::int32_t start) : start_(start) {}

    bool Empty() const { return size_ == 0; }
    // How much of the line has come, its break aside.
    std::size_t Size() const { return size_; }

    // The next piece of the line, without its LF.
    void Append(std::string_view piece);
    // The line is complete: at a LF (a CR before it is part of the break)
    // or at the end of the stream. Then it is either decoded (Bytes()) or
    // to be converted from its text (Text()).
    void End(bool atLineFeed);
    bool Decoded() const { return decoding_; }
    // Whether End found the line ended by CR LF (not a LF alone).
    bool EndedByCrLf() const { return endedByCrLf_; }
    const BytePieces& Bytes() const { return bytes_; }
    std::string& Text() { return text_; }
    // Ready for the next line.
    void Clear();

private:
    void Take(std::string_view piece);
    void TryDecoding();
    void TakeDigits(std::string_view digits);
    void HoldAsText(std::string_view piece);

    std::int32_t start_;
    std::size_t size_ = 0;
    bool crHeld_ = false;  // the last piece ended in a CR, a break if the line ends here
    bool endedByCrLf_ = false;
    bool decoding_ = false;  // held as bytes
    bool triedDecoding_ = false;
    std::size_t leading_ = 0;  // the bytes 0..32 the line starts with, as far as seen
    std::string text_;         // the line as it came; while decoding, what precedes its digits
    BytePieces bytes_;
    char oddDigit_ = 0;  // while decoding, a last digit without its pair
};

}  // namespace hexlines
