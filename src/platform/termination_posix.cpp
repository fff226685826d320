/*
 * Turns SIGTERM, SIGINT and SIGHUP into bytes in a pipe, so that requests to end can be noticed by
 * watching a descriptor. The first TerminationRequestDescriptor() call installs the handlers, and
 * TakeTerminationRequests() empties the pipe. EndAtTerminationRequest() restores the signals'
 * default action.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/termination.h"

namespace hexlines::platform {
namespace {

int pipeEnds[2] = {-1, -1};

// Only async-signal-safe calls here: one byte into the pipe.
void NoteRequest(int) {
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

int Install() {
    // Nonblocking, so a full pipe cannot hang the handler and draining stops when the pipe is
    // empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    struct sigaction action {};
    action.sa_handler = NoteRequest;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
    return pipeEnds[0];
}

}  // namespace

void ReportFileSizeLimitAsWriteFailure() {
    ::signal(SIGXFSZ, SIG_IGN);
}

void ReportClosedPipeAsWriteFailure() {
    ::signal(SIGPIPE, SIG_IGN);
}

void TakeTerminationRequests() {
    if (pipeEnds[0] < 0) return;
    char bytes[64];
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
}

void EndAtTerminationRequest() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_DFL);
}

int TerminationRequestDescriptor() {
    static const int descriptor = Install();
    return descriptor;
}

}  // namespace hexlines::platform
