// Built as C++23 where the compiler can: a result of a gigabyte is written
// by several threads into a string whose size is set without first writing
// zeros over all of it (std::string::resize_and_overwrite).
#include "commands/area_conversion.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

#include "commands/line_commands.h"
#include "commands/text_area.h"
#include "platform/cores.h"

namespace hexlines {
namespace {

// Some of an area's lines, as a line list of their own.
class LineRange final : public InputLineList {
public:
    LineRange(const InputLineList& lines, std::size_t begin, std::size_t end)
        : lines_(lines), begin_(begin), end_(end) {}
    std::size_t Count() const override { return end_ - begin_; }
    std::string_view Get(std::size_t index) const override { return lines_.Get(begin_ + index); }

private:
    const InputLineList& lines_;
    std::size_t begin_, end_;
};

// A part placed where the parts before it were likely to end needed far
// more room than that: the lines are converted again, each part placed where
// the most the parts before it can give ends.
struct LikelyRoomExceeded {};

// Where a part placed by likely sizes puts what does not fit its room: its
// later lines, in order, up to `most` bytes; `exceeded` stops every part
// once one has needed more.
struct Spill {
    std::string bytes;
    std::size_t most = 0;
    std::atomic<bool>& exceeded;
};

// Lines and their CR LF written from `at` on, into `room` bytes made
// beforehand, and with a spill behind them once they fill it; the row
// starts relative to where it began, as if the spill followed the room.
class RegionLines final : public OutputLineList {
public:
    RegionLines(char* at, std::size_t room, std::vector<std::size_t>& rowStarts, LineRows& lineRows,
                Spill* spill)
        : start_(at), at_(at), end_(at + room), rowStarts_(rowStarts), lineRows_(lineRows), spill_(spill) {}
    void Append(std::string_view line) override {
        const std::size_t size = line.size() + kAreaLineBreak.size();
        const std::size_t lineStart = Written();
        if (spill_ != nullptr && spill_->exceeded.load(std::memory_order_relaxed)) throw LikelyRoomExceeded{};
        if (!spilling_ && size <= static_cast<std::size_t>(end_ - at_)) {
            std::memcpy(at_, line.data(), line.size());
            at_ += line.size();
            std::memcpy(at_, kAreaLineBreak.data(), kAreaLineBreak.size());
            at_ += kAreaLineBreak.size();
        } else if (spill_ != nullptr) {
            spilling_ = true;
            if (spill_->bytes.size() + size > spill_->most) {
                spill_->exceeded.store(true, std::memory_order_relaxed);
                throw LikelyRoomExceeded{};
            }
            spill_->bytes.append(line).append(kAreaLineBreak);
        } else {
            // A command that gave more than its bound said is a fault here,
            // not a write past the room.
            throw std::logic_error("a line's result is larger than the room made for it");
        }
        // A line's own CR LF pairs (decoded bytes may hold them) end rows
        // too; none is made with the breaks around it.
        std::size_t extraRows = 0;
        for (std::size_t lf = line.find('\n', 1); lf != std::string_view::npos;
             lf = line.find('\n', lf + 1)) {
            if (line[lf - 1] == '\r') {
                AddRowStart(lineStart + lf + 1);
                ++extraRows;
            }
        }
        AddRowStart(Written());
        lineRows_.AddExtraRows(lines_++, extraRows);
        errorLines_ += line.starts_with(kErrorLinePrefix);
    }
    // In the room, and in all.
    std::size_t InPlace() const { return static_cast<std::size_t>(at_ - start_); }
    std::size_t Written() const { return InPlace() + (spill_ != nullptr ? spill_->bytes.size() : 0); }
    std::size_t Lines() const { return lines_; }
    std::size_t ErrorLines() const { return errorLines_; }
    std::size_t LongestRow() const { return longestRow_; }

private:
    void AddRowStart(std::size_t start) {
        const std::size_t previous = rowStarts_.empty() ? 0 : rowStarts_.back();
        longestRow_ = std::max(longestRow_, start - 2 - previous);
        rowStarts_.push_back(start);
    }

