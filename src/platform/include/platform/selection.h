#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace hexlines::platform {

// Text another program offers as the clipboard or, on X11, the primary
// selection, read as UTF-8 over a display connection of its own, so that it
// can run off the window's thread: its size is asked before any memory is
// taken for it, the memory budget is asked before it grows, and an owner
// that does not answer is given up on. (Qt's own reading waits on the
// window's thread and holds the whole text in two forms before anyone sees
// its size.)
struct SelectionText {
    enum class Outcome {
        kRead,
        kNoText,           // no owner
        kNoAnswer,         // the owner stopped answering
        kNotEnoughMemory,  // the budget cannot give `size` bytes
        kCancelled,
        // No X display here, or an owner that offers no UTF-8: the toolkit
        // reads it instead.
        kUnavailable,
    };
    Outcome outcome = Outcome::kUnavailable;
    std::string utf8;
    // Its size: what the owner announced, or as far as it was read.
    std::uint64_t size = 0;
};

// `progress(done, total)` is called while it reads (total 0 while unknown)
// and at least every 100 ms while it waits; it returns false to cancel.
// `answerMilliseconds` is how long the owner may stay silent.
SelectionText ReadSelectionText(bool primary,
                                const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress,
                                int answerMilliseconds = 5000);

// Whether a program holds the clipboard or, on X11, the primary selection,
// asked of the display server alone: an owner that does not answer cannot
// hold up the caller (a context menu deciding on Paste). kUnknown where
// there is no X display to ask.
enum class SelectionOwner { kSomeProgram, kNone, kUnknown };
SelectionOwner FindSelectionOwner(bool primary);

}  // namespace hexlines::platform
