#pragma once

// A result that follows its input's edits row by row (ConvertEditedRows),
// beside the naive model: every row of the input converted afresh on its
// own, the results joined by CR LF.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/edited_results.h"
#include "commands/line_commands.h"
#include "commands/text_area.h"

namespace hexlines {

// Every line's result whole, however many lines it is given.
class CollectedLines final : public OutputLineList {
public:
    void Append(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// The rows of `text`, split the plain way at each CR LF.
inline std::vector<std::string_view> PlainRows(std::string_view text) {
    std::vector<std::string_view> rows;
    std::size_t start = 0;
    for (std::size_t at = text.find(kAreaLineBreak); at != std::string_view::npos;
         at = text.find(kAreaLineBreak, start)) {
        rows.push_back(text.substr(start, at - start));
        start = at + kAreaLineBreak.size();
    }
    rows.push_back(text.substr(start));
    return rows;
}

// The naive model: each row converted alone, joined by CR LF, and the
// first output row of each input row.
struct FreshResults {
    std::string text;
    std::vector<std::size_t> firstRows;
};
inline FreshResults ConvertEveryRow(std::string_view input, const LineCommand& command) {
    FreshResults fresh;
    std::size_t row = 0;
    for (std::string_view line : PlainRows(input)) {
        CollectedLines result;
        command(LineViews({line}), result);
        if (!fresh.firstRows.empty()) fresh.text.append(kAreaLineBreak);
        fresh.firstRows.push_back(row);
        fresh.text.append(result.lines.at(0));
        row += PlainRows(result.lines.at(0)).size();
    }
    return fresh;
}

// The result as the window keeps it: converted whole once, then following
// each row change of the input.
class FollowedResults {
public:
    FollowedResults(const TextBuffer& input, LineCommand command, MostResult mostResult)
        : command_(std::move(command)), mostResult_(std::move(mostResult)) {
        output_.SetUndoEnabled(false);
        Follow(input, RowChange{0, 1, input.RowCount()});
    }
    void Follow(const TextBuffer& input, const RowChange& change) {
        JobControl control;
        EditedResults edited =
            ConvertEditedRows(input, change, output_, rows_, command_, mostResult_, 1, control);
        ReplaceLines(rows_, change, edited);
        output_.Replace(edited.from, edited.to, std::move(edited.results.text));
    }
    const TextBuffer& Output() const { return output_; }
    const LineRows& Rows() const { return rows_; }

private:
    LineCommand command_;
    MostResult mostResult_;
    TextBuffer output_;
    LineRows rows_;
};

}  // namespace hexlines
