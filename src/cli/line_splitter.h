#pragma once

#include <functional>
#include <string_view>

#include "commands/line_list.h"

namespace hexlines {

// Splits a byte stream, fed in chunks of any size, into lines: a line ends
// at LF, and a CR right before the LF belongs to the line break. A last line
// without LF is a line; an empty stream has none. Lines are handed on in
// batches, as views that stay valid only during the call; memory grows only
// with the longest line.
// Bytes that grow at the end. Growth goes through realloc, which moves a
// large block by remapping its pages rather than copying and touching them.
class GrowingBytes {
public:
    GrowingBytes() = default;
    ~GrowingBytes();
    GrowingBytes(const GrowingBytes&) = delete;
    GrowingBytes& operator=(const GrowingBytes&) = delete;

    void Append(std::string_view bytes);
    void Clear() { size_ = 0; }
    std::string_view View() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

class LineSplitter {
public:
    using BatchHandler = std::function<void(const InputLineList&)>;

    void Feed(std::string_view chunk, const BatchHandler& handle);
    void Finish(const BatchHandler& handle);

private:
    void AddLine(std::string_view lineWithoutLf);

    GrowingBytes partialLine_;
    LineViews batch_;
};

}  // namespace hexlines