    char* start_;
    char* at_;
    char* end_;
    std::vector<std::size_t>& rowStarts_;
    LineRows& lineRows_;
    Spill* spill_;
    bool spilling_ = false;
    std::size_t lines_ = 0;
    std::size_t errorLines_ = 0;
    std::size_t longestRow_ = 0;
};

struct Part {
    std::size_t begin = 0, end = 0;  // lines
    std::size_t most = 0;            // bytes its result can take
    std::size_t likely = 0;          // bytes its result likely takes
    std::size_t offset = 0;          // where its room begins
    std::size_t room = 0;
    std::size_t inPlace = 0;  // bytes written into the room
    std::size_t written = 0;  // and in all, its spill included
    std::string spill;
    std::size_t final = 0;               // where it ends up
    std::vector<std::size_t> rowStarts;  // behind each of its rows, from its start
    LineRows lineRows;                   // its lines from its first
    std::size_t lines = 0;
    std::size_t errorLines = 0;
    std::size_t longestRow = 0;
    std::exception_ptr failure;
};

// Runs `work(i)` for every part, each on a thread of its own but the
// first; a part whose thread cannot be had runs on this one. Throws
// nothing that `work` does not.
template <typename Work>
void ForEachPart(std::vector<Part>& parts, const Work& work) {
    std::vector<std::thread> threads;
    std::vector<std::size_t> here{0};
    try {
        threads.reserve(parts.size() - 1);
        here.reserve(parts.size());
    } catch (...) {
        for (std::size_t i = 0; i < parts.size(); ++i) work(i);
        return;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        try {
            threads.emplace_back([&work, i] { work(i); });
        } catch (...) {
            here.push_back(i);
        }
    }
    for (const std::size_t i : here) work(i);
    for (std::thread& thread : threads) thread.join();
}

// Sets the string's size to `size` and lets `fill` write it, returning the
// size it wrote; without C++23's resize_and_overwrite the bytes are zeroed
// first.
template <typename Fill>
void ResizeAndFill(std::string& text, std::size_t size, Fill fill) {
#if defined(__cpp_lib_string_resize_and_overwrite)
    text.resize_and_overwrite(size, [&](char* data, std::size_t) { return fill(data); });
#else
    text.resize(size);
    text.resize(fill(text.data()));
#endif
}

// Converts every part into its room in `result`, written at once and closed
// up in line order. With `byLikely` a part's room ends where the next part's
// likely begins (the last part's where its most ends), and what a part
// writes beyond it is kept aside and moved in behind it; false when the
// parts needed far more than that, with `result` then empty.
bool ConvertParts(const InputLineList& input, const LineCommand& command, std::vector<Part>& parts,
                  bool byLikely, JobControl& control, AreaConversion& result) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Part& part = parts[i];
        Part fresh;  // what an earlier try wrote goes
        fresh.begin = part.begin;
        fresh.end = part.end;
        fresh.most = part.most;
        fresh.likely = part.likely;
        part = std::move(fresh);
        part.offset = total;
        part.room = byLikely && i + 1 < parts.size() ? part.likely : part.most;
        total += part.room;
    }
    // A spill can take what the last part likely leaves of its room.
    const std::size_t mostSpill = parts.back().most - std::min(parts.back().most, parts.back().likely);
    // The first part's row starts are the result's: the others' are added
    // behind them. Room is made now, while nothing else is.
    parts[0].rowStarts.reserve(input.Count() + 1);
    parts[0].rowStarts.push_back(0);
    for (std::size_t i = 1; i < parts.size(); ++i) parts[i].rowStarts.reserve(parts[i].end - parts[i].begin);

    std::atomic<bool> exceeded = false;
    ResizeAndFill(result.text.bytes, total, [&](char* data) {
        ForEachPart(parts, [&](std::size_t i) {
            Part& part = parts[i];
            Spill spill{{}, mostSpill, exceeded};
            RegionLines region(data + part.offset, part.room, part.rowStarts, part.lineRows,
                               byLikely && i + 1 < parts.size() ? &spill : nullptr);
            ControlledOutputLines output(region, control);
            try {
                command(LineRange(input, part.begin, part.end), output);
            } catch (const LikelyRoomExceeded&) {
            } catch (...) {
                part.failure = std::current_exception();
            }
            part.inPlace = region.InPlace();
            part.written = region.Written();
            part.spill = std::move(spill.bytes);
            part.longestRow = region.LongestRow();
            part.lines = region.Lines();
            part.errorLines = region.ErrorLines();
        });
        // Each part's place behind the parts before it, up to the first
        // part that failed.
        std::size_t end = 0, used = parts.size();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            parts[i].final = end;
            end += parts[i].written;
            if (parts[i].failure) {
                used = i + 1;
                break;
            }
        }
        if (exceeded || end > total) {
            exceeded = true;
            return std::size_t{0};
        }
        // Parts that move up go first, from the last, then those that move
        // down, from the first, so that none is written over before it has
        // moved; each spill then fills the gap behind its part.
        for (std::size_t i = used; i-- > 0;) {
            const Part& part = parts[i];
            if (part.final > part.offset) std::memmove(data + part.final, data + part.offset, part.inPlace);
        }
        for (std::size_t i = 0; i < used; ++i) {
            const Part& part = parts[i];
            if (part.final < part.offset) std::memmove(data + part.final, data + part.offset, part.inPlace);
        }
        for (std::size_t i = 0; i < used; ++i) {
            const Part& part = parts[i];
            std::memcpy(data + part.final + part.inPlace, part.spill.data(), part.spill.size());
        }
        return end;
    });
    for (Part& part : parts) part.spill = std::string();
    if (exceeded) {
        result.text.bytes = std::string();  // its pages go before the next try takes more
        return false;
    }
    return true;
}

