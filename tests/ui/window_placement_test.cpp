/*
 * Checks the pure geometry of placing a window's frame in a screen's available area, with plain
 * rectangles and no window or application. One table drives it: the wanted rectangle and the
 * minimum size stay fixed while the available area varies. PrintTo stands outside the namespace
 * because GoogleTest finds it through the global namespace of QRect.
 */
#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>

// Failures name the rectangles.
void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace hexlines {
namespace {

TEST(PlacedWithin, AsAskedWhereItFitsMovedInThenShrunkWhereItDoesNot) {
    // The window's design: 1088 x 563 at 192, 124, frame included.
    const QRect design(192, 124, 1088, 563);
    const QSize minimum(340, 410);
    struct Case {
        const char* screen;
        QRect available;
        QRect placed;
    };
    // The design ends at 1280 and 687, hence the second row. On a width of 1200 the left edge
    // becomes 1200 - 1088 = 112; on a height of 600 the top becomes 600 - 563 = 37.
    const Case cases[] = {
        {"large enough", {0, 0, 1920, 1080}, design},
        {"just large enough", {0, 0, 1280, 687}, design},
        {"a panel on top pushes it down", {0, 200, 1920, 880}, {192, 200, 1088, 563}},
        {"a panel on the left pushes it right", {300, 0, 1620, 1080}, {300, 124, 1088, 563}},
        {"narrower: moved left, its size kept", {0, 0, 1200, 900}, {112, 124, 1088, 563}},
        {"lower: moved up, its size kept", {0, 0, 1366, 600}, {192, 37, 1088, 563}},
        {"1024 x 600: narrower and lower", {0, 0, 1024, 600}, {0, 37, 1024, 563}},
        {"a panel below a small screen", {0, 0, 1024, 560}, {0, 0, 1024, 560}},
        {"scale 2 on 1920 x 1080", {0, 0, 960, 540}, {0, 0, 960, 540}},
        {"a second screen to the right", {1920, 0, 1024, 600}, {1920, 37, 1024, 563}},
        {"a screen above and left of the first", {-1024, -600, 1024, 600}, {-1024, -563, 1024, 563}},
        {"smaller than the minimum: at its top left", {0, 0, 320, 240}, {0, 0, 340, 410}},
        {"lower than the minimum only", {0, 20, 1920, 400}, {192, 20, 1088, 410}},
    };
    for (const Case& c : cases) EXPECT_EQ(placedWithin(design, c.available, minimum), c.placed) << c.screen;
}

}  // namespace
}  // namespace hexlines
