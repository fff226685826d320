#include "commands/area_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/memory.h"
#include "platform/termination.h"
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hexlines {
namespace {

class AreaFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests run in processes side by side, at the same addresses under
        // sanitizers: a folder of its own each.
        folder_ = std::filesystem::temp_directory_path() /
                  ("hexlines-area-file-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder_);
    }
    // GoogleTest runs this after a failed ASSERT too, so a fixed memory figure does not reach the
    // next test of the same process.
    void TearDown() override {
        platform::FixAvailableMemory(std::nullopt);
        std::filesystem::remove_all(folder_);
    }
    // The stream is a temporary: it is flushed and closed at the end of its statement, before a
    // reader gets the path. Binary mode keeps the bytes as given, where text mode on Windows would
    // turn LF into CR LF.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

// An area's text and its pieces as a file takes them.
struct AreaText {
    explicit AreaText(const std::string& bytes, LineBreakStyle style = LineBreakStyle::kCrLf) {
        buffer.SetBytes(bytes);
        pieces.emplace(buffer, lineRows, style);
    }
    AreaTextPieces& Pieces() { return *pieces; }
    TextBuffer buffer;
    LineRows lineRows;
    std::optional<AreaTextPieces> pieces;
};

TEST_F(AreaFileTest, ARegularFileBecomesTheAreasTextWithItsProgress) {
    JobControl control;
    const AreaFile file = ReadAreaFile(Write("lines.txt", "ab\ncd\r\ne\rf"), control);
    EXPECT_EQ(file.outcome, AreaFile::Outcome::kRead);
    EXPECT_EQ(file.text, "ab\r\ncd\r\ne\rf");
    EXPECT_EQ(file.lineBreaks, LineBreakStyle::kLf);  // as many LF as CR LF breaks
    EXPECT_EQ(file.bytesRead, 10u);
    EXPECT_EQ(control.Total(), 10u);
    EXPECT_EQ(control.Done(), 10u);
}

TEST_F(AreaFileTest, FailuresSayWhyAndGiveNoText) {
    JobControl control;
    const AreaFile missing = ReadAreaFile(PathOf("missing.txt"), control);
    EXPECT_EQ(missing.outcome, AreaFile::Outcome::kCannotOpen);
    EXPECT_EQ(missing.error, ENOENT);

    // 100 MiB available leaves 36 MiB; the file and its area text need more.
    platform::FixAvailableMemory(std::uint64_t{100} << 20);
    const AreaFile large = ReadAreaFile(Write("large.txt", std::string(std::size_t{40} << 20, 'a')), control);
    EXPECT_EQ(large.outcome, AreaFile::Outcome::kNotEnoughMemory);
    EXPECT_TRUE(large.text.empty());
}

TEST_F(AreaFileTest, ACancelledReadGivesNothing) {
    JobControl control;
    // Cancelled before the read starts, so the outcome does not hang on timing.
    control.Cancel();
    const AreaFile file = ReadAreaFile(Write("lines.txt", "ab\n"), control);
    EXPECT_EQ(file.outcome, AreaFile::Outcome::kCancelled);
    EXPECT_TRUE(file.text.empty());
}

#ifndef _WIN32
TEST_F(AreaFileTest, ADeviceWithoutAnEndStopsAtTheMemoryBudget) {
    platform::FixAvailableMemory(std::uint64_t{100} << 20);  // room for two 16 MiB blocks
    JobControl control;
    const AreaFile file = ReadAreaFile("/dev/zero", control);
    EXPECT_EQ(file.outcome, AreaFile::Outcome::kNotEnoughMemory);
    // Two blocks of 16 MiB fit into the 36 MiB left; a third would need 48.
    EXPECT_EQ(file.bytesRead, std::uint64_t{32} << 20);
    EXPECT_EQ(control.Total(), 0u);  // a stream's end is not known
}

TEST_F(AreaFileTest, AFifoOpensAtOnceAndIsReadWhenItsWriterComes) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    JobControl control;
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the reader waits with no writer
        const int descriptor = ::open(fifo.c_str(), O_WRONLY);
        // An ASSERT returns from the lambda alone, so the test goes on to its join.
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, "61\n62", 5), 5);
        ::close(descriptor);
    });
    const AreaFile file = ReadAreaFile(fifo, control);
    // Joined ahead of the checks: destroying a thread that is still joinable ends the whole
    // process.
    writer.join();
    EXPECT_EQ(file.outcome, AreaFile::Outcome::kRead);
    EXPECT_EQ(file.text, "61\r\n62");
}

