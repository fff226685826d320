// Linked into the programs (not the libraries): every large C++ allocation,
// the text areas' buffers and the commands' results among them, asks for huge
// pages before it is first touched. On virtual machines a fresh 4 KiB page
// fault is slow, and large texts are mostly fresh memory: a conversion of a
// million lines is several times faster this way.
#include <cstdlib>
#include <new>

#include "platform/memory.h"

namespace {

constexpr std::size_t kLargeAllocation = std::size_t{4} << 20;

void* Allocate(std::size_t size) {
    if (size == 0) size = 1;
    for (;;) {
        if (void* memory = std::malloc(size)) {
            if (size >= kLargeAllocation) hexlines::platform::AdviseHugePages(memory, size);
            return memory;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
