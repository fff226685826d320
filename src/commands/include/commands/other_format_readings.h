#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec/hex_format.h"
#include "commands/area_conversion.h"
#include "commands/job_control.h"
#include "commands/line_list.h"

namespace hexlines {

// How one format reads the lines Plain gave error lines for.
struct FormatReading {
    HexFormat format = HexFormat::kPlain;
    // The lines it reads into bytes (not into an error line, nor into an
    // empty line, as Dump reads a line of a lone offset).
    std::size_t read = 0;
    // Of those, the lines written just as it writes hex, in either case.
    std::size_t shaped = 0;
    // The bytes it reads them into.
    std::size_t bytes = 0;
    bool operator==(const FormatReading&) const = default;
};

// The lines a "Hex -> String" under Plain gave error lines for, counted under
// every other format of kHexFormats, so that the window can say which of
// them would read what Plain did not (lower-case hex, spaced hex).
class OtherFormatReadings {
public:
    OtherFormatReadings();

    // Counts `lines`, input lines cut at `start` as "Hex -> String" cuts
    // them, under each format; what each gives is what that format's "Hex ->
    // String" gives for them.
    void Count(const InputLineList& lines, std::int32_t start);
    // Adds what another count (another part of the lines) found.
    void Add(const OtherFormatReadings& other);

    // Every format but Plain, in the order of kHexFormats.
    const std::vector<FormatReading>& Readings() const { return readings_; }
    // The format that reads the most lines; of those that read as many, the
    // one whose shape more of them have, then the one that reads them into
    // the fewest bytes (it takes more of the text as layout, as Dump takes
    // xxd's offset and text column, which the lenient reading would take
    // for bytes), then the first listed. Nothing when none reads any line.
    std::optional<FormatReading> Best() const;

private:
    std::vector<FormatReading> readings_;
};

// The error lines of `result`, which `input` gave under Plain cut at
// `start`, counted under the other formats: in parts on up to `threads`
// threads, with JobCancelled out of it once `control` is cancelled. A
// result without error lines costs nothing.
OtherFormatReadings ReadErrorLinesOtherwise(const InputLineList& input, std::int32_t start,
                                            const AreaConversion& result, unsigned threads,
                                            JobControl& control,
                                            std::size_t leastLinesPerPart = std::size_t{1} << 16);

}  // namespace hexlines
