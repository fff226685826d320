#pragma once

namespace hexlines::platform {

// Whether a window can be shown at all: on X11 and Wayland systems a
// display must be named (Qt would abort without one); elsewhere the system
// always has its desktop.
bool DisplayAvailable();

}  // namespace hexlines::platform
