// What the window's program relies on when it ends: a request to end that
// is taken leaves nothing to wake its watcher again, and a temporary being
// written under a name goes when the program ends before it does.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/temporaries.h"
#include "platform/termination.h"

namespace hexlines::platform {
namespace {

bool readable(int descriptor) {
    pollfd watched{descriptor, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

// A watcher that is woken by the descriptor and takes the request is not
// woken again until the next one (it was woken again and again, at full
// speed, while the window would not close).
TEST(TerminationRequests, AreTakenOnceEach) {
    const int descriptor = TerminationRequestDescriptor();
    ASSERT_GE(descriptor, 0);
    EXPECT_FALSE(readable(descriptor));
    for (int request = 0; request < 2; ++request) {
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        EXPECT_TRUE(readable(descriptor));
        TakeTerminationRequests();
        EXPECT_FALSE(readable(descriptor));
    }
}

class Temporaries : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/hexlines-exit-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

// Removed at the end while watched; left to its writer once not; one that
// has no name (O_TMPFILE) is not watched at all.
TEST_F(Temporaries, WatchedOnesGoWhenTheProgramEnds) {
    const std::string watched = (folder_ / "out.txt.a1b2c3").string();
    const std::string kept = (folder_ / "out.txt.d4e5f6").string();
    const int first = ::open(watched.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int second = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    {
        const WatchedTemporary unwatchedLater(second);
        EXPECT_TRUE(unwatchedLater.watched());
    }
    const WatchedTemporary temporary(first);
    EXPECT_TRUE(temporary.watched());
    EXPECT_TRUE(RemoveWatchedTemporaries());
    EXPECT_FALSE(std::filesystem::exists(watched));
    EXPECT_TRUE(std::filesystem::exists(kept));
    ::close(first);
    ::close(second);
#ifdef O_TMPFILE
    const int unnamed = ::open(folder_.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        const WatchedTemporary none(unnamed);
        EXPECT_FALSE(none.watched());
        ::close(unnamed);
    }
#endif
}

// A program ending while a Save writes into the file itself waits until
// the write has made the file whole again, and no longer.
TEST(InPlaceWrites, AreWaitedForUntilTheLastEnds) {
    WaitForInPlaceWrites();  // none: at once
    std::atomic<int> ended{0};
    auto first = std::make_unique<InPlaceWriteUnderWay>();
    auto second = std::make_unique<InPlaceWriteUnderWay>();
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = 1;
        first.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = 2;
        second.reset();
    });
    WaitForInPlaceWrites();
    EXPECT_EQ(ended.load(), 2);
    writer.join();
}

}  // namespace
}  // namespace hexlines::platform
#endif
