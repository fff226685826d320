#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/line_list.h"
#include "commands/stream_commands.h"

namespace hexlines::testing {

// Where the commands write, kept for a test to read.

// A sink for the stream commands that keeps everything in one string,
// asked for room as the CLI's output is.
class StringSink final : public ByteSink {
public:
    char* Room(std::size_t size) override {
        room_.resize(size);
        return room_.data();
    }
    void Commit(const char* end) override {
        text.append(room_.data(), static_cast<std::size_t>(end - room_.data()));
    }
    void Write(std::string_view bytes) override { text.append(bytes); }

    std::string text;

private:
    std::string room_;
};

// Records each line a line command appends, so that results holding
// CR LF stay whole.
class RecordedLines final : public OutputLineList {
public:
    void Append(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

}  // namespace hexlines::testing
