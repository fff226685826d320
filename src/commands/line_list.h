#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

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

// An input line list over views into text held elsewhere.
class LineViews : public InputLineList {
public:
    LineViews() = default;
    explicit LineViews(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}
    std::size_t Count() const override { return lines_.size(); }
    std::string_view Get(std::size_t index) const override { return lines_[index]; }
    std::vector<std::string_view>& Views() { return lines_; }

private:
    std::vector<std::string_view> lines_;
};

}  // namespace hexlines
