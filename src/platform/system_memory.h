#pragma once

#include <cstdint>
#include <optional>

namespace hexlines::platform {

// The system's own answer to AvailableMemory(), one file per system.
std::optional<std::uint64_t> SystemAvailableMemory();

}  // namespace hexlines::platform
