#include "platform/selection.h"

namespace hexlines::platform {

// The toolkit's clipboard is the way here.

SelectionText ReadSelectionText(DisplaySystem, bool, const std::function<bool(std::uint64_t, std::uint64_t)>&,
                                int) {
    return {};
}

bool StartWaylandClipboard(void*, void*) {
    return false;
}

void EndWaylandClipboard() {}

bool OfferSelectionText(DisplaySystem, bool, std::string, std::uint32_t) {
    return false;
}

bool ClearPrimarySelection(DisplaySystem, std::uint32_t) {
    return false;
}

SelectionOwner FindSelectionOwner(bool) {
    return SelectionOwner::kUnknown;
}

}  // namespace hexlines::platform
