#include "platform/selection.h"

namespace hexlines::platform {

SelectionText ReadSelectionText(bool, const std::function<bool(std::uint64_t, std::uint64_t)>&, int) {
    return {};  // the toolkit's clipboard is the way here
}

SelectionOwner FindSelectionOwner(bool) {
    return SelectionOwner::kUnknown;
}

}  // namespace hexlines::platform
