/*
 * Empty versions for systems without these signals; the descriptor -1 means there is nothing to
 * watch.
 */
#include "platform/termination.h"

namespace hexlines::platform {

void ReportFileSizeLimitAsWriteFailure() {}  // no such signal

void ReportClosedPipeAsWriteFailure() {}

void TakeTerminationRequests() {}

void EndAtTerminationRequest() {}

int TerminationRequestDescriptor() {
    return -1;
}

}  // namespace hexlines::platform
