#pragma once

#include <cstddef>

namespace hexlines::platform {

// Asks the system to back the whole huge pages inside [data, data + size)
// with huge pages; call it before the memory is first touched. Where the
// system has no such request it does nothing.
void AdviseHugePages(void* data, std::size_t size) noexcept;

}  // namespace hexlines::platform
