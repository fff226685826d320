#pragma once

#include <cstdio>
#include <cstdlib>

// A check of a fuzz target against its model: says which failed, so that
// the crash libFuzzer saves names it.
#define Check(condition)                                                                \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__); \
            std::abort();                                                               \
        }                                                                               \
    } while (false)
