#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hexlines::platform {

// Asks the system to back the whole huge pages inside [data, data + size)
// with huge pages; call it before the memory is first touched. Where the
// system has no such request it does nothing.
void AdviseHugePages(void* data, std::size_t size) noexcept;

// The bytes the system can still give this process, as far as it tells:
// on Linux the memory it has available (MemAvailable) or, under an
// address-space limit or inside a control group with a limit, the room left
// there, whichever is least; on
// Windows the commit charge left. Nothing where the system tells nothing.
std::optional<std::uint64_t> AvailableMemory();

// Whether `bytes` more can be allocated and still leave the system a margin
// (an eighth of what is available, at least 64 MiB). Asked before
// allocating in proportion to a text: on a usual desktop an allocation the
// system cannot back does not fail but ends the process through the
// kernel's OOM killer, and everything the user had is lost. Allows anything
// where the system tells nothing.
bool MemoryAllows(std::uint64_t bytes);

// From now on AvailableMemory() answers `figure`; nothing restores the
// system's own figures. For tests, which cannot exhaust the real memory.
void FixAvailableMemory(std::optional<std::uint64_t> figure);

}  // namespace hexlines::platform
