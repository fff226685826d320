#pragma once

#include <string>
#include <string_view>

// Bytes as program source writes them: a C array's initialiser and a
// Python bytes literal, which people paste from code and from Python's
// output.
namespace hexlines {

enum class LiteralReading {
    kNoLiteral,  // neither shape: the text is read some other way
    kRead,       // its bytes were appended (none for {} or b'')
    kInvalid,    // the shape, but not as the language reads it
};

// Reads a trimmed text that is
// - a C array (or a line of one spread over lines): `{`, with an optional
//   declaration ending in `=` before it, and/or `}` with an optional `;`
//   after it, around C hex literals of one byte (0x41, 0X4, 0x041) separated
//   by commas, spaces and tabs; a number without 0x (decimal or octal in C)
//   or above 0xFF is invalid;
// - a Python bytes literal, b'...' or b"..." (or B): each character its own
//   byte, the escapes \xHH, \n, \r, \t, \a, \b, \f, \v, \\, \', \" and
//   octal \0 to \377 as Python reads them; an escape Python only warns about
//   (\q, \400) is invalid, as it will be in Python.
// Appends the bytes on kRead; leaves `out` as it was otherwise.
LiteralReading AppendCodeLiteralDecoded(std::string_view text, std::string& out);

}  // namespace hexlines
