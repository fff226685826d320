#pragma once

#include <cstdint>
#include <string_view>

#include "codec/hex_format.h"
#include "commands/line_list.h"

namespace hexlines {

inline constexpr std::string_view kErrorLinePrefix = "-- Error --:";

// "String -> Hex": one line of hexadecimal text per input line, two digits
// for every byte (a line of one byte too); an empty line gives an empty line.
// Another style writes the bytes in its format and case.
void StringLinesToHex(const InputLineList& input, OutputLineList& output, HexStyle style = {});

// "Hex -> String": trims bytes 0..32 from both ends of each line, keeps it from
// position `start` (counted from 1) when 1 < start < trimmed length, and
// appends the decoded bytes, an empty line for a text shorter than 2 bytes, or
// kErrorLinePrefix + the text when it is not hexadecimal text. A
// ConversionError from the decoder ends the run; the lines appended before it
// stay. Under a format other than plain, a text is read as that format
// reads it (AppendFormattedHexDecoded: a dump line under Dump, the lenient
// way under the others): no ConversionError, an error line for a text that
// is not such hex; under Dump only an empty text gives an empty line.
// Returns how many error lines it appended.
std::size_t HexLinesToString(const InputLineList& input, std::int32_t start, OutputLineList& output,
                             HexFormat format = HexFormat::kPlain);

// "Hex -> String" as the window runs it while the user types: the same
// results line for line, but a text with a pair that is no hexadecimal
// number (a ConversionError of HexLinesToString) gives its error line,
// kErrorLinePrefix + the text, and the lines behind it are converted on.
// Returns how many error lines it appended.
std::size_t HexLinesToStringEveryLine(const InputLineList& input, std::int32_t start, OutputLineList& output,
                                      HexFormat format = HexFormat::kPlain);

// The bytes "Hex -> String" likely gives for `lines` lines of `bytes` bytes
// in all: what lines of whole hex in `format` decode to, with no start cut.
// Lines that give more (error lines), or less, are no fault.
std::size_t LikelyHexLinesResult(HexFormat format, std::size_t lines, std::size_t bytes);

// The text "Hex -> String" tries to decode for one input line.
std::string_view TrimAndCut(std::string_view line, std::int32_t start);

}  // namespace hexlines
