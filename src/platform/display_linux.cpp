#include <cstdint>
#include <cstdlib>
#include <cstring>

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

bool IsX11WindowDestroyed(const void* xcbEvent, unsigned long window) {
    // The X protocol's DestroyNotify (17; the high bit marks one sent by
    // another client): the code, a pad byte, the sequence number, the window
    // it was reported on and the destroyed window, 32 bits each.
    constexpr std::uint8_t kDestroyNotify = 17;
    const auto* bytes = static_cast<const unsigned char*>(xcbEvent);
    if ((bytes[0] & 0x7f) != kDestroyNotify) return false;
    std::uint32_t destroyed = 0;
    std::memcpy(&destroyed, bytes + 8, sizeof destroyed);
    return destroyed == window;
}

}  // namespace hexlines::platform
