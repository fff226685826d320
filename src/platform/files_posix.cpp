#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "platform/files.h"

namespace hexlines::platform {
namespace {

// Linux moves at most this much in one read or write.
constexpr std::size_t kLargestCall = 0x7ffff000;

// Whether `events` came within `milliseconds`. A failure of poll() itself
// is left to the read or write to tell.
bool WaitFor(int descriptor, short events, int milliseconds) {
    pollfd watched{descriptor, events, 0};
    const int ready = ::poll(&watched, 1, milliseconds);
    return ready != 0 && !(ready < 0 && errno == EINTR);
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

void UseBinaryStandardStreams() {}

int OpenForReading(const std::string& utf8Path) {
    return ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
}

int OpenForReadingNow(const std::string& utf8Path) {
    const int descriptor = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Reads wait again: WaitReadable() says when they answer at once. A
    // FIFO's read would give its end while no writer has come yet, but its
    // poll() reports nothing before the first writer.
    if (descriptor >= 0) ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

FileKind KindOf(const std::string& utf8Path) {
    struct stat status {};
    if (::stat(utf8Path.c_str(), &status) != 0) return FileKind::kMissing;
    if (S_ISREG(status.st_mode)) return FileKind::kRegular;
    if (S_ISDIR(status.st_mode)) return FileKind::kFolder;
    if (S_ISFIFO(status.st_mode)) return FileKind::kFifo;
    return FileKind::kOther;
}

int OpenForWritingNow(const std::string& utf8Path) {
    return ::open(utf8Path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

bool WaitWritable(int descriptor, int milliseconds) {
    return WaitFor(descriptor, POLLOUT, milliseconds);
}

std::optional<std::uint64_t> RegularFileSize(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

bool WaitReadable(int descriptor, int milliseconds) {
    return WaitFor(descriptor, POLLIN, milliseconds);
}

void Close(int descriptor) {
    ::close(descriptor);
}

std::ptrdiff_t ReadSome(int descriptor, char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(descriptor, data, std::min(size, kLargestCall));
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::ptrdiff_t WriteSome(int descriptor, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t written = ::write(descriptor, data, std::min(size, kLargestCall));
        if (written >= 0 || errno != EINTR) return written;
    }
}

std::optional<std::string> NameOfOpenFile(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || status.st_nlink == 0) return std::nullopt;
#if defined(__linux__)
    std::string name(PATH_MAX, '\0');
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t size = ::readlink(link.c_str(), name.data(), name.size());
    if (size <= 0 || static_cast<std::size_t>(size) == name.size()) return std::nullopt;
    name.resize(static_cast<std::size_t>(size));
    return name;
#elif defined(F_GETPATH)
    std::string name(PATH_MAX, '\0');
    if (::fcntl(descriptor, F_GETPATH, name.data()) != 0) return std::nullopt;
    name.resize(name.find('\0'));
    return name;
#else
    return std::nullopt;
#endif
}

bool RemoveFile(const std::string& utf8Path) {
    return ::unlink(utf8Path.c_str()) == 0;
}

bool IsClosedPipe(int error) {
    return error == EPIPE;
}

}  // namespace hexlines::platform
