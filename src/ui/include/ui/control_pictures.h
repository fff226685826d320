#pragma once

#include <string>
#include <string_view>

// How a text area shows control bytes: as pictures (U+2400 + byte, U+2421
// for DEL) that it draws as blobs holding the byte's short name.
namespace hexlines {

// The text with every control byte (but tab) and DEL that would vanish or
// break a line replaced by its picture; CR LF stays a line break. A text
// with none is the result itself; otherwise the result is made in `storage`,
// which it views.
std::string_view WithControlPictures(std::string_view text, std::string& storage);

// The UTF-8 picture of control byte `byte` (0x00-0x1F, 0x7F), and its short
// name ("NUL", "LF" ...).
std::string ControlPicture(unsigned char byte);
const char* ControlMnemonic(unsigned char byte);

// The short name a byte order mark (U+FEFF) shows as, the areas' one mark
// of a character: no face draws it, wherever it stands.
inline constexpr const char* kByteOrderMarkName = "BOM";

}  // namespace hexlines
