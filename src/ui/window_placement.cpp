#include "ui/window_placement.h"

#include <algorithm>

namespace hexlines {
namespace {

// The start of a span `length` long that lies inside [from, from + room)
// nearest to `wanted`; at `from` where it is longer than the room.
int placedSpan(int wanted, int length, int from, int room) {
    return std::clamp(wanted, from, std::max(from, from + room - length));
}

}  // namespace

QRect placedWithin(const QRect& wanted, const QRect& available, const QSize& minimum) {
    const QSize size = wanted.size().boundedTo(available.size()).expandedTo(minimum);
    return {placedSpan(wanted.x(), size.width(), available.x(), available.width()),
            placedSpan(wanted.y(), size.height(), available.y(), available.height()), size.width(),
            size.height()};
}

}  // namespace hexlines
