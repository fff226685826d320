#pragma once

#include <QRect>
#include <QSize>

namespace hexlines {

// Where a window goes on a screen whose free area (without panels and
// docks) is `available`, given the outer rectangle it asks for, frame
// included: where it is asked when that lies inside the free area; moved
// in where it does not; shrunk to the free area where it is larger. Never
// smaller than `minimum`: a window that cannot shrink so far keeps its
// minimum at the free area's top left, so that its title bar stays on the
// screen.
QRect placedWithin(const QRect& wanted, const QRect& available, const QSize& minimum = {});

}  // namespace hexlines
