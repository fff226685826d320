#include "platform/selection.h"

namespace hexlines::platform {

SelectionText ReadSelectionText(DisplaySystem, bool, const std::function<bool(std::uint64_t, std::uint64_t)>&,
                                int) {
    return {};  // the toolkit's clipboard is the way here
}

bool OfferClipboardText(DisplaySystem, std::string, int) {
    return false;
}

}  // namespace hexlines::platform
