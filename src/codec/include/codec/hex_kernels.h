#pragma once

#include <cstddef>
#include <string_view>

// The byte loops under the codec, in a portable scalar form and in the
// fastest SIMD form the processor supports (chosen at run time). Both give
// identical results.
namespace hexlines::kernels {

// Writes 2 * size upper-case hex digits for `size` bytes.
void EncodeHex(const char* bytes, std::size_t size, char* out);
void EncodeHexScalar(const char* bytes, std::size_t size, char* out);

// Writes each byte as `prefix`, two digits and `separator` (each of up to
// two characters), in either case: 2 + prefix + separator bytes a byte. The
// SIMD form covers the formats' shapes (prefix and separator lengths 0+0,
// 0+1, 1+0, 2+0 and 2+2) and leaves any other to the scalar form.
void EncodeHexUnits(const char* bytes, std::size_t size, std::string_view prefix, std::string_view separator,
                    bool lowerCase, char* out);
void EncodeHexUnitsScalar(const char* bytes, std::size_t size, std::string_view prefix,
                          std::string_view separator, bool lowerCase, char* out);

// Reads text written exactly as EncodeHexUnits writes it (digits of either
// case; no separator after the last byte): returns how many bytes it
// decoded into `out`, or 0 for a text of any other shape (`out` then means
// nothing).
std::size_t DecodeHexUnits(const char* text, std::size_t size, std::string_view prefix,
                           std::string_view separator, char* out);
std::size_t DecodeHexUnitsScalar(const char* text, std::size_t size, std::string_view prefix,
                                 std::string_view separator, char* out);

// The same for bytes that hold line breaks: a break stays as it is (a LF,
// a CR right before a LF), every other byte becomes its two digits. Returns
// where the output ends (at most 2 * size bytes are written).
char* EncodeHexLines(const char* bytes, std::size_t size, char* out);
char* EncodeHexLinesScalar(const char* bytes, std::size_t size, char* out);

// Decodes `pairs` pairs of hex digits (either case) into `out`, stopping at
// the first pair that is not two hex digits; returns the number decoded.
// `out` may be `text` itself: each byte is stored after its digits are read.
std::size_t DecodeHex(const char* text, std::size_t pairs, char* out);
std::size_t DecodeHexScalar(const char* text, std::size_t pairs, char* out);

// Decodes the plain lines at the start of `text` (upper-case digits in
// pairs, then LF or CR LF) into their bytes and their break, stopping before
// the first line of any other kind or not whole in `size`. The SIMD form
// takes 64 bytes a step while 65 are left and a step's lines are all plain,
// so it may stop earlier than the scalar form. `out` needs room for `size`
// bytes; it may not overlap `text`.
inline constexpr std::size_t kPlainLinesStep = 64;  // a line with its break no longer is taken
struct DecodedLines {
    std::size_t read;  // whole lines
    char* out;         // where the output ends
    std::size_t lines;
};
DecodedLines DecodeHexLines(const char* text, std::size_t size, char* out);
DecodedLines DecodeHexLinesScalar(const char* text, std::size_t size, char* out);

// True when every character is 0-9, A-F or a lower-case x.
bool AllAcceptedHexChars(const char* text, std::size_t size);
bool AllAcceptedHexCharsScalar(const char* text, std::size_t size);

}  // namespace hexlines::kernels
