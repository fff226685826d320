#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace hexlines::platform {
namespace {

namespace fs = std::filesystem;

class SaveWayTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("hexlines-save-way-" + std::to_string(std::random_device()()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_, ignored))
            if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
        fs::remove_all(folder_, ignored);
    }
    std::string Make(const std::string& name) {
        const fs::path path = folder_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "old";
        return path.string();
    }

    fs::path folder_;
};

// A new file replaces one that it can stand for to everyone; anything else
// is written in place, so that other names, links and owners see the new
// bytes.
TEST_F(SaveWayTest, ReplacesOnlyAFileANewOneCanStandFor) {
    const std::string alone = Make("alone.txt");
    const std::string linked = Make("linked.txt");
    fs::create_hard_link(linked, folder_ / "second name.txt");
    EXPECT_EQ(WayToSave(alone), SaveWay::kReplace);
    EXPECT_EQ(WayToSave(linked), SaveWay::kInPlace);
    EXPECT_EQ(WayToSave((folder_ / "not there yet.txt").string()), SaveWay::kReplace);
    std::error_code unsupported;
    fs::create_symlink(linked, folder_ / "to linked", unsupported);
    if (!unsupported) {
        EXPECT_EQ(WayToSave((folder_ / "to linked").string()), SaveWay::kInPlace);
    }
}

#ifndef _WIN32
char Letter(SaveWay way) {
    return way == SaveWay::kReplace ? 'R' : 'I';
}

// What a user who is not root gets for each path, from a process of that
// user's own when the tests run as root.
std::string WaysAs(uid_t user, const std::vector<std::string>& paths) {
    const auto ways = [&] {
        std::string letters;
        for (const std::string& path : paths) letters += Letter(WayToSave(path));
        return letters;
    };
    if (::geteuid() != 0) return ways();
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(1);
        const std::string letters = ways();
        const bool wrote =
            ::write(channel[1], letters.data(), letters.size()) == static_cast<ssize_t>(letters.size());
        ::_exit(wrote ? 0 : 1);
    }
    ::close(channel[1]);
    std::string letters(paths.size(), '?');
    const ssize_t got = ::read(channel[0], letters.data(), letters.size());
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return got == static_cast<ssize_t>(letters.size()) && WIFEXITED(status) && WEXITSTATUS(status) == 0
               ? letters
               : "failed";
}

// A folder the user may not write takes no new file; another user's file
// cannot be given to that user by a new one (only root may give files
// away); a link's target's folder is the one that counts.
TEST_F(SaveWayTest, AFolderThatTakesNoNewFilesAndAnotherUsersFileAreWrittenInPlace) {
    const uid_t user = ::geteuid() == 0 ? 4242 : ::geteuid();
    const std::string own = Make("open/own.txt");
    const std::string inside = Make("closed/inside.txt");
    const std::string theirs = Make("open/theirs.txt");
    fs::create_symlink(inside, folder_ / "open" / "to inside");
    fs::create_symlink(own, folder_ / "closed" / "to own");
    ::chmod(folder_.c_str(), 0755);
    ::chmod(theirs.c_str(), 0666);
    if (::geteuid() == 0) {
        for (const fs::path& path : {folder_ / "open", folder_ / "closed", fs::path(own), fs::path(inside)})
            ASSERT_EQ(::chown(path.c_str(), user, user), 0);
        ASSERT_EQ(::chown(theirs.c_str(), user + 1, user + 1), 0);
    }
    ::chmod((folder_ / "open").c_str(), 0777);
    ::chmod((folder_ / "closed").c_str(), 0555);
    const std::vector<std::string> paths{own, inside, (folder_ / "open" / "to inside").string(),
                                         (folder_ / "closed" / "to own").string(), theirs};
    // Another user's file exists only where root made it.
    const std::string expected = ::geteuid() == 0 ? "RIIRI" : "RIIRR";
    EXPECT_EQ(WaysAs(user, paths), expected);
    // Root may write and give away anything.
    if (::geteuid() == 0) {
        EXPECT_EQ(WaysAs(0, paths), "RRRRR");
    }
}

// The new file gets the old one's mode and group; a group the user is not
// in cannot be given, and says so.
TEST_F(SaveWayTest, GivesANewFileTheOldOnesIdentityOrSaysItCannot) {
    const std::string old = Make("old.txt");
    ASSERT_EQ(::chmod(old.c_str(), 04751), 0);
    const std::string made = (folder_ / "new.txt").string();
    const int descriptor = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0);
    EXPECT_TRUE(GiveIdentityOf(old, descriptor));
    struct stat status {};
    ::fstat(descriptor, &status);
    EXPECT_EQ(status.st_mode & 07777, 04751u);
    ::close(descriptor);

    if (::geteuid() != 0) GTEST_SKIP() << "a group this user is not in needs root to be made";
    ASSERT_EQ(::chown(old.c_str(), 4242, 4243), 0);
    ::chmod(folder_.c_str(), 0777);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(4242) != 0 || ::setuid(4242) != 0) ::_exit(2);
        const std::string mine = (folder_ / "mine.txt").string();
        const int own = ::open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ::_exit(own >= 0 && !GiveIdentityOf(old, own) ? 0 : 1);
    }
    int result = 0;
    ::waitpid(child, &result, 0);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << result;
}
#endif

TEST(FolderOf, IsThePathBeforeItsLastSeparator) {
    EXPECT_EQ(FolderOf("name.txt"), ".");
#ifdef _WIN32
    EXPECT_EQ(FolderOf("C:\\name.txt"), "C:\\");
    EXPECT_EQ(FolderOf("C:\\a\\b/name.txt"), "C:\\a\\b");
#else
    EXPECT_EQ(FolderOf("/name.txt"), "/");
    EXPECT_EQ(FolderOf("/a/b/name.txt"), "/a/b");
#endif
}

}  // namespace
}  // namespace hexlines::platform
