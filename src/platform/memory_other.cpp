#include "platform/memory.h"

namespace hexlines::platform {

void AdviseHugePages(void*, std::size_t) noexcept {}

}  // namespace hexlines::platform
