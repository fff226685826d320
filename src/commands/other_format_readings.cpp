#include "commands/other_format_readings.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>

#include "commands/line_commands.h"

namespace hexlines {
namespace {

// Lines are counted in batches of this many: enough that each format's
// command runs over many lines at once, few enough to look at Cancel often.
constexpr std::size_t kBatchLines = 4096;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Whether `line` is the error line "Hex -> String" gives for `text`: a line
// of bytes is shorter than the text they were read from.
bool IsErrorLineOf(std::string_view line, std::string_view text) {
    return line.size() == kErrorLinePrefix.size() + text.size() && line.starts_with(kErrorLinePrefix) &&
           line.ends_with(text);
}

// Takes a format's result lines for the texts Plain did not read, one line
// each in order, and counts those that are no error line, and of them those
// whose text is exactly the format's way of writing the bytes.
class ReadingCounter final : public OutputLineList {
public:
    ReadingCounter(const std::vector<std::string_view>& texts, FormatReading& reading)
        : texts_(texts), reading_(reading) {}
    void Append(std::string_view line) override {
        const std::string_view text = texts_[next_++];
        if (line.empty() || IsErrorLineOf(line, text)) return;
        ++reading_.read;
        reading_.bytes += line.size();
        written_.clear();
        AppendHexFormatted(line, {reading_.format, false}, written_);
        reading_.shaped += SameIgnoringCase(written_, text);
    }

private:
    const std::vector<std::string_view>& texts_;
    FormatReading& reading_;
    std::size_t next_ = 0;
    std::string written_;
};

// The bytes of row `row` of an indexed text, without its CR LF.
std::string_view RowOf(const IndexedBytes& text, std::size_t row) {
    const std::size_t begin = text.rowStarts[row];
    const std::size_t end = row + 1 < text.rowStarts.size() ? text.rowStarts[row + 1] - 2 : text.bytes.size();
    return std::string_view(text.bytes).substr(begin, end - begin);
}

}  // namespace

OtherFormatReadings::OtherFormatReadings() {
    for (const HexFormat format : kHexFormats) {
        if (format != HexFormat::kPlain) readings_.push_back({format, 0, 0, 0});
    }
}

void OtherFormatReadings::Count(const InputLineList& lines, std::int32_t start) {
    std::vector<std::string_view> texts;
    texts.reserve(lines.Count());
    for (std::size_t i = 0; i < lines.Count(); ++i) texts.push_back(TrimAndCut(lines.Get(i), start));
    for (FormatReading& reading : readings_) {
        ReadingCounter counter(texts, reading);
        try {
            HexLinesToString(lines, start, counter, reading.format);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // A reading that stops the run reads none of the lines after it.
        }
    }
}

void OtherFormatReadings::Add(const OtherFormatReadings& other) {
    for (std::size_t i = 0; i < readings_.size(); ++i) {
        readings_[i].read += other.readings_[i].read;
        readings_[i].shaped += other.readings_[i].shaped;
        readings_[i].bytes += other.readings_[i].bytes;
    }
}

std::optional<FormatReading> OtherFormatReadings::Best() const {
    std::optional<FormatReading> best;
    for (const FormatReading& reading : readings_) {
        if (reading.read == 0) continue;
        const auto rank = [](const FormatReading& r) { return std::tuple(r.read, r.shaped, ~r.bytes); };
        if (!best || rank(reading) > rank(*best)) best = reading;
    }
    return best;
}

OtherFormatReadings ReadErrorLinesOtherwise(const InputLineList& input, std::int32_t start,
                                            const AreaConversion& result, unsigned threads,
                                            JobControl& control, std::size_t leastLinesPerPart) {
    if (result.errorLines == 0) return {};
    const std::size_t count = std::min(result.lines, input.Count());
    const std::size_t partCount = std::max<std::size_t>(
        1, std::min<std::size_t>(threads, count / std::max<std::size_t>(1, leastLinesPerPart)));
    std::vector<OtherFormatReadings> parts(partCount);
    std::vector<std::exception_ptr> failures(partCount);
    const auto countPart = [&](std::size_t part) {
        try {
            LineViews batch;
            const auto countBatch = [&] {
                parts[part].Count(batch, start);
                batch.RemoveAll();
                control.CheckCancelled();
            };
            for (std::size_t line = count * part / partCount; line < count * (part + 1) / partCount; ++line) {
                // An error line is one row, which quotes its input line (bytes
                // that decode to the prefix are no error line).
                const auto [first, last] = result.lineRows.RowsOf(line);
                if (first != last) continue;
                const std::string_view row = RowOf(result.text, first);
                if (!row.starts_with(kErrorLinePrefix)) continue;
                const std::string_view text = input.Get(line);
                if (!IsErrorLineOf(row, TrimAndCut(text, start))) continue;
                batch.Add(text);
                if (batch.Count() == kBatchLines) countBatch();
            }
            countBatch();
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> running;
    for (std::size_t part = 1; part < partCount; ++part) {
        try {
            running.emplace_back(countPart, part);
        } catch (...) {
            countPart(part);  // no thread to be had: on this one
        }
    }
    countPart(0);
    for (std::thread& thread : running) thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    for (std::size_t part = 1; part < partCount; ++part) parts[0].Add(parts[part]);
    return std::move(parts[0]);
}

}  // namespace hexlines
