#include "ui/contrast.h"

#include <gtest/gtest.h>

namespace hexlines {
namespace {

TEST(Contrast, LuminanceAndRatiosAreWcags) {
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0.0);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), 21.0);
    // WCAG's own examples: #777777 on white just misses 4.5, #767676 makes it.
    EXPECT_LT(contrastRatio(QColor("#777777"), Qt::white), 4.5);
    EXPECT_GE(contrastRatio(QColor("#767676"), Qt::white), 4.5);
    EXPECT_NEAR(contrastRatio(QColor("#308cc6"), Qt::white), 3.69, 0.005);  // Fusion's highlight
}

// The linked line's edge (from the base through the highlight to the text)
// and the marks (the text) in the palettes people use and in poor ones:
// each reaches 3:1 against the base, the edge as the quietest colour that
// does, the marks in the text's colour wherever that is seen.
TEST(Contrast, ColoursReachThreeToOneInLightAndDarkPalettes) {
    struct Palette {
        const char* name;
        QColor base, highlight, text;
    };
    const Palette palettes[] = {
        {"Fusion light", QColor("#ffffff"), QColor("#308cc6"), QColor("#000000")},
        {"dark with Fusion's highlight", QColor("#2e2e2e"), QColor("#308cc6"), QColor("#ffffff")},
        {"qt6ct darker", QColor("#3d3d3d"), QColor("#12608a"), QColor("#ffffff")},
        {"Breeze dark", QColor("#1b1e20"), QColor("#3daee9"), QColor("#fcfcfc")},
        {"dark with a dark highlight", QColor("#202020"), QColor("#1d3a5a"), QColor("#d0d0d0")},
        {"light with a pale highlight", QColor("#ffffff"), QColor("#cce4f7"), QColor("#202020")},
        {"grey text on grey", QColor("#808080"), QColor("#9090a0"), QColor("#a0a0a0")},
        {"dark grey text on black", QColor("#000000"), QColor("#101010"), QColor("#303030")},
    };
    for (const Palette& p : palettes) {
        const QColor edge = firstWithContrast(p.base, {p.base, p.highlight, p.text}, 3.0);
        EXPECT_GE(contrastRatio(edge, p.base), 3.0) << p.name;
        EXPECT_LT(contrastRatio(edge, p.base), 3.1) << p.name;
        const QColor mark = firstWithContrast(p.base, {p.text}, 3.0);
        EXPECT_GE(contrastRatio(mark, p.base), 3.0) << p.name;
        if (contrastRatio(p.text, p.base) >= 3.0) {
            EXPECT_EQ(mark, p.text.toRgb()) << p.name;
        }
    }
    // Where the highlight is seen, the edge is of its colour: between the
    // base and the highlight, nearer the highlight.
    const QColor edge = firstWithContrast(Qt::white, {Qt::white, QColor("#308cc6")}, 3.0);
    EXPECT_LT(edge.red(), 120);
    EXPECT_GT(edge.blue(), edge.red() + 80);
}

}  // namespace
}  // namespace hexlines
