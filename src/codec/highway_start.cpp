// Linked into the programs (not the libraries) where Highway is a shared
// library. Highway 1.0's library measures its benchmark timer's resolution
// when it is loaded, by reading the timer in a loop: several milliseconds
// at every start of every program that links it, more than hexlines-cli
// takes for a short input. Nothing here uses Highway's benchmark timer, so
// the programs define the function that measures it, and the loader binds
// the library's call at load time to this one. (Later Highway releases
// measure only when asked.)
#include <cstdint>

namespace hwy::platform {

// One tick: what a benchmark would take as the timer's resolution, were one
// ever run in these programs.
std::uint64_t TimerResolution() {
    return 1;
}

}  // namespace hwy::platform
