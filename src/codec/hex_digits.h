#pragma once

// The digit table the codec's readers of either case share; not part of
// the library's interface.

#include <array>

namespace hexlines {

// The value of each hex digit of either case, kNoHexDigit for every other
// byte.
inline constexpr unsigned char kNoHexDigit = 16;
inline constexpr std::array<unsigned char, 256> kHexDigitValues = [] {
    std::array<unsigned char, 256> values{};
    values.fill(kNoHexDigit);
    for (unsigned c = '0'; c <= '9'; ++c) values[c] = static_cast<unsigned char>(c - '0');
    for (unsigned c = 0; c < 6; ++c) {
        values['A' + c] = static_cast<unsigned char>(10 + c);
        values['a' + c] = static_cast<unsigned char>(10 + c);
    }
    return values;
}();

}  // namespace hexlines
