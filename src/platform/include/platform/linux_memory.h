#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hexlines::platform {

// Linux's figures as read from the files under `root` ("/" for the
// system's own): /proc/meminfo; the process's address-space limit and size
// (/proc/self/limits, /proc/self/status); /proc/self/cgroup and the control
// groups' memory files under sys/fs/cgroup (version 2, or version 1's
// memory controller), every group from the process's own up to the root.
// The bytes a group could reclaim from its file cache count as room.
std::optional<std::uint64_t> LinuxAvailableMemoryUnder(const std::string& root);

}  // namespace hexlines::platform
