/*
 * Reports the hardware thread count, or 1 when the library answers 0 for unknown.
 */
#include <algorithm>
#include <thread>

#include "platform/cores.h"

namespace hexlines::platform {

unsigned UsableCores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace hexlines::platform
