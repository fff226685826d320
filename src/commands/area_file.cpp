#include "commands/area_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "codec/line_breaks.h"
#include "commands/text_area.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace hexlines {
namespace {

// A stream is read in blocks of this size, joined at its end.
constexpr std::size_t kStreamBlock = std::size_t{16} << 20;
// What is looked for behind a regular file's size (it may have grown).
constexpr std::size_t kGrowthProbe = std::size_t{64} << 10;
constexpr std::size_t kReadCall = std::size_t{1} << 20;
constexpr std::size_t kWriteCall = std::size_t{1} << 20;
constexpr int kWaitMilliseconds = 100;
// The area's row index takes a word for every line.
constexpr std::uint64_t kIndexBytesPerLine = sizeof(std::size_t);

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) platform::Close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

struct Failure {
    AreaFile::Outcome outcome;
    int error = 0;
};

// Reads a file's bytes as a job: how many have come goes to the control,
// and Cancel is looked at between reads and while none come.
class Reader {
public:
    Reader(int descriptor, JobControl& control) : descriptor_(descriptor), control_(control) {}

    // Reads into [data, data + size) until it is full or the file ends;
    // returns how many bytes came.
    std::size_t ReadInto(char* data, std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            control_.CheckCancelled();
            if (!platform::WaitReadable(descriptor_, kWaitMilliseconds)) continue;
            const std::ptrdiff_t read =
                platform::ReadSome(descriptor_, data + got, std::min(size - got, kReadCall));
            if (read < 0) throw Failure{AreaFile::Outcome::kCannotRead, errno};
            if (read == 0) break;
            got += static_cast<std::size_t>(read);
            total_ += static_cast<std::size_t>(read);
            control_.SetDone(total_);
        }
        return got;
    }
    std::uint64_t Total() const { return total_; }

private:
    int descriptor_;
    JobControl& control_;
    std::uint64_t total_ = 0;
};

void Reserve(std::string& bytes, std::size_t size) {
    if (!platform::MemoryAllows(size - std::min(size, bytes.capacity())))
        throw Failure{AreaFile::Outcome::kNotEnoughMemory};
    bytes.reserve(size);
}

// A regular file: room for the size the system gives, read straight into
// it; a file that grows is read on.
std::string ReadRegular(Reader& reader, std::uint64_t size) {
    std::string bytes;
    Reserve(bytes, static_cast<std::size_t>(size));
    bytes.resize(static_cast<std::size_t>(size));
    bytes.resize(reader.ReadInto(bytes.data(), bytes.size()));
    if (bytes.size() < size) return bytes;
    std::string more;
    for (;;) {
        more.resize(kGrowthProbe);
        more.resize(reader.ReadInto(more.data(), more.size()));
        if (more.empty()) return bytes;
        if (bytes.capacity() < bytes.size() + more.size())
            Reserve(bytes, std::max(bytes.size() + more.size(), 2 * bytes.capacity()));
        bytes.append(more);
    }
}

// Anything else: blocks that never move, joined at the end; the budget is
// asked before each block.
std::string ReadStream(Reader& reader) {
    std::vector<std::unique_ptr<char[]>> blocks;
    std::size_t lastSize = 0;
    for (;;) {
        // The next block, and room to join all of them at the end.
        if (!platform::MemoryAllows(kStreamBlock + reader.Total()))
            throw Failure{AreaFile::Outcome::kNotEnoughMemory};
        blocks.push_back(std::make_unique_for_overwrite<char[]>(kStreamBlock));
        lastSize = reader.ReadInto(blocks.back().get(), kStreamBlock);
        if (lastSize < kStreamBlock) break;
    }
    std::string bytes;
    Reserve(bytes, static_cast<std::size_t>(reader.Total()));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        bytes.append(blocks[i].get(), i + 1 < blocks.size() ? kStreamBlock : lastSize);
        blocks[i].reset();
    }
    return bytes;
}

// A copy of a file's old bytes, kept while the file is written in place.
class KeptCopy {
public:
    KeptCopy(int descriptor, std::string path) : descriptor_(descriptor), path_(std::move(path)) {}
    KeptCopy(KeptCopy&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}
    KeptCopy& operator=(KeptCopy&&) = delete;
    // Removed unless Keep() was called: the file has its old or its new bytes.
    ~KeptCopy() {
        Close();
        if (!path_.empty()) platform::RemoveFile(path_);
    }
    int get() const { return descriptor_; }
    // Left where it is, for the user to take the old bytes from.
    std::string Keep() {
        Close();
        return std::exchange(path_, std::string());
    }

private:
    void Close() {
        if (descriptor_ >= 0) platform::Close(std::exchange(descriptor_, -1));
    }
    int descriptor_;
    std::string path_;
};

