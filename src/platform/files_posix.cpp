#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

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

#ifdef __linux__
#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000  // Linux 5.8's, for older headers
#endif

// Whether a mount starts at `path` (a bind mount of a single file among
// them), where the kernel says.
bool IsMountRoot(const std::string& path) {
    struct statx status {};
    return ::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &status) == 0 &&
           (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// The names of a file's extended attributes, each ended by a NUL, or
// nothing when they cannot be read. `list` is the system's call for a path
// or a descriptor.
template <typename List>
std::optional<std::string> AttributeNames(List list) {
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? std::optional<std::string>("") : std::nullopt;
        std::string names(static_cast<std::size_t>(size), '\0');
        const ssize_t got = list(names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: one came meanwhile
    }
}

template <typename Get>
std::optional<std::string> AttributeValue(Get get) {
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = get(value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) return std::nullopt;
    }
}

bool HasName(std::string_view names, std::string_view name) {
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = std::min(names.find('\0', at), names.size());
        if (names.substr(at, end - at) == name) return true;
        at = end + 1;
    }
    return false;
}

// The extended attributes of the file at `path` on the file open at
// `descriptor`, and none besides (an ACL the new file took from its
// folder's default goes). The file system's security label is set only
// where it differs, as setting it may need a right the user lacks.
bool CopyAttributes(const std::string& path, int descriptor) {
    const std::optional<std::string> names =
        AttributeNames([&](char* list, std::size_t size) { return ::listxattr(path.c_str(), list, size); });
    const std::optional<std::string> own =
        AttributeNames([&](char* list, std::size_t size) { return ::flistxattr(descriptor, list, size); });
    if (!names || !own) return false;
    for (std::size_t at = 0; at < names->size();) {
        const std::size_t end = std::min(names->find('\0', at), names->size());
        const std::string name = names->substr(at, end - at);
        at = end + 1;
        if (name.empty()) continue;
        const std::optional<std::string> value = AttributeValue(
            [&](char* data, std::size_t size) { return ::getxattr(path.c_str(), name.c_str(), data, size); });
        if (!value) return false;
        const std::optional<std::string> present = AttributeValue(
            [&](char* data, std::size_t size) { return ::fgetxattr(descriptor, name.c_str(), data, size); });
        if (present == value) continue;
        if (::fsetxattr(descriptor, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    for (std::size_t at = 0; at < own->size();) {
        const std::size_t end = std::min(own->find('\0', at), own->size());
        const std::string name = own->substr(at, end - at);
        at = end + 1;
        if (!name.empty() && !HasName(*names, name) && ::fremovexattr(descriptor, name.c_str()) != 0)
            return false;
    }
    return true;
}
#endif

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

bool RemoveFile(const std::string& utf8Path) {
    return ::unlink(utf8Path.c_str()) == 0;
}

bool IsClosedPipe(int error) {
    return error == EPIPE;
}

SaveWay WayToSave(const std::string& utf8Path) {
    struct stat status {};
    if (::stat(utf8Path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return SaveWay::kReplace;
    if (status.st_nlink > 1) return SaveWay::kInPlace;
    // Only root may give a file to another user.
    if (::geteuid() != 0 && status.st_uid != ::geteuid()) return SaveWay::kInPlace;
    // The new file goes beside the one a link leads to.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(utf8Path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) return SaveWay::kReplace;  // the new file says why
    const std::string folder = FolderOf(resolved.get());
    struct stat folderStatus {};
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 ||
        ::stat(folder.c_str(), &folderStatus) != 0 || folderStatus.st_dev != status.st_dev)
        return SaveWay::kInPlace;
#ifdef __linux__
    if (IsMountRoot(resolved.get())) return SaveWay::kInPlace;
#endif
    return SaveWay::kReplace;
}

bool GiveIdentityOf(const std::string& utf8Path, int descriptor) {
    struct stat original {
    }, made{};
    if (::stat(utf8Path.c_str(), &original) != 0 || ::fstat(descriptor, &made) != 0) return false;
    // The owner first: a change of owner drops the set-user-ID bits and
    // file capabilities, which come after.
    if (original.st_uid != made.st_uid || original.st_gid != made.st_gid) {
        const uid_t owner = original.st_uid == made.st_uid ? static_cast<uid_t>(-1) : original.st_uid;
        const gid_t group = original.st_gid == made.st_gid ? static_cast<gid_t>(-1) : original.st_gid;
        if (::fchown(descriptor, owner, group) != 0) return false;
    }
    if (::fchmod(descriptor, original.st_mode & 07777) != 0) return false;
#ifdef __linux__
    return CopyAttributes(utf8Path, descriptor);
#else
    return true;
#endif
}

std::string FolderOf(const std::string& utf8Path) {
    const std::size_t slash = utf8Path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : utf8Path.substr(0, slash);
}

int OpenForUpdating(const std::string& utf8Path) {
    return ::open(utf8Path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
}

int CreatePrivateFile(const std::string& utf8Folder, const std::string& name, std::string& madePath) {
    std::string pattern = utf8Folder + "/" + name + "-XXXXXX";
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 600
    if (descriptor >= 0) madePath = pattern;
    return descriptor;
}

int SeekToStart(int descriptor) {
    return ::lseek(descriptor, 0, SEEK_SET) == 0 ? 0 : errno;
}

int SetSize(int descriptor, std::uint64_t size) {
    for (;;) {
        if (::ftruncate(descriptor, static_cast<off_t>(size)) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

int SyncToDisk(int descriptor) {
    for (;;) {
        if (::fsync(descriptor) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

std::optional<std::uint64_t> FreeBytes(const std::string& utf8Path) {
    struct statvfs status {};
    if (::statvfs(utf8Path.c_str(), &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

}  // namespace hexlines::platform
