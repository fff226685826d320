/*
 * Declares the X11 and Wayland functions among which the dispatch by display system chooses.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/selection.h"

namespace hexlines::platform {

// ReadSelectionText() for each display system, one file each.
SelectionText ReadX11SelectionText(bool primary,
                                   const std::function<bool(std::uint64_t, std::uint64_t)>& progress,
                                   int answerMilliseconds);
SelectionText ReadWaylandSelectionText(bool primary,
                                       const std::function<bool(std::uint64_t, std::uint64_t)>& progress,
                                       int answerMilliseconds);

// Returns before the compositor is asked: true means queued for the clipboard's thread, false that
// no clipboard runs or `primary` is wanted without a primary selection device.
bool OfferWaylandSelectionText(bool primary, std::string utf8, std::uint32_t serial);
bool ClearWaylandPrimarySelection(std::uint32_t serial);

}  // namespace hexlines::platform
