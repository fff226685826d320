#pragma once

#include <QColor>
#include <initializer_list>

namespace hexlines {

// Colours that stay seen on a background in any palette, light or dark,
// measured as WCAG 2 measures them: the relative luminance of sRGB colours
// and the ratio (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker.
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& first, const QColor& second);

// The first colour along `path` (straight blends from each colour to the
// next, then on from the last toward black or white, whichever stands
// further from the background) whose contrast against `background` is at
// least `ratio` (at most 4.58, which black or white always has). A path
// that starts at the background gives the quietest colour that is still
// seen; one of a single colour gives that colour where it is seen enough.
QColor firstWithContrast(const QColor& background, std::initializer_list<QColor> path, double ratio);

}  // namespace hexlines
