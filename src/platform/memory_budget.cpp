/*
 * Decides whether an allocation may go ahead, from a fixed figure if one was set, else the
 * system's, less a margin.
 */
#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/memory.h"
#include "system_memory.h"

namespace hexlines::platform {
namespace {

constexpr std::uint64_t kLeastMargin = std::uint64_t{64} << 20;

std::mutex fixedMutex;
// Outer empty means nothing is fixed; inner empty means fixed as unknown, which MemoryAllows
// grants.
std::optional<std::optional<std::uint64_t>> fixedFigure;

}  // namespace

void FixAvailableMemory(std::optional<std::uint64_t> figure) {
    const std::lock_guard lock(fixedMutex);
    fixedFigure = figure;
}

std::optional<std::uint64_t> AvailableMemory() {
    {
        const std::lock_guard lock(fixedMutex);
        if (fixedFigure) return *fixedFigure;
    }
    return SystemAvailableMemory();
}

bool MemoryAllows(std::uint64_t bytes) {
    const std::optional<std::uint64_t> available = AvailableMemory();
    if (!available) return true;
    // With 1 GiB available, 128 MiB is held back; below 512 MiB the 64 MiB floor applies.
    const std::uint64_t margin = std::max(kLeastMargin, *available / 8);
    return *available > margin && bytes <= *available - margin;
}

}  // namespace hexlines::platform
