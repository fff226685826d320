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

enum class DisplaySystem { kX11, kWayland };

// `progress(done, total)` is called while it reads (total 0 while unknown)
// and at least every 100 ms while it waits; it returns false to cancel.
// `answerMilliseconds` is how long the owner may stay silent.
SelectionText ReadSelectionText(DisplaySystem system, bool primary,
                                const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress,
                                int answerMilliseconds = 5000);

// Makes `utf8` the clipboard for other programs, on Wayland only, over a
// connection of its own whose thread writes it to each program that asks,
// so that a reader that stops holds up neither the window nor the others,
// and no second form of the text is made. False where it cannot (other
// systems, no focus within `answerMilliseconds`): the toolkit offers it.
bool OfferClipboardText(DisplaySystem system, std::string utf8, int answerMilliseconds = 5000);

}  // namespace hexlines::platform