// Where a copy went wrong: reading the file, or writing the copy.
struct CopyFailure {
    int readError = 0;
    int writeError = 0;
};

// Copies `size` bytes from the start of `from` over the start of `to`,
// adding them to the progress; Cancel is looked at between calls when
// `cancellable`.
CopyFailure CopyFromStart(int from, int to, std::uint64_t size, char* buffer, JobControl& control,
                          bool cancellable) {
    if (const int error = platform::SeekToStart(from); error != 0) return {error, 0};
    if (const int error = platform::SeekToStart(to); error != 0) return {0, error};
    for (std::uint64_t left = size; left > 0;) {
        if (cancellable) control.CheckCancelled();
        const std::ptrdiff_t got = platform::ReadSome(
            from, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(left, kWriteCall)));
        if (got <= 0) return {got < 0 ? errno : EIO, 0};  // EIO: the file shrank meanwhile
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const std::ptrdiff_t wrote =
                platform::WriteSome(to, buffer + at, static_cast<std::size_t>(got) - at);
            if (wrote <= 0) return {0, wrote < 0 ? errno : ENOSPC};
            at += static_cast<std::size_t>(wrote);
        }
        left -= static_cast<std::uint64_t>(got);
        control.AddDone(static_cast<std::uint64_t>(got));
    }
    return {};
}

// The last part of a path, cut to a length any file system takes with
// what is added to it.
std::string CopyNameFor(const std::string& utf8Path) {
    constexpr std::size_t kLongest = 100;
    std::string name = utf8Path.substr(utf8Path.find_last_of("/\\") + 1);
    if (name.size() > kLongest) {
        std::size_t cut = kLongest;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;  // inside a character
        name.resize(cut);
    }
    return "." + name + ".old";
}

AreaFile Failed(AreaFile::Outcome outcome, int error, std::uint64_t bytesRead) {
    AreaFile file;
    file.outcome = outcome;
    file.error = error;
    file.bytesRead = bytesRead;
    return file;
}

}  // namespace

AreaFile ReadAreaFile(const std::string& utf8Path, JobControl& control) {
    AreaFile file;
    try {
        const Descriptor descriptor(platform::OpenForReadingNow(utf8Path));
        if (descriptor.get() < 0) return Failed(AreaFile::Outcome::kCannotOpen, errno, 0);
        const std::optional<std::uint64_t> size = platform::RegularFileSize(descriptor.get());
        control.SetTotal(size.value_or(0));
        Reader reader(descriptor.get(), control);
        std::string bytes = size ? ReadRegular(reader, *size) : ReadStream(reader);
        file.bytesRead = reader.Total();
        // The area's text may need a CR before each LF, and its index a
        // word a line.
        const std::uint64_t lineFeeds = CountLineFeeds(bytes);
        if (!platform::MemoryAllows(lineFeeds + (lineFeeds + 1) * kIndexBytesPerLine))
            return Failed(AreaFile::Outcome::kNotEnoughMemory, 0, file.bytesRead);
        FileLines lines = FileLinesAsAreaText(std::move(bytes));
        file.text = std::move(lines.text);
        file.lineBreaks = lines.lineBreaks;
    } catch (const Failure& failure) {
        return Failed(failure.outcome, failure.error, control.Done());
    } catch (const JobCancelled&) {
        return Failed(AreaFile::Outcome::kCancelled, 0, control.Done());
    } catch (const std::bad_alloc&) {
        return Failed(AreaFile::Outcome::kNotEnoughMemory, 0, control.Done());
    }
    return file;
}

int WriteIntoSpecialFile(const std::string& utf8Path, AreaTextPieces& pieces, JobControl& control) {
    control.SetTotal(pieces.Size());
    // A FIFO without a reader yet: waited for, as a shell's redirection
    // does, but only until Cancel. Nothing tells when one comes without
    // waiting for it in open() itself, so it is looked for again and again.
    int opened = platform::OpenForWritingNow(utf8Path);
    while (opened < 0 && errno == ENXIO && platform::KindOf(utf8Path) == platform::FileKind::kFifo) {
        control.CheckCancelled();
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMilliseconds));
        opened = platform::OpenForWritingNow(utf8Path);
    }
    if (opened < 0) return errno;
    const Descriptor descriptor(opened);
    std::uint64_t done = 0;
    for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
        while (!piece.empty()) {
            control.CheckCancelled();
            if (!platform::WaitWritable(descriptor.get(), kWaitMilliseconds)) continue;
            const std::ptrdiff_t wrote =
                platform::WriteSome(descriptor.get(), piece.data(), std::min(piece.size(), kWriteCall));
            if (wrote < 0) {
                if (errno == EAGAIN) continue;  // the reader has not read yet
                return errno;
            }
            piece.remove_prefix(static_cast<std::size_t>(wrote));
            done += static_cast<std::size_t>(wrote);
            control.SetDone(done);
        }
    }
    return 0;
}

