/*
 * Answers true without asking the system, so callers need no platform check.
 */
#include "platform/display.h"

namespace hexlines::platform {

bool DisplayAvailable() {
    return true;
}

}  // namespace hexlines::platform
