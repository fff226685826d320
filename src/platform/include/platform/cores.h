#pragma once

namespace hexlines::platform {

// The processors this process may run on (at least 1): its affinity where
// the system keeps one (taskset, a container's cpuset), else all of them.
unsigned UsableCores();

}  // namespace hexlines::platform
