/*
 * Counts the set bits of the process's affinity mask, so a mask of 0x0F gives 4.
 */
#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

#include "platform/cores.h"

namespace hexlines::platform {

unsigned UsableCores() {
    DWORD_PTR process = 0, system = 0;
    // The mask is zero when the process has threads in several processor groups.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace hexlines::platform
