#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One line of a hex dump, as xxd, hexdump -C, od -A x -t x1(z), tcpdump -X
// and Wireshark's copies write it: an offset column, the bytes in groups of
// hex digits, and a text column that shows them.
namespace hexlines {

// The line WriteDumpLine writes for `size` bytes: "00000000: ", the bytes
// as pairs joined by spaces, two spaces, and the text column (each byte
// 0x20..0x7E as itself, every other as '.'); nothing for no bytes.
std::size_t DumpLineSize(std::size_t size);
char* WriteDumpLine(std::string_view bytes, bool lowerCase, char* out);
// The bytes `lines` lines of `size` characters in all hold when WriteDumpLine
// wrote each (none empty).
std::size_t DumpLinesBytes(std::size_t lines, std::size_t size);

// Reads one trimmed dump line: its bytes, without the offset and text
// columns. Appends them and returns true (nothing for a line that is an
// offset alone, the closing line of hexdump and od), or returns false and
// leaves `out` as it was for a line that is no dump line. The rule:
// - the offset: 4 to 16 hex digits, after an optional 0x, then a colon
//   (xxd, tcpdump -X) or spaces; under 6 digits without a colon, two
//   spaces or more (Wireshark's 4);
// - the bytes: groups of hex digit pairs, either case, separated by single
//   spaces; after a colon any even number of digits a group (xxd's words
//   are in the bytes' order), otherwise one pair (the words of hexdump
//   without -C and of od -t x2 are in the machine's order, and are
//   refused rather than read reversed); two spaces may stand after the
//   eighth byte without a colon (hexdump -C, older Wireshark);
// - the text column: after two or more spaces, a text that shows the bytes
//   read: one character a byte, each the byte itself or '.' for a byte
//   outside 0x20..0x7E, inside |...| or >...< or bare, with a space after
//   the eighth (older Wireshark); spaces at its end may be missing, trimmed
//   with the line. So a text column of hex digits is told from more bytes:
//   it is taken only where it repeats the bytes before it.
// Any other line (a squeezed repeat's "*", a header) is no dump line.
bool AppendDumpLineDecoded(std::string_view text, std::string& out);

}  // namespace hexlines
