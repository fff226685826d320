#pragma once

#include <cstddef>

namespace hexlines::testing {

// While one lives, the program's `failAt`-th C++ allocation (counting from
// 1) of at least `minimumSize` bytes throws std::bad_alloc, as when memory
// runs out; 0 lets every one succeed and only counts them. Linking this
// replaces the program's operator new.
class FailingAllocations {
public:
    FailingAllocations(std::size_t failAt, std::size_t minimumSize);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // The allocations of at least the minimum size so far, the failed one included.
    std::size_t Count() const;
    bool Failed() const;
};

}  // namespace hexlines::testing
