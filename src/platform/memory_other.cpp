/*
 * Without a system figure here, MemoryAllows grants every request unless one is fixed.
 */
#include "platform/memory.h"
#include "system_memory.h"

namespace hexlines::platform {

void AdviseHugePages(void*, std::size_t) noexcept {}

std::optional<std::uint64_t> SystemAvailableMemory() {
    return std::nullopt;
}

}  // namespace hexlines::platform
