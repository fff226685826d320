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

// Removes the file's name; false with errno set when it cannot.
bool RemoveFile(const std::string& utf8Path);

// Whether a failed write's errno means the reading end has gone.
bool IsClosedPipe(int error);

// Saving over an existing regular file, as GIO does. A new file written
// beside it and renamed over it leaves the old one whole until the new one
// is complete, but it is another file: it takes the old one's place only
// where it can be the same to everyone. Otherwise the file is written in
// place, keeping its inode.
enum class SaveWay {
    kReplace,  // a new file beside it (a link's target), given its identity
    kInPlace,  // into the file itself
};
// kInPlace for a file with another name (a hard link), in a folder this user
// may not write, mounted on its own (a bind mount, which a rename cannot
// replace), or owned by another user where this one may not give a new file
// that owner; kReplace for anything else and for a file not there yet.
SaveWay WayToSave(const std::string& utf8Path);
// Gives the new file open at `descriptor` what the file at `utf8Path` (a
// link's target) has besides its bytes: owner and group, mode, and the
// extended attributes (ACLs and security labels among them). False when one
// of them cannot be given; the file is then to be written in place.
bool GiveIdentityOf(const std::string& utf8Path, int descriptor);

// The folder a path names its file in ("." for a bare name).
std::string FolderOf(const std::string& utf8Path);
// Opens an existing file to read it and write into it: nothing is created
// or truncated. -1 with errno set.
int OpenForUpdating(const std::string& utf8Path);
// Makes a new file in `utf8Folder` that only this user may read, named
// after `name` and free in that folder; its path goes to `madePath`. -1
// with errno set.
int CreatePrivateFile(const std::string& utf8Folder, const std::string& name, std::string& madePath);
// 0, or the errno of the failure.
int SeekToStart(int descriptor);
int SetSize(int descriptor, std::uint64_t size);
// Waits until what was written is on the disk: a failure the system keeps
// for later (a full disk behind a cache, a network file system) shows here.
int SyncToDisk(int descriptor);
// The bytes this user may still write on the file system that holds
// `utf8Path`; nothing when the system does not say.
std::optional<std::uint64_t> FreeBytes(const std::string& utf8Path);

}  // namespace hexlines::platform
