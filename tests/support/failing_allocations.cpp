/*
 * Replaces the program's operator new and delete with versions on malloc and free that can make
 * one chosen allocation fail. The constructor sets the counters and arms them, Allocate counts and
 * throws while they are armed, and the destructor disarms them. The state is global, so a second
 * object alive at the same time would restart the first one's count.
 */
#include "failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed{false};
std::atomic<std::size_t> failAt{0};
std::atomic<std::size_t> minimumSize{0};
std::atomic<std::size_t> counted{0};
std::atomic<bool> failed{false};

void* Allocate(std::size_t size) {
    if (armed.load(std::memory_order_relaxed) && size >= minimumSize.load(std::memory_order_relaxed)) {
        // Numbers start at 1, so a failAt of 0 matches none. Each number comes up once, so
        // allocations after the failed one succeed again.
        const std::size_t number = counted.fetch_add(1) + 1;
        if (number == failAt.load()) {
            failed = true;
            throw std::bad_alloc();
        }
    }
    // malloc may return null for size 0, but operator new must return a pointer.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

namespace hexlines::testing {

FailingAllocations::FailingAllocations(std::size_t failAtNumber, std::size_t minimum) {
    failAt = failAtNumber;
    minimumSize = minimum;
    counted = 0;
    failed = false;
    // Armed last, once the counters are set.
    armed = true;
}

FailingAllocations::~FailingAllocations() {
    armed = false;
}

std::size_t FailingAllocations::Count() const {
    return counted;
}

bool FailingAllocations::Failed() const {
    return failed;
}

}  // namespace hexlines::testing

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
// The rest of the family, so that every new meets its own delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Counted and failed like the throwing form, but reported as null.
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
