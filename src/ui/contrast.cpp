/*
 * Finds a colour that stands out from a background by at least a given contrast ratio. The search
 * walks a path of colours in fine blends, with black or white added as its last stop, and returns
 * the first colour that reaches the ratio.
 */
#include "ui/contrast.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace hexlines {
namespace {

constexpr int kStepsPerBlend = 256;  // finer than the 8 bits of a channel

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor blend(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                            static_cast<float>(mix(from.greenF(), to.greenF())),
                            static_cast<float>(mix(from.blueF(), to.blueF())));
}

}  // namespace

double relativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// The order of the arguments does not matter. The 0.05 keeps the divisor above zero: equal colours
// give 1, black and white 1.05 / 0.05 = 21.
double contrastRatio(const QColor& first, const QColor& second) {
    const double a = relativeLuminance(first), b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// An empty path leaves only black or white, which is then returned whatever the ratio. That end
// gives at least about 4.58, the lowest value being where both contrast equally; a higher ratio
// may stay unmet.
QColor firstWithContrast(const QColor& background, std::initializer_list<QColor> path, double ratio) {
    const QColor black(Qt::black), white(Qt::white);
    const QColor furthest =
        contrastRatio(background, black) >= contrastRatio(background, white) ? black : white;
    QList<QColor> stops(path.begin(), path.end());
    stops.append(furthest);
    if (contrastRatio(background, stops.front()) >= ratio) return stops.front().toRgb();
    for (qsizetype stop = 1; stop < stops.size(); ++stop) {
        // Luminance need not change evenly along a blend (one channel may
        // rise while another falls): every step is looked at, in order.
        for (int step = 1; step <= kStepsPerBlend; ++step) {
            // Step 0 would repeat the stop before, which is already tested; step 256 is the next
            // stop itself.
            const QColor colour =
                blend(stops[stop - 1], stops[stop], static_cast<double>(step) / kStepsPerBlend);
            if (contrastRatio(background, colour) >= ratio) return colour;
        }
    }
    return furthest;
}

}  // namespace hexlines
