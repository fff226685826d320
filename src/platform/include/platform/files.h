#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hexlines::platform {

// Byte streams for the command-line program: standard input and output and
// files, passed through unchanged on every system.

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// The program's arguments in UTF-8. On Windows they are read from the wide
// command line, so a file name in any script survives.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard input and output carry bytes as they are (Windows would
// otherwise turn LF into CR LF and stop at Ctrl+Z).
void UseBinaryStandardStreams();

// Opens the file named by `utf8Path` for reading bytes; -1 with errno set
// when it cannot.
int OpenForReading(const std::string& utf8Path);
void Close(int descriptor);
// The same without waiting: a FIFO that has no writer yet opens at once,
// and WaitReadable() then waits for its bytes.
int OpenForReadingNow(const std::string& utf8Path);
// The size of a regular file; nothing for any other kind (a FIFO, a
// device, a socket, a terminal), which is read to its end as a stream.
std::optional<std::uint64_t> RegularFileSize(int descriptor);
// Waits at most `milliseconds` until a read of `descriptor` answers at once
// (with bytes, the end or a failure); false when the time ran out first.
bool WaitReadable(int descriptor, int milliseconds);

// What is at a path, after following symbolic links.
enum class FileKind {
    kMissing,  // or not to be looked at
    kRegular,
    kFolder,
    kFifo,
    kOther,  // a device or a socket
};
FileKind KindOf(const std::string& utf8Path);

// Opens an existing file for writing into it as it is: nothing is created
// or truncated, and a FIFO without a reader fails at once (ENXIO) instead of
// waiting for one. Writes never wait either: one that would fails with
// EAGAIN, and WaitWritable() says when one answers at once. -1 with errno
// set when it cannot.
int OpenForWritingNow(const std::string& utf8Path);
// Waits at most `milliseconds` until a write of `descriptor` answers at
// once; false when the time ran out first.
bool WaitWritable(int descriptor, int milliseconds);

// One read or write of at most `size` bytes, cut to what the system takes
// in one call; interrupted calls are repeated. -1 with errno set on failure.
std::ptrdiff_t ReadSome(int descriptor, char* data, std::size_t size);
std::ptrdiff_t WriteSome(int descriptor, const char* data, std::size_t size);

// The name by which an open file can be found, as a full path; nothing for
// a file without one (made with O_TMPFILE, or removed) or where the system
// does not tell.
std::optional<std::string> NameOfOpenFile(int descriptor);
// Removes the file's name; false with errno set when it cannot.
bool RemoveFile(const std::string& utf8Path);

// Whether a failed write's errno means the reading end has gone.
bool IsClosedPipe(int error);

}  // namespace hexlines::platform
