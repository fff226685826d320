#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/line_list.h"

namespace hexlines {

// Splits a byte stream, fed in chunks of any size, into lines: a line ends
// at LF, and a CR right before the LF belongs to the line break. A last line
// without LF is a line; an empty stream has none. Lines are handed on in
// batches, as views that stay valid only during the call, each with the
// break it ended with; memory grows only with the longest line.
class LineSplitter {
public:
    using BatchHandler = std::function<void(const InputLineList&)>;

    void Feed(std::string_view chunk, const BatchHandler& handle);
    void Finish(const BatchHandler& handle);

    // The break that ended line `index` of the batch being handled: "\r\n",
    // "\n", or none after a last line without LF.
    std::string_view BreakOf(std::size_t index) const { return breaks_[index]; }

    // The length of the line being read or converted, as far as it has
    // come: what a report says when the line cannot be held.
    std::size_t CurrentLineBytes() const { return currentLineBytes_; }

private:
    void AddLine(std::string_view lineWithoutLf);

    std::string partialLine_;
    std::size_t currentLineBytes_ = 0;
    LineViews batch_;
    std::vector<std::string_view> breaks_;
};

}  // namespace hexlines
