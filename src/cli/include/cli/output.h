#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "commands/stream_commands.h"

namespace hexlines {

inline constexpr char kProgram[] = "hexlines-cli";
// What goes out at once, and the blocks the input is read in.
inline constexpr std::size_t kBufferSize = 1 << 20;

// A file that cannot be read or written.
class IoError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Output could not be written: nothing more can go out.
class WriteError : public IoError {
    using IoError::IoError;
};

// The reader of standard output has gone: the run ends without a word.
class ClosedPipe : public std::exception {};

// "hexlines-cli: MESSAGE" on standard error.
void PrintError(std::string_view message);
// What the last failed system call set errno to, in words.
std::string ErrnoText();

// Buffered writes to a file descriptor. A closed pipe ends the run quietly,
// as usual for filters (on POSIX systems SIGPIPE ends it first).
class Output final : public ByteSink {
public:
    // Room for a buffer's worth and a block's hex behind it.
    static constexpr std::size_t kCapacity = kBufferSize + StreamToHex::MostOutput(kBufferSize);

    explicit Output(int fd);

    void Write(std::string_view bytes) override;
    // Room for up to `most` bytes written in place; Commit says where they
    // end. They go out once the buffer holds a buffer's worth. Only the
    // result of a line longer than the buffer makes it grow.
    char* Room(std::size_t most) override;
    void Commit(const char* end) override;

    // Throws WriteError or ClosedPipe.
    void Flush();

private:
    void WriteAll(std::string_view bytes) const;

    int fd_;
    std::unique_ptr<char[]> buffer_;  // not zeroed: every byte is written before it is sent
    std::size_t capacity_;
    std::size_t size_ = 0;
};

}  // namespace hexlines