TEST_F(AreaFileTest, AFifoWithoutAWriterIsCancelled) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    JobControl control;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        control.Cancel();
    });
    const AreaFile file = ReadAreaFile(fifo, control);
    canceller.join();
    EXPECT_EQ(file.outcome, AreaFile::Outcome::kCancelled);
}

// Writing into a FIFO waits for its reader and for it to read, and Cancel
// ends either wait; a closed reader or a full device is the system's reason.
TEST_F(AreaFileTest, WritingIntoAFifoWaitsForItsReaderUntilCancelled) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Lines of CR LF written with LF breaks.
    std::string bytes, written;
    for (int i = 0; i < 4096; ++i) {
        bytes += std::string(1022, 'x') + "\r\n";
        written += std::string(1022, 'x') + "\n";
    }
    for (const bool readerComes : {false, true}) {
        JobControl control;
        int reader = -1;
        std::thread canceller([&] {
            // A reader that opens and never reads: the pipe fills.
            if (readerComes) reader = ::open(fifo.c_str(), O_RDONLY);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            control.Cancel();
        });
        AreaText text(bytes, LineBreakStyle::kLf);
        EXPECT_THROW(WriteIntoSpecialFile(fifo, text.Pieces(), control), JobCancelled) << readerComes;
        canceller.join();
        EXPECT_EQ(control.Total(), written.size());
        if (readerComes) {
            EXPECT_GT(control.Done(), 0u);
            EXPECT_LT(control.Done(), written.size());
            ::close(reader);
        }
    }
    JobControl control;
    std::string drained;
    std::thread reader([&] {
        const int descriptor = ::open(fifo.c_str(), O_RDONLY);
        char buffer[4096];
        for (int got = 0; (got = static_cast<int>(::read(descriptor, buffer, sizeof buffer))) > 0;)
            drained.append(buffer, static_cast<std::size_t>(got));
        ::close(descriptor);
    });
    EXPECT_EQ(WriteIntoSpecialFile(fifo, AreaText(bytes, LineBreakStyle::kLf).Pieces(), control), 0);
    reader.join();
    EXPECT_EQ(drained, written);
    EXPECT_EQ(control.Done(), written.size());

    // A reader that goes part way: the write fails with the reason (SIGPIPE
    // ignored, as the window does).
    ::signal(SIGPIPE, SIG_IGN);
    std::thread goneReader([&] {
        const int descriptor = ::open(fifo.c_str(), O_RDONLY);
        char buffer[4096];
        [[maybe_unused]] const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        ::close(descriptor);
    });
    EXPECT_EQ(WriteIntoSpecialFile(fifo, AreaText(bytes).Pieces(), control), EPIPE);
    goneReader.join();
}

TEST_F(AreaFileTest, WritingIntoADeviceGivesItsReason) {
    JobControl control;
    EXPECT_EQ(WriteIntoSpecialFile("/dev/null", AreaText("abc").Pieces(), control), 0);
    EXPECT_EQ(WriteIntoSpecialFile("/dev/full", AreaText("abc").Pieces(), control), ENOSPC);
    EXPECT_EQ(WriteIntoSpecialFile(PathOf("missing"), AreaText("abc").Pieces(), control), ENOENT);
}
#endif

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::size_t FilesIn(const std::filesystem::path& folder) {
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    return files;
}

// In place, every name of the file gives the new bytes, and the copy of
// the old ones is gone at the end; progress counts the copy and the write.
TEST_F(AreaFileTest, WritingInPlaceReachesEveryNameAndRemovesTheCopy) {
    const std::string target = Write("target.txt", "old bytes");
    std::filesystem::create_hard_link(target, folder_ / "second name.txt");
    std::filesystem::create_directories(folder_ / "copies");
    JobControl control;
    AreaText text("new\r\ntext", LineBreakStyle::kLf);
    const InPlaceWrite written =
        WriteInPlace(target, {(folder_ / "copies").string()}, text.Pieces(), control);
    EXPECT_EQ(written.outcome, InPlaceWrite::Outcome::kWritten);
    EXPECT_EQ(Contents(PathOf("second name.txt")), "new\ntext");  // shorter: cut to its size
    EXPECT_EQ(FilesIn(folder_ / "copies"), 0u);
    EXPECT_EQ(control.Total(), 9u + 8u);
    EXPECT_EQ(control.Done(), 9u + 8u);

    // No folder to keep a copy in: nothing is written; an empty file needs
    // no copy.
    const InPlaceWrite refused = WriteInPlace(target, {PathOf("missing")}, AreaText("x").Pieces(), control);
    EXPECT_EQ(refused.outcome, InPlaceWrite::Outcome::kNoRoomForCopy);
    EXPECT_EQ(refused.oldSize, 8u);
    EXPECT_EQ(Contents(target), "new\ntext");
    const std::string empty = Write("empty.txt", "");
    EXPECT_EQ(WriteInPlace(empty, {}, AreaText("x").Pieces(), control).outcome,
              InPlaceWrite::Outcome::kWritten);
    EXPECT_EQ(Contents(empty), "x");
}

