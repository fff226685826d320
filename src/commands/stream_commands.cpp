#include "commands/stream_commands.h"

#include <algorithm>
#include <cstring>

#include "codec/hex_codec.h"
#include "codec/hex_kernels.h"
#include "commands/line_commands.h"
#include "held_hex_line.h"
#include "hex_line.h"

namespace hexlines {
namespace {

// The first LF at or after `from`: short lines are looked through here,
// long ones by memchr.
std::size_t NextLineFeed(std::string_view block, std::size_t from) {
    constexpr std::size_t kLookedThrough = 16;
    const std::size_t near = std::min(block.size(), from + kLookedThrough);
    for (std::size_t at = from; at < near; ++at) {
        if (block[at] == '\n') return at;
    }
    if (near == block.size()) return std::string_view::npos;
    const void* found = std::memchr(block.data() + near, '\n', block.size() - near);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - block.data())
                            : std::string_view::npos;
}

}  // namespace

char* StreamToHex::Feed(std::string_view block, char* out) {
    if (block.empty()) return out;
    if (crHeld_) {  // a CR that ended the last block: a break's if a LF follows
        if (block.front() == '\n') {
            *out++ = '\r';
        } else {
            out = kernels::EncodeHexLines("\r", 1, out);
        }
        crHeld_ = false;
    }
    // A CR at the end waits for the next block to say what it is.
    const bool endsInCr = block.back() == '\r';
    out = kernels::EncodeHexLines(block.data(), block.size() - (endsInCr ? 1 : 0), out);
    crHeld_ = endsInCr;
    return out;
}

char* StreamToHex::Finish(char* out) {
    if (crHeld_) out = kernels::EncodeHexLines("\r", 1, out);
    crHeld_ = false;
    return out;
}

// Writes result lines into a sink a stretch of room at a time, so that the
// sink is asked once for many short lines.
class StreamFromHex::Writer {
public:
    Writer(ByteSink& sink, std::int32_t start, std::size_t& linesDone, std::size_t& errorLines)
        : sink_(sink), start_(start), linesDone_(linesDone), errorLines_(errorLines) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Runs `convert` with this writer, and gives the sink what was
    // written, also the lines before one that fails.
    template <typename Convert>
    void Write(Convert convert) {
        try {
            convert(*this);
        } catch (...) {
            Commit();
            throw;
        }
        Commit();
    }

    // A line's result and its break as it came ("\r\n", "\n", or none).
    void Line(std::string_view line, std::string_view lineBreak) {
        MakeRoom(MostHexLineResult(line.size()) + lineBreak.size());
        at_ = HexLineToString(line, start_, at_, errorLines_);
        at_ = std::copy(lineBreak.begin(), lineBreak.end(), at_);
        ++linesDone_;
    }

    // The plain lines from `from` on while they last (upper-case digits in
    // pairs, then LF or CR LF: nothing to trim, cut or refuse), 64 bytes a
    // step (kernels::DecodeHexLines) and the last few a line at a time;
    // returns where the first line not taken starts.
    std::size_t PlainLines(std::string_view block, std::size_t from) {
        MakeRoom(kLinesRoom);
        const std::size_t size = std::min(block.size() - from, static_cast<std::size_t>(end_ - at_));
        const kernels::DecodedLines steps = kernels::DecodeHexLines(block.data() + from, size, at_);
        const kernels::DecodedLines rest =
            kernels::DecodeHexLinesScalar(block.data() + from + steps.read, size - steps.read, steps.out);
        at_ = rest.out;
        linesDone_ += steps.lines + rest.lines;
        return from + steps.read + rest.read;
    }

private:
    void Commit() {
        if (room_ != nullptr) sink_.Commit(at_);
        room_ = at_ = end_ = nullptr;
    }

    void MakeRoom(std::size_t most) {
        if (static_cast<std::size_t>(end_ - at_) >= most) return;
        if (room_ != nullptr) sink_.Commit(at_);
        const std::size_t size = std::max(most, kRoom);
        room_ = at_ = sink_.Room(size);
        end_ = room_ + size;
    }

    static constexpr std::size_t kRoom = 64 * 1024;
    static constexpr std::size_t kLinesRoom = 4096;
    ByteSink& sink_;
    std::int32_t start_;
    std::size_t& linesDone_;
    std::size_t& errorLines_;
    char* room_ = nullptr;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

StreamFromHex::StreamFromHex(std::int32_t start)
    : start_(start), held_(std::make_unique<HeldHexLine>(start)) {}

StreamFromHex::~StreamFromHex() = default;

void StreamFromHex::Feed(std::string_view block, ByteSink& sink) {
    std::size_t at = 0;
    if (!held_->Empty()) {
        const std::size_t lineFeed = block.find('\n');
        const std::size_t piece = lineFeed == std::string_view::npos ? block.size() : lineFeed;
        currentLineBytes_ = held_->Size() + piece;
        held_->Append(block.substr(0, piece));
        if (lineFeed == std::string_view::npos) return;
        at = lineFeed + 1;
        ConvertHeldLine(true, sink);
    }
    // Plain lines are tried first where a start of 1 (or below) cuts
    // nothing, until a line longer than the fast way takes says the lines
    // are long.
    const bool plainLines = start_ <= 1;
    bool tryPlain = plainLines;
    Writer(sink, start_, linesDone_, errorLines_).Write([&](Writer& writer) {
        while (at < block.size()) {
            if (tryPlain) {
                if (const std::size_t next = writer.PlainLines(block, at); next != at) {
                    at = next;
                    continue;
                }
            }
            const std::size_t lineFeed = NextLineFeed(block, at);
            if (lineFeed == std::string_view::npos) break;
            const bool crLf = lineFeed > at && block[lineFeed - 1] == '\r';
            writer.Line(block.substr(at, lineFeed - at - (crLf ? 1 : 0)), crLf ? "\r\n" : "\n");
            tryPlain = plainLines && lineFeed - at < kernels::kPlainLinesStep;
            at = lineFeed + 1;
        }
    });
    currentLineBytes_ = block.size() - at;
    held_->Append(block.substr(at));
}

void StreamFromHex::ConvertHeldLine(bool atLineFeed, ByteSink& sink) {
    held_->End(atLineFeed);
    const std::string_view lineBreak = !atLineFeed ? "" : held_->EndedByCrLf() ? "\r\n" : "\n";
    if (held_->Decoded()) {
        for (const std::string_view bytes : held_->Bytes().Pieces()) sink.Write(bytes);
        sink.Write(lineBreak);
        ++linesDone_;
        held_->Clear();
        return;
    }
    // Its bytes, at most half its digits, are decoded over the digits
    // already read and sent from there: a line of any length needs no
    // second buffer. An error line is longer than the line: the usual way.
    std::string& line = held_->Text();
    const std::string_view text = TrimAndCut(line, start_);
    if (text.size() >= 2 && !IsHexText(text)) {
        Writer(sink, start_, linesDone_, errorLines_).Write([&](Writer& writer) {
            writer.Line(line, lineBreak);
        });
    } else {
        char* const held = line.data();
        const char* end = HexLineToString(line, start_, held, errorLines_);
        sink.Write(std::string_view(held, static_cast<std::size_t>(end - held)));
        sink.Write(lineBreak);
        ++linesDone_;
    }
    held_->Clear();
}

void StreamFromHex::Finish(ByteSink& sink) {
    if (!held_->Empty()) ConvertHeldLine(false, sink);
}

}  // namespace hexlines
