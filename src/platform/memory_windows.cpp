#include <windows.h>

#include "platform/memory.h"
#include "system_memory.h"

namespace hexlines::platform {

void AdviseHugePages(void*, std::size_t) noexcept {}

std::optional<std::uint64_t> SystemAvailableMemory() {
    // Windows does not overcommit: an allocation beyond the commit charge
    // left fails at once (std::bad_alloc), so that is what can be given.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    return status.ullAvailPageFile;
}

}  // namespace hexlines::platform