// Cancel part way through the new bytes puts the old ones back.
TEST_F(AreaFileTest, ACancelledWriteInPlacePutsTheOldBytesBack) {
    const std::string target = Write("target.txt", "old");
    std::filesystem::create_directories(folder_ / "copies");
    AreaText text(std::string(std::size_t{32} << 20, 'n'));
    JobControl control;
    std::thread canceller([&] {
        while (control.Done() <= 3) std::this_thread::yield();  // the copy made, writing begun
        control.Cancel();
    });
    EXPECT_THROW(WriteInPlace(target, {(folder_ / "copies").string()}, text.Pieces(), control), JobCancelled);
    canceller.join();
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(FilesIn(folder_ / "copies"), 0u);
}

#ifndef _WIN32
// A write that fails part way (a file-size limit, as a disk that fills)
// puts the old bytes back and says why.
TEST_F(AreaFileTest, AWriteInPlaceThatFailsPartWayPutsTheOldBytesBack) {
    const std::string old(2000, 'o');
    const std::string target = Write("target.txt", old);
    std::filesystem::create_directories(folder_ / "copies");
    platform::ReportFileSizeLimitAsWriteFailure();
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{4096, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    JobControl control;
    AreaText text(std::string(8192, 'n'));
    const InPlaceWrite written =
        WriteInPlace(target, {(folder_ / "copies").string()}, text.Pieces(), control);
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(written.outcome, InPlaceWrite::Outcome::kFailed);
    EXPECT_EQ(written.error, EFBIG);
    EXPECT_EQ(Contents(target), old);
    EXPECT_EQ(FilesIn(folder_ / "copies"), 0u);
}

// A disk without room for the new bytes is said before the file changes;
// a folder without room for the copy is passed over for the next.
TEST_F(AreaFileTest, ADiskWithoutRoomIsSaidBeforeTheFileChanges) {
    const std::filesystem::path small = folder_ / "small";
    std::filesystem::create_directories(small);
    const std::string mount = "mount -t tmpfs -o size=1m hexlines-test " + small.string() + " 2>/dev/null";
    if (::geteuid() != 0 || std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "this user may not mount a tmpfs";
    const std::string old(512 << 10, 'o');
    const std::string target = (small / "target.txt").string();
    std::ofstream(target, std::ios::binary) << old;
    std::filesystem::create_directories(folder_ / "copies");
    JobControl control;
    AreaText large(std::string(std::size_t{2} << 20, 'n'));
    const InPlaceWrite tooLarge =
        WriteInPlace(target, {(folder_ / "copies").string()}, large.Pieces(), control);
    AreaText fits(std::string(std::size_t{300} << 10, 'n'));
    const InPlaceWrite written =
        WriteInPlace(target, {small.string(), (folder_ / "copies").string()}, fits.Pieces(), control);
    const std::string after = Contents(target);
    const std::size_t copies = FilesIn(folder_ / "copies");
    std::system(("umount " + small.string()).c_str());
    EXPECT_EQ(tooLarge.outcome, InPlaceWrite::Outcome::kFailed);
    EXPECT_EQ(tooLarge.error, ENOSPC);
    EXPECT_EQ(written.outcome, InPlaceWrite::Outcome::kWritten);
    EXPECT_EQ(after, std::string(std::size_t{300} << 10, 'n'));
    EXPECT_EQ(copies, 0u);
}
#endif

TEST(ControlledOutputLines, PassesLinesOnCountsThemAndStopsWhenCancelled) {
    struct Collected final : OutputLineList {
        std::size_t lines = 0;
        void Append(std::string_view) override { ++lines; }
    } collected;
    JobControl control;
    ControlledOutputLines output(collected, control);
    // Progress is told at 4096 and 8192; the last 1808 lines have been passed on but not yet told.
    for (int i = 0; i < 10000; ++i) output.Append("x");
    EXPECT_EQ(collected.lines, 10000u);
    EXPECT_EQ(control.Done(), 8192u);  // told every 4096 lines
    control.Cancel();
    // The cancel is noticed at the next multiple of 4096, which is 12288: 2288 lines on from
    // 10000, well within the 5000 offered. That line has already been passed on when the exception
    // comes.
    EXPECT_THROW(for (int i = 0; i < 5000; ++i) output.Append("x"), JobCancelled);
    EXPECT_EQ(collected.lines, 12288u);
}

}  // namespace
}  // namespace hexlines
