#pragma once

#include <cstddef>
#include <string_view>

// How a file's lines are broken: the areas hold CR LF breaks whatever a file
// had, and a saved result is written with the breaks its input came with.
namespace hexlines {

enum class LineBreakStyle { kLf, kCrLf };

// The bytes of a break in that style, and its name as a user reads it
// ("LF", "CR LF"): the same in every language.
std::string_view LineBreakBytes(LineBreakStyle style);
std::string_view LineBreakName(LineBreakStyle style);

// The style of a text typed rather than opened: CR LF on Windows, LF
// elsewhere, as each platform's editors write a new file.
LineBreakStyle PlatformLineBreakStyle();

// The style of a file with `lineFeeds` LF bytes, `crLfs` of them behind a
// CR, as VS Code decides it: CR LF when more than half of its breaks are
// CR LF, LF otherwise (so a tie is LF), and the platform's when it has no
// break. A lone CR is a byte of its line here, never a break. Kate instead
// takes CR LF whenever one is there, which would write a file of LF lines
// with one stray CR LF back in CR LF throughout.
LineBreakStyle LineBreakStyleOf(std::size_t lineFeeds, std::size_t crLfs);

}  // namespace hexlines
