#include "platform/selection.h"
#include "selection_systems.h"

namespace hexlines::platform {

SelectionText ReadSelectionText(DisplaySystem system, bool primary,
                                const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress,
                                int answerMilliseconds) {
    return system == DisplaySystem::kWayland ? ReadWaylandSelectionText(primary, progress, answerMilliseconds)
                                             : ReadX11SelectionText(primary, progress, answerMilliseconds);
}

bool OfferClipboardText(DisplaySystem system, std::string utf8, int answerMilliseconds) {
    return system == DisplaySystem::kWayland &&
           OfferWaylandClipboardText(std::move(utf8), answerMilliseconds);
}

}  // namespace hexlines::platform
