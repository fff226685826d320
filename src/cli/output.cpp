/*
 * Gathers bytes in a buffer and sends them to a file descriptor in large writes, and words the
 * error messages. Bytes are either copied in by Write or put in place by the caller, between Room
 * and Commit. A caller ends with Flush to send what is still waiting.
 */
#include "cli/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/files.h"

namespace hexlines {

void PrintError(std::string_view message) {
    std::string line = kProgram;
    line.append(": ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string ErrnoText() {
    return std::strerror(errno);
}

Output::Output(int fd) : fd_(fd), buffer_(new char[kCapacity]), capacity_(kCapacity) {}

void Output::Write(std::string_view bytes) {
    if (bytes.empty()) return;  // a last line's missing break: no bytes, maybe no address
    if (size_ + bytes.size() > kBufferSize) Flush();
    // Flush has just emptied the buffer, so writing past it keeps the order.
    if (bytes.size() >= kBufferSize) {
        WriteAll(bytes);
    } else {
        std::memcpy(buffer_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
}

char* Output::Room(std::size_t most) {
    if (size_ + most > capacity_) Flush();
    if (most > capacity_) {
        // Nothing is lost with the old buffer: a request above the capacity has already caused the
        // Flush above.
        buffer_.reset(new char[most]);
        capacity_ = most;
    }
    return buffer_.get() + size_;
}

void Output::Commit(const char* end) {
    size_ = static_cast<std::size_t>(end - buffer_.get());
    if (size_ >= kBufferSize) Flush();
}

void Output::Flush() {
    // Emptied first: what failed to go out is not tried again.
    const std::size_t pending = std::exchange(size_, 0);
    WriteAll(std::string_view(buffer_.get(), pending));
}

void Output::WriteAll(std::string_view bytes) const {
    while (!bytes.empty()) {
        const std::ptrdiff_t written = platform::WriteSome(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (platform::IsClosedPipe(errno)) throw ClosedPipe();
            throw WriteError("cannot write: " + ErrnoText());
        }
        // A write may take only part of the bytes; the loop sends the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace hexlines
