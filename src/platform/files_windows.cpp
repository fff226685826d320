#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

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

std::optional<std::string> NameOfOpenFile(int) {
    // Not looked up here: a temporary is left to its writer to remove.
    return std::nullopt;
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
