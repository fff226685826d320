/*
 * Takes a display as present when at least one of three environment variables is set and not
 * empty; no connection is tried.
 */
#include <cstdlib>

#include "platform/display.h"

namespace hexlines::platform {
namespace {

bool hasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayAvailable() {
    return hasEnv("QT_QPA_PLATFORM") || hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY");
}

}  // namespace hexlines::platform
