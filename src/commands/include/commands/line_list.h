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

// Where a command writes: one append per finished line. The owner hands it
// over empty; the commands never take anything back out of it.
class OutputLineList {
public:
    virtual ~OutputLineList() = default;
    virtual void Append(std::string_view line) = 0;
};

// An input line list over views into text held elsewhere.
class LineViews : public InputLineList {
public:
    LineViews() = default;
    explicit LineViews(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}
    std::size_t Count() const override { return lines_.size(); }
    std::string_view Get(std::size_t index) const override { return lines_[index]; }

    void Add(std::string_view line) { lines_.push_back(line); }
    void RemoveAll() { lines_.clear(); }

private:
    std::vector<std::string_view> lines_;
};

}  // namespace hexlines
