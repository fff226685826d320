/*
 * Maps a line break style to its bytes and display name, and picks a style from counts of breaks.
 */
#include "commands/line_break_style.h"

namespace hexlines {

std::string_view LineBreakBytes(LineBreakStyle style) {
    return style == LineBreakStyle::kCrLf ? "\r\n" : "\n";
}

std::string_view LineBreakName(LineBreakStyle style) {
    return style == LineBreakStyle::kCrLf ? "CR LF" : "LF";
}

LineBreakStyle PlatformLineBreakStyle() {
#ifdef _WIN32
    return LineBreakStyle::kCrLf;
#else
    return LineBreakStyle::kLf;
#endif
}

LineBreakStyle LineBreakStyleOf(std::size_t lineFeeds, std::size_t crLfs) {
    if (lineFeeds == 0) return PlatformLineBreakStyle();
    // `lineFeeds` includes those in `crLfs`, so 2 and 1 tie, which gives LF.
    return crLfs > lineFeeds - crLfs ? LineBreakStyle::kCrLf : LineBreakStyle::kLf;
}

}  // namespace hexlines
