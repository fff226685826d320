#pragma once

#include <cstddef>
#include <string_view>

namespace hexlines {

// The lines a command reads: a text area's lines, counted and fetched by index.
class InputLineList {
public:
    virtual ~InputLineList() = default;
    virtual std::size_t Count() const = 0;
    virtual std::string_view Get(std::size_t index) const = 0;
};

// Where a command writes: emptied first, then one append per finished line.
class OutputLineList {
public:
    virtual ~OutputLineList() = default;
    virtual void Clear() = 0;
    virtual void Append(std::string_view line) = 0;
};

}  // namespace hexlines