// The parts' rows, lines and failure joined into `result`.
AreaConversion Finished(std::vector<Part>& parts, const JobControl& control, AreaConversion& result) {
    result.text.rowStarts = std::move(parts[0].rowStarts);
    result.text.longestRow = parts[0].longestRow;
    result.lineRows = std::move(parts[0].lineRows);
    result.lines = parts[0].lines;
    result.errorLines = parts[0].errorLines;
    result.failure = parts[0].failure;
    std::size_t offset = parts[0].written;
    for (std::size_t i = 1; i < parts.size() && !result.failure; ++i) {
        const Part& part = parts[i];
        result.text.rowStarts.reserve(result.text.rowStarts.size() + part.rowStarts.size());
        for (const std::size_t start : part.rowStarts) result.text.rowStarts.push_back(offset + start);
        result.text.longestRow = std::max(result.text.longestRow, part.longestRow);
        result.lineRows.Append(part.lineRows, part.begin);
        result.lines += part.lines;
        result.errorLines += part.errorLines;
        offset += part.written;
        result.failure = part.failure;
    }
    control.CheckCancelled();
    if (result.failure) {
        // Running out of memory or being cancelled changes nothing.
        try {
            std::rethrow_exception(result.failure);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const JobCancelled&) {
            throw;
        } catch (...) {
        }
    }
    return std::move(result);
}

}  // namespace

void DropLastBreak(AreaConversion& result) {
    if (result.failure || result.lines == 0) return;
    result.text.bytes.resize(result.text.bytes.size() - kAreaLineBreak.size());
    result.text.rowStarts.pop_back();
}

unsigned ConversionThreads() {
    return platform::UsableCores();
}

AreaConversion ConvertAreaLines(const InputLineList& input, const LineCommand& command,
                                const MostResult& mostResult, std::size_t inputBytes, unsigned threads,
                                JobControl& control, const MostResult& likelyResult,
                                std::size_t leastLinesPerPart) {
    const std::size_t count = input.Count();
    const std::size_t partCount = std::max<std::size_t>(
        1, std::min<std::size_t>(threads, count / std::max<std::size_t>(1, leastLinesPerPart)));
    std::vector<Part> parts(partCount);
    for (std::size_t i = 0; i < partCount; ++i) {
        parts[i].begin = count * i / partCount;
        parts[i].end = count * (i + 1) / partCount;
    }
    // Each part's room, read from its lines' sizes; one part's is the
    // caller's.
    const auto room = [](const MostResult& size, std::size_t lines, std::size_t bytes) {
        return size(lines, bytes) + lines * kAreaLineBreak.size();
    };
    const bool byLikely = likelyResult && partCount > 1;
    if (partCount == 1) {
        parts[0].most = room(mostResult, count, inputBytes);
    } else {
        ForEachPart(parts, [&](std::size_t i) {
            Part& part = parts[i];
            std::size_t bytes = 0;
            for (std::size_t line = part.begin; line < part.end; ++line) bytes += input.Get(line).size();
            part.most = room(mostResult, part.end - part.begin, bytes);
            if (byLikely) part.likely = std::min(part.most, room(likelyResult, part.end - part.begin, bytes));
        });
    }
    AreaConversion result;
    if (byLikely && ConvertParts(input, command, parts, true, control, result))
        return Finished(parts, control, result);
    if (byLikely) control.SetDone(0);  // every line is converted again
    ConvertParts(input, command, parts, false, control, result);
    return Finished(parts, control, result);
}

}  // namespace hexlines
