#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/files.h"

namespace hexlines::platform {
namespace {

// Linux moves at most this much in one read or write.
constexpr std::size_t kLargestCall = 0x7ffff000;

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

void UseBinaryStandardStreams() {}

int OpenForReading(const std::string& utf8Path) {
    return ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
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

bool IsClosedPipe(int error) {
    return error == EPIPE;
}

}  // namespace hexlines::platform
