/*
 * Checks the memory budget twice over: the rule that decides whether a request may go ahead, and
 * on Linux the figure that rule works from. The first test sets the available amount by hand
 * through FixAvailableMemory, so its results do not depend on the machine. The Linux table test
 * writes small copies of the proc and cgroup files into a FileTree and reads them by passing its
 * root in place of "/". The last test reads the real root and can therefore ask only for a figure
 * above zero.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#ifdef __linux__
#include "platform/linux_memory.h"
#endif

namespace hexlines::platform {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// The margin is the larger of an eighth and 64 MiB, and the two meet at 512 MiB. Of 1024 MiB an
// eighth is 128, which leaves 896. Of 100 MiB an eighth is only 12.5, so 64 are kept and 36 are
// left. Each limit is tried exactly and one byte above it.
TEST(MemoryBudget, KeepsAMarginOfAnEighthAndAtLeast64MiB) {
    struct Case {
        // Without a value the amount is unknown, which allows even a huge request; 0 is a known
        // amount and refuses even a request for nothing.
        std::optional<std::uint64_t> available;
        std::uint64_t asked;
        bool allowed;
    };
    const Case cases[] = {
        {std::nullopt, std::uint64_t{1} << 60, true},  // the system tells nothing
        {1024 * kMiB, 896 * kMiB, true},               // an eighth kept
        {1024 * kMiB, 896 * kMiB + 1, false},
        {100 * kMiB, 36 * kMiB, true},  // 64 MiB kept
        {100 * kMiB, 36 * kMiB + 1, false},
        {32 * kMiB, 0, false},  // less than the margin: nothing
        {0, 0, false},
    };
    for (const Case& c : cases) {
        FixAvailableMemory(c.available);
        EXPECT_EQ(AvailableMemory(), c.available);
        EXPECT_EQ(MemoryAllows(c.asked), c.allowed) << c.asked << " of " << c.available.value_or(0);
    }
    // The fixed amount outlives the test, and the last case set it to 0. Left so, it would refuse
    // the requests of later tests in the same process.
    FixAvailableMemory(std::nullopt);
}

#ifdef __linux__
// A folder standing for "/", holding the files the figures come from.
class FileTree {
public:
    // The keys must be relative paths: joined to root_, one that starts with "/" would replace it
    // and the file would land outside the tree.
    explicit FileTree(const std::map<std::string, std::string>& files) {
        // The random number keeps runs of the program apart, the object's address keeps trees
        // alive at the same time apart.
        root_ = std::filesystem::temp_directory_path() /
                ("hexlines-memory-" + std::to_string(std::random_device()()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(root_);
        for (const auto& [path, text] : files) {
            const std::filesystem::path file = root_ / path;
            std::filesystem::create_directories(file.parent_path());
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before anything reads it.
            std::ofstream(file, std::ios::binary) << text;
        }
    }
    ~FileTree() { std::filesystem::remove_all(root_); }
    std::string Root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

// MemTotal and MemFree differ from MemAvailable, so taking the wrong line shows up as a wrong
// result.
const std::string kMeminfo = "MemTotal:       24000000 kB\nMemFree:  1000 kB\nMemAvailable:    2097152 kB\n";
constexpr std::uint64_t kMemAvailable = std::uint64_t{2097152} * 1024;  // 2 GiB

TEST(LinuxAvailableMemory, IsTheLeastOfMemAvailableAndEveryGroupsRoom) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::optional<std::uint64_t> expected;
    };
    // Room is the limit less the usage, where inactive file cache does not count as used:
    // 536870912 - (236870912 - 100000000) gives 400000000. Usage above the limit gives 0 and does
    // not wrap around. A parent's room counts too: 300000000 - 200000000 is less than its child's,
    // which has no limit. The address-space case subtracts VmSize, not the higher VmPeak. The
    // limits meant to bind leave less than the 2 GiB of MemAvailable, so that a limit passed over
    // cannot go unnoticed.
    const Case cases[] = {
        {"no control group files", {{"proc/meminfo", kMeminfo}}, kMemAvailable},
        {"nothing readable", {}, std::nullopt},
        {"version 2 without a limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/user.slice/app\n"},
          {"sys/fs/cgroup/user.slice/app/memory.max", "max\n"},
          {"sys/fs/cgroup/user.slice/app/memory.current", "1000\n"}},
         kMemAvailable},
        {"version 2 with a limit, its file cache reclaimable",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/user.slice/app\n"},
          {"sys/fs/cgroup/user.slice/app/memory.max", "536870912\n"},
          {"sys/fs/cgroup/user.slice/app/memory.current", "236870912\n"},
          {"sys/fs/cgroup/user.slice/app/memory.stat", "anon 1\ninactive_file 100000000\nactive_file 5\n"}},
         std::uint64_t{536870912} - (236870912 - 100000000)},
        {"version 2, a parent's limit is lower",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/user.slice/app\n"},
          {"sys/fs/cgroup/user.slice/memory.max", "300000000\n"},
          {"sys/fs/cgroup/user.slice/memory.current", "200000000\n"},
          {"sys/fs/cgroup/user.slice/app/memory.max", "max\n"},
          {"sys/fs/cgroup/user.slice/app/memory.current", "150000000\n"}},
         100000000},
        {"version 2, over its limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/a\n"},
          {"sys/fs/cgroup/a/memory.max", "1000\n"},
          {"sys/fs/cgroup/a/memory.current", "5000\n"}},
         0},
        {"version 2, the group's own folder missing (a container's root instead)",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/docker/abc\n"},
          {"sys/fs/cgroup/memory.max", "400000000\n"},
          {"sys/fs/cgroup/memory.current", "100000000\n"}},
         300000000},
        {"version 1 with a limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "9:name=systemd:/\n4:cpu,memory:/jobs/one\n0::/\n"},
          {"sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "1073741824\n"},
          {"sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", "573741824\n"},
          {"sys/fs/cgroup/memory/jobs/one/memory.stat", "cache 5\ntotal_inactive_file 73741824\n"}},
         std::uint64_t{1073741824} - (573741824 - 73741824)},
        {"version 1 without a limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "4:memory:/jobs/one\n0::/\n"},
          {"sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", "573741824\n"}},
         kMemAvailable},
        {"an address-space limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/limits",
           "Limit  Soft Limit  Hard Limit  Units\nMax cpu time  unlimited  unlimited  seconds\n"
           "Max address space         1073741824           unlimited            bytes\n"},
          {"proc/self/status", "Name:\tx\nVmPeak:\t 600000 kB\nVmSize:\t  524288 kB\n"}},
         std::uint64_t{1073741824} - std::uint64_t{524288} * 1024},
        {"no address-space limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/limits", "Max address space         unlimited            unlimited            bytes\n"},
          {"proc/self/status", "VmSize:\t  524288 kB\n"}},
         kMemAvailable},
        {"a limit above MemAvailable",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/\n"},
          {"sys/fs/cgroup/memory.max", "68719476736\n"},
          {"sys/fs/cgroup/memory.current", "0\n"}},
         kMemAvailable},
    };
    for (const Case& c : cases) {
        // A new tree for each case keeps one case's files from being found by the next; it must
        // live until the figures are read.
        const FileTree tree(c.files);
        EXPECT_EQ(LinuxAvailableMemoryUnder(tree.Root()), c.expected) << c.name;
    }
}

TEST(LinuxAvailableMemory, TheSystemsOwnFiguresAreRead) {
    const std::optional<std::uint64_t> available = LinuxAvailableMemoryUnder("/");
    // An assertion that ends the test here, since the next line reads the value.
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0u);
}
#endif

}  // namespace
}  // namespace hexlines::platform
