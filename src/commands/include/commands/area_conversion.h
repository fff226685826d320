#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/job_control.h"
#include "commands/line_list.h"
#include "commands/line_rows.h"
#include "text_buffer/text_buffer.h"

namespace hexlines {

// A line command over an area's lines, as the window runs it: every line's
// result and its CR LF, as an area's text indexed as the lines came (only
// CR LF ends a row).
struct AreaConversion {
    IndexedBytes text;
    // How many result lines `text` holds (a line holding CR LF is one).
    std::size_t lines = 0;
    // The result lines that take more than one row.
    LineRows lineRows;
    // How many result lines are "-- Error --:" lines.
    std::size_t errorLines = 0;
    // What stopped the command (a ConversionError, say); the lines before
    // the one that failed are in `text`, none after it.
    std::exception_ptr failure;
};

using LineCommand = std::function<void(const InputLineList&, OutputLineList&)>;
// The most bytes `lines` lines of `bytes` bytes in all can give.
using MostResult = std::function<std::size_t(std::size_t lines, std::size_t bytes)>;

// Runs `command` over `input` in up to `threads` parts at once (lines are
// independent), each part writing straight into its place in the text,
// which is then closed up. The result is what one run over all the lines
// gives, failures included: the first line that fails, in line order, ends
// it. `input` is read from several threads at once. Progress in lines goes
// to `control`; JobCancelled and std::bad_alloc come out as they are.
// `inputBytes` is at least the bytes of all the lines. A part has at least
// `leastLinesPerPart` lines: fewer are not worth a thread.
//
// A part is placed where the most the parts before it can give ends, or,
// given `likelyResult`, where they are likely to end: no part is then moved
// when they do, and when a part needs more room than that, all of them are
// converted again the first way.
AreaConversion ConvertAreaLines(const InputLineList& input, const LineCommand& command,
                                const MostResult& mostResult, std::size_t inputBytes, unsigned threads,
                                JobControl& control, const MostResult& likelyResult = {},
                                std::size_t leastLinesPerPart = std::size_t{1} << 16);

// The result of an input whose last line has no break ends without one
// too: the CR LF behind its last line goes, when every line was converted
// (a failure leaves the lines before it, each with the break it had).
void DropLastBreak(AreaConversion& result);

// The threads a conversion may use: the cores the system says there are.
unsigned ConversionThreads();

}  // namespace hexlines
