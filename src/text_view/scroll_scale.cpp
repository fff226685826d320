#include "text_view/scroll_scale.h"

#include <algorithm>
#include <cmath>

namespace hexlines {

ScrollScale::ScrollScale(std::int64_t maximum) : maximum_(std::max<std::int64_t>(0, maximum)) {}

int ScrollScale::BarMaximum() const {
    return static_cast<int>(std::min(maximum_, kMostBarValues));
}

int ScrollScale::BarValueOf(std::int64_t position) const {
    position = std::clamp<std::int64_t>(position, 0, maximum_);
    if (!Scaled()) return static_cast<int>(position);
    // Within one bar value is all a bar can show.
    const double scaled =
        static_cast<double>(position) / static_cast<double>(maximum_) * static_cast<double>(kMostBarValues);
    return static_cast<int>(std::clamp<std::int64_t>(std::llround(scaled), 0, kMostBarValues));
}

std::int64_t ScrollScale::PositionOf(int barValue) const {
    const std::int64_t value = std::clamp<std::int64_t>(barValue, 0, BarMaximum());
    if (!Scaled()) return value;
    // In whole numbers, exact at both ends: maximum * value / kMostBarValues
    // without the product, which may pass 64 bits.
    const std::int64_t whole = maximum_ / kMostBarValues, rest = maximum_ % kMostBarValues;
    return whole * value + rest * value / kMostBarValues;
}

int ScrollScale::BarStepOf(std::int64_t positions) const {
    if (!Scaled()) return static_cast<int>(std::clamp<std::int64_t>(positions, 1, kMostBarValues));
    const double scaled =
        static_cast<double>(positions) / static_cast<double>(maximum_) * static_cast<double>(kMostBarValues);
    return static_cast<int>(std::clamp<std::int64_t>(std::llround(scaled), 1, kMostBarValues));
}

}  // namespace hexlines
