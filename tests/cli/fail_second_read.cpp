// Preloaded into hexlines-cli by its shell test: the second read of
// standard input fails with EIO, as a failing disk or network file does
// after some data came through.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern "C" ssize_t read(int fd, void* buffer, std::size_t size) {
    using Read = ssize_t (*)(int, void*, std::size_t);
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    static int standardInputReads = 0;
    if (fd == STDIN_FILENO && ++standardInputReads == 2) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, size);
}
