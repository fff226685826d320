#pragma once

namespace hexlines::platform {

// Whether a window can be shown at all: on X11 and Wayland systems a
// display must be named (Qt would abort without one); elsewhere the system
// always has its desktop.
bool DisplayAvailable();

// Whether `xcbEvent` (an xcb_generic_event_t from the toolkit) tells that
// the X window `window` was destroyed: by another client too (`xdotool
// windowclose`), which leaves its program without a window. Always false
// where there is no X11.
bool IsX11WindowDestroyed(const void* xcbEvent, unsigned long window);

}  // namespace hexlines::platform