InPlaceWrite WriteInPlace(const std::string& utf8Path, const std::vector<std::string>& copyFolders,
                          AreaTextPieces& pieces, JobControl& control) {
    InPlaceWrite result;
    const auto failed = [&](InPlaceWrite::Outcome outcome, int error) {
        result.outcome = outcome;
        result.error = error;
        return result;
    };
    const Descriptor file(platform::OpenForUpdating(utf8Path));
    if (file.get() < 0) return failed(InPlaceWrite::Outcome::kFailed, errno);
    const std::optional<std::uint64_t> oldSize = platform::RegularFileSize(file.get());
    if (!oldSize) return failed(InPlaceWrite::Outcome::kFailed, EINVAL);  // replaced meanwhile
    result.oldSize = *oldSize;
    const std::uint64_t newSize = pieces.Size();
    const std::uint64_t growth = newSize > *oldSize ? newSize - *oldSize : 0;
    // A full disk is said before a byte changes, where the system says how
    // much it holds.
    if (const std::optional<std::uint64_t> free = platform::FreeBytes(utf8Path);
        growth > 0 && free && *free < growth)
        return failed(InPlaceWrite::Outcome::kFailed, ENOSPC);
    control.SetTotal(*oldSize + newSize);
    const auto buffer = std::make_unique_for_overwrite<char[]>(kWriteCall);

    // The old bytes, copied aside before the first of them changes.
    std::optional<KeptCopy> copy;  // none for an empty file
    if (*oldSize > 0) {
        for (const std::string& folder : copyFolders) {
            if (const std::optional<std::uint64_t> free = platform::FreeBytes(folder);
                free && *free < *oldSize + growth)
                continue;
            std::string path;
            const int made = platform::CreatePrivateFile(folder, CopyNameFor(utf8Path), path);
            if (made < 0) continue;
            KeptCopy candidate(made, path);
            control.SetDone(0);
            const CopyFailure failure =
                CopyFromStart(file.get(), made, *oldSize, buffer.get(), control, true);
            if (failure.readError != 0) return failed(InPlaceWrite::Outcome::kFailed, failure.readError);
            if (failure.writeError != 0 || platform::SyncToDisk(made) != 0) continue;
            copy.emplace(std::move(candidate));
            break;
        }
        if (!copy) return failed(InPlaceWrite::Outcome::kNoRoomForCopy, ENOSPC);
    }
    control.SetDone(*oldSize);

    // The new bytes over the old, the file cut to their size at the end.
    int error = 0;
    bool cancelled = false;
    try {
        error = platform::SeekToStart(file.get());
        std::uint64_t done = *oldSize;
        for (std::string_view piece = error == 0 ? pieces.Next() : std::string_view(); !piece.empty();
             piece = pieces.Next()) {
            while (!piece.empty() && error == 0) {
                control.CheckCancelled();
                const std::ptrdiff_t wrote =
                    platform::WriteSome(file.get(), piece.data(), std::min(piece.size(), kWriteCall));
                if (wrote <= 0) {
                    error = wrote < 0 ? errno : ENOSPC;
                    break;
                }
                piece.remove_prefix(static_cast<std::size_t>(wrote));
                done += static_cast<std::uint64_t>(wrote);
                control.SetDone(done);
            }
            if (error != 0) break;
        }
        if (error == 0) error = platform::SetSize(file.get(), newSize);
        if (error == 0) error = platform::SyncToDisk(file.get());
    } catch (const JobCancelled&) {
        cancelled = true;
    } catch (const std::bad_alloc&) {
        error = ENOMEM;  // an LF piece's buffer
    }
    if (error == 0 && !cancelled) return result;

    // The old bytes back, whatever Cancel says meanwhile.
    const CopyFailure back =
        copy ? CopyFromStart(copy->get(), file.get(), *oldSize, buffer.get(), control, false) : CopyFailure{};
    int backError = back.readError != 0 ? back.readError : back.writeError;
    if (backError == 0) backError = platform::SetSize(file.get(), *oldSize);
    if (backError == 0) backError = platform::SyncToDisk(file.get());
    if (backError != 0) {
        if (copy) result.keptCopy = copy->Keep();
        return failed(InPlaceWrite::Outcome::kMayBeIncomplete, error != 0 ? error : backError);
    }
    if (cancelled) throw JobCancelled{};
    return failed(InPlaceWrite::Outcome::kFailed, error);
}

}  // namespace hexlines
