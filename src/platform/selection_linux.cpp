/*
 * Passes each selection request on to the Wayland or X11 code by the display system the caller
 * names; only reading has an X11 path.
 */
#include "platform/selection.h"
#include "selection_systems.h"

namespace hexlines::platform {

SelectionText ReadSelectionText(DisplaySystem system, bool primary,
                                const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress,
                                int answerMilliseconds) {
    return system == DisplaySystem::kWayland ? ReadWaylandSelectionText(primary, progress, answerMilliseconds)
                                             : ReadX11SelectionText(primary, progress, answerMilliseconds);
}

bool OfferSelectionText(DisplaySystem system, bool primary, std::string utf8, std::uint32_t serial) {
    // On any other system the text is dropped and the answer is false; on Wayland, true means the
    // offer was queued, not yet made.
    return system == DisplaySystem::kWayland && OfferWaylandSelectionText(primary, std::move(utf8), serial);
}

bool ClearPrimarySelection(DisplaySystem system, std::uint32_t serial) {
    return system == DisplaySystem::kWayland && ClearWaylandPrimarySelection(serial);
}

}  // namespace hexlines::platform
