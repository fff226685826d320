/*
 * Gives fixed answers: a display is available, no window was destroyed.
 */
#include "platform/display.h"

namespace hexlines::platform {

bool DisplayAvailable() {
    return true;
}

bool IsX11WindowDestroyed(const void*, unsigned long) {
    return false;
}

}  // namespace hexlines::platform
