#pragma once

namespace hexlines::platform {

// A descriptor that becomes readable when the process is asked to end
// (SIGTERM, SIGINT, SIGHUP: a session ending, Ctrl+C in the terminal), so
// that an event loop can watch it and end the program in order. The first
// call installs the handlers; -1 where the system has no such signals.
int TerminationRequestDescriptor();
// Takes the requests that came from the descriptor, which stays readable
// until they are taken (a watcher that does not would be woken again and
// again).
void TakeTerminationRequests();
// From now on a request to end ends the process at once, as by default:
// for a program that has closed its window and waits for the system.
void EndAtTerminationRequest();

// A write past the file-size limit (ulimit -f) fails with its reason ("File
// too large") instead of ending the process, whose user would lose what it
// holds. Called first thing by both programs.
void ReportFileSizeLimitAsWriteFailure();
// The same for a write to a pipe or FIFO whose reader has gone ("Broken
// pipe"): for the window, which writes into FIFOs it is given; a filter
// such as hexlines-cli ends quietly there instead, as usual.
void ReportClosedPipeAsWriteFailure();

}  // namespace hexlines::platform
