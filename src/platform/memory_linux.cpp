#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/linux_memory.h"
#include "platform/memory.h"
#include "system_memory.h"

namespace hexlines::platform {
namespace {

// The whole of a small file, or nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<std::uint64_t> NumberAt(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// A number alone in a file ("max" and the like give nothing).
std::optional<std::uint64_t> NumberIn(const std::string& path) {
    const std::optional<std::string> text = ReadSmallFile(path);
    if (!text) return std::nullopt;
    return NumberAt(*text);
}

// The pieces of `text` between `separator`s.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find(separator, at);
        if (end == std::string_view::npos) end = text.size();
        pieces.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return pieces;
}

// The value after "`key` " on a line of its own ("MemAvailable: 123 kB"
// with the key "MemAvailable:").
std::optional<std::uint64_t> KeyedNumber(std::string_view text, std::string_view key) {
    for (const std::string_view line : Split(text, '\n')) {
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            (line[key.size()] == ' ' || line[key.size()] == '\t'))
            return NumberAt(line.substr(key.size()));
    }
    return std::nullopt;
}

// The process's group in one hierarchy of /proc/self/cgroup: version 2's
// ("0::/path") when `controller` is empty, else version 1's with it.
std::optional<std::string> GroupPath(std::string_view groups, std::string_view controller) {
    for (const std::string_view line : Split(groups, '\n')) {
        // hierarchy:controllers:path, and the path may hold colons.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string path(line.substr(second + 1));
        if (controller.empty() ? line.substr(0, first) == "0" && controllers.empty()
                               : std::ranges::count(Split(controllers, ','), controller) > 0)
            return path;
    }
    return std::nullopt;
}

struct GroupFiles {
    const char* limit;
    const char* usage;
    const char* reclaimable;  // a key of memory.stat
};
constexpr GroupFiles kVersion2{"memory.max", "memory.current", "inactive_file"};
constexpr GroupFiles kVersion1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

// The least room left under a limit, from the group at `path` up to the
// hierarchy's root mounted at `mount`; nothing when no group has a limit.
std::optional<std::uint64_t> GroupRoom(const std::string& mount, std::string path, const GroupFiles& files) {
    std::optional<std::uint64_t> least;
    for (;;) {
        const std::string folder = mount + (path == "/" ? "" : path) + "/";
        const std::optional<std::uint64_t> limit = NumberIn(folder + files.limit);
        const std::optional<std::uint64_t> usage = NumberIn(folder + files.usage);
        // Version 1 writes "no limit" as a page-rounded 2^63 - 1.
        if (limit && usage && *limit < (std::uint64_t{1} << 62)) {
            std::uint64_t used = *usage;
            if (const std::optional<std::string> stat = ReadSmallFile(folder + "memory.stat")) {
                used -= std::min(used, KeyedNumber(*stat, files.reclaimable).value_or(0));
            }
            const std::uint64_t room = *limit > used ? *limit - used : 0;
            least = least ? std::min(*least, room) : room;
        }
        if (path.empty() || path == "/") break;
        const std::size_t slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return least;
}

// The room left under the process's address-space limit (`ulimit -v`,
// `prlimit --as`): its soft limit less its size now, reserved pages
// included, as the limit counts them; nothing without a limit.
std::optional<std::uint64_t> AddressSpaceRoom(const std::string& base) {
    const std::optional<std::string> limits = ReadSmallFile(base + "proc/self/limits");
    const std::optional<std::string> status = ReadSmallFile(base + "proc/self/status");
    if (!limits || !status) return std::nullopt;
    constexpr std::string_view kName = "Max address space";
    for (const std::string_view line : Split(*limits, '\n')) {
        if (line.substr(0, kName.size()) != kName) continue;
        const std::optional<std::uint64_t> limit = NumberAt(line.substr(kName.size()));  // "unlimited": none
        const std::optional<std::uint64_t> kibibytes = KeyedNumber(*status, "VmSize:");
        if (!limit || !kibibytes) return std::nullopt;
        return *limit > *kibibytes * 1024 ? *limit - *kibibytes * 1024 : 0;
    }
    return std::nullopt;
}

}  // namespace

void AdviseHugePages(void* data, std::size_t size) noexcept {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    // Only a hint: where transparent huge pages are off it fails, harmlessly.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

std::optional<std::uint64_t> LinuxAvailableMemoryUnder(const std::string& root) {
    const std::string base = root.empty() || root.back() != '/' ? root + "/" : root;
    std::optional<std::uint64_t> available;
    const auto limitBy = [&available](std::optional<std::uint64_t> room) {
        if (room) available = available ? std::min(*available, *room) : *room;
    };
    if (const std::optional<std::string> meminfo = ReadSmallFile(base + "proc/meminfo")) {
        if (const std::optional<std::uint64_t> kibibytes = KeyedNumber(*meminfo, "MemAvailable:"))
            available = *kibibytes * 1024;
    }
    limitBy(AddressSpaceRoom(base));
    if (const std::optional<std::string> groups = ReadSmallFile(base + "proc/self/cgroup")) {
        // Where the memory controller is in version 1, version 2 holds none.
        if (const std::optional<std::string> path = GroupPath(*groups, "memory")) {
            limitBy(GroupRoom(base + "sys/fs/cgroup/memory", *path, kVersion1));
        } else if (const std::optional<std::string> unified = GroupPath(*groups, {})) {
            limitBy(GroupRoom(base + "sys/fs/cgroup", *unified, kVersion2));
        }
    }
    return available;
}

std::optional<std::uint64_t> SystemAvailableMemory() {
    return LinuxAvailableMemoryUnder("/");
}

}  // namespace hexlines::platform
