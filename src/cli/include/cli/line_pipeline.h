#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "commands/line_list.h"
#include "commands/stream_commands.h"

namespace hexlines {

// A command over a stream's lines from a line's start on, fed its bytes in
// pieces of any size: what runs over a whole stream, or over one block of
// whole lines.
class LineConverter {
public:
    virtual ~LineConverter() = default;
    virtual void Feed(std::string_view bytes, ByteSink& out) = 0;
    // Converts a last line that has no LF.
    virtual void Finish(ByteSink& out) = 0;
    // Result lines written so far: where a failure is numbered from.
    virtual std::size_t LinesDone() const = 0;
    // How many of them are "-- Error --:" lines.
    virtual std::size_t ErrorLines() const = 0;
    // The length of the line being converted, as far as it has come.
    virtual std::size_t CurrentLineBytes() const = 0;
};
using LineConverterFactory = std::function<std::unique_ptr<LineConverter>()>;

// "String -> Hex" in plain hex, each piece in one pass (StreamToHex). Its
// lines are not counted: nothing fails at a line.
std::unique_ptr<LineConverter> PlainToHexConverter();
// "Hex -> String" of plain hex, in place (StreamFromHex).
std::unique_ptr<LineConverter> PlainFromHexConverter(std::int32_t start);
// Any command over batches of whole lines (LineSplitter): `convert` appends
// a batch's result lines, one for each of its lines, each of which goes out
// ended by that line's break, and returns how many are error lines.
using BatchConversion =
    std::function<std::size_t(const InputLineList& batch, std::size_t firstLine, OutputLineList& out)>;
std::unique_ptr<LineConverter> BatchConverter(BatchConversion convert);

// Reads into `data` at most `size` bytes: how many, 0 at the end. Throws
// when the read fails.
using ReadInput = std::function<std::size_t(char* data, std::size_t size)>;

// How far a run came when it stopped: the result lines written before the
// failing one, and how long that one was as far as it was read; after a
// whole run, the lines written and how many were error lines.
struct LinesProgress {
    std::size_t linesDone = 0;
    std::size_t lineBytes = 0;
    std::size_t errorLines = 0;
};

// Converts what `read` gives into `out`, in input order. With one thread,
// one converter runs over the whole input on the calling thread. With more,
// the input is read in blocks of `blockSize` cut after their last LF, and
// that many blocks are converted at once, each by a converter of its own,
// with at most threads + 2 blocks in memory; an input shorter than a block
// starts no thread. A line longer than a block is converted on the calling
// thread by one converter, as it comes. What a converter throws comes out
// after every line before the failing one has been written, with `progress`
// saying how many that is; nothing after it is written.
void ConvertLines(const ReadInput& read, ByteSink& out, const LineConverterFactory& make, unsigned threads,
                  std::size_t blockSize, LinesProgress& progress);

}  // namespace hexlines
