#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>

#include "platform/files.h"

namespace hexlines::platform {
namespace {

// _read and _write take an unsigned int and answer with an int.
constexpr std::size_t kLargestCall = INT_MAX / 2;

std::string Utf8Of(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(size, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);  // the terminating NUL
    return utf8;
}

std::wstring WideOf(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(size, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
    wide.resize(wide.size() - 1);
    return wide;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
    LocalFree(wide);
    return arguments;
}

void UseBinaryStandardStreams() {
    _setmode(kStandardInput, _O_BINARY);
    _setmode(kStandardOutput, _O_BINARY);
}

int OpenForReading(const std::string& utf8Path) {
    return _wopen(WideOf(utf8Path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int OpenForReadingNow(const std::string& utf8Path) {
    // Opening a file does not wait for a writer on Windows.
    return OpenForReading(utf8Path);
}

FileKind KindOf(const std::string& utf8Path) {
    struct _stat64 status {};
    if (_wstat64(WideOf(utf8Path).c_str(), &status) != 0) return FileKind::kMissing;
    switch (status.st_mode & _S_IFMT) {
        case _S_IFREG:
            return FileKind::kRegular;
        case _S_IFDIR:
            return FileKind::kFolder;
        case _S_IFIFO:
            return FileKind::kFifo;
        default:
            return FileKind::kOther;
    }
}

int OpenForWritingNow(const std::string& utf8Path) {
    return _wopen(WideOf(utf8Path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

bool WaitWritable(int, int) {
    return true;  // as WaitReadable
}

std::optional<std::uint64_t> RegularFileSize(int descriptor) {
    struct _stat64 status {};
    if (_fstat64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

bool WaitReadable(int, int) {
    // The reads of files and pipes answer when they can; nothing tells
    // beforehand without reading.
    return true;
}

void Close(int descriptor) {
    _close(descriptor);
}

std::ptrdiff_t ReadSome(int descriptor, char* data, std::size_t size) {
    return _read(descriptor, data, static_cast<unsigned>(std::min(size, kLargestCall)));
}

std::ptrdiff_t WriteSome(int descriptor, const char* data, std::size_t size) {
    return _write(descriptor, data, static_cast<unsigned>(std::min(size, kLargestCall)));
}

SaveWay WayToSave(const std::string& utf8Path) {
    // Another name of the file (a hard link) would keep the old bytes.
    const HANDLE file = CreateFileW(WideOf(utf8Path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SaveWay::kReplace;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool linked = GetFileInformationByHandle(file, &information) && information.nNumberOfLinks > 1;
    CloseHandle(file);
    return linked ? SaveWay::kInPlace : SaveWay::kReplace;
}

bool GiveIdentityOf(const std::string&, int) {
    // The replacing rename keeps what Windows keeps; owners and ACLs are
    // the folder's to give there.
    return true;
}

std::string FolderOf(const std::string& utf8Path) {
    const std::size_t slash = utf8Path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    // "C:\" and "\" are folders themselves.
    if (slash == 0 || (slash == 2 && utf8Path[1] == ':')) return utf8Path.substr(0, slash + 1);
    return utf8Path.substr(0, slash);
}

int OpenForUpdating(const std::string& utf8Path) {
    return _wopen(WideOf(utf8Path).c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT);
}

int CreatePrivateFile(const std::string& utf8Folder, const std::string& name, std::string& madePath) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = utf8Folder + "\\" + name + "-" + std::to_string(random() % 1000000);
        const int descriptor =
            _wopen(WideOf(path).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
        if (descriptor >= 0) {
            madePath = path;
            return descriptor;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

int SeekToStart(int descriptor) {
    return _lseeki64(descriptor, 0, SEEK_SET) == 0 ? 0 : errno;
}

int SetSize(int descriptor, std::uint64_t size) {
    return _chsize_s(descriptor, static_cast<long long>(size));
}

int SyncToDisk(int descriptor) {
    return _commit(descriptor) == 0 ? 0 : errno;
}

std::optional<std::uint64_t> FreeBytes(const std::string& utf8Path) {
    // The system asks for a folder: the path itself when it is one, else
    // the folder it is in.
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(WideOf(utf8Path).c_str(), &available, nullptr, nullptr) &&
        !GetDiskFreeSpaceExW(WideOf(FolderOf(utf8Path)).c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return static_cast<std::uint64_t>(available.QuadPart);
}

bool RemoveFile(const std::string& utf8Path) {
    return _wunlink(WideOf(utf8Path).c_str()) == 0;
}

bool IsClosedPipe(int error) {
    // The C runtime's errno for a pipe whose reader has gone varies; the
    // system's own error does not.
    const DWORD systemError = GetLastError();
    return error == EPIPE || systemError == ERROR_NO_DATA || systemError == ERROR_BROKEN_PIPE;
}

}  // namespace hexlines::platform
