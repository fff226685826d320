#pragma once

#include <cstdint>

namespace hexlines {

// A scroll bar's int values standing for positions from 0 to a 64-bit
// maximum (the pixels a view may scroll across its widest row). Up to
// kMostBarValues a value is the position itself; beyond, the whole range is
// scaled to the bar, so the bar's ends are the range's ends and dragging it
// reaches every part of the range, a bar value apart. A row of a gigabyte
// of tabs is hundreds of times wider than a bar's int goes.
class ScrollScale {
public:
    static constexpr std::int64_t kMostBarValues = std::int64_t{1} << 30;

    ScrollScale() = default;
    explicit ScrollScale(std::int64_t maximum);

    std::int64_t Maximum() const { return maximum_; }
    bool Scaled() const { return maximum_ > kMostBarValues; }
    int BarMaximum() const;
    // The bar value nearest to `position` (held within the range).
    int BarValueOf(std::int64_t position) const;
    // The position a bar value stands for: the range's ends at the bar's.
    std::int64_t PositionOf(int barValue) const;
    // A step of `positions` as bar values, at least one.
    int BarStepOf(std::int64_t positions) const;

private:
    std::int64_t maximum_ = 0;
};

}  // namespace hexlines
