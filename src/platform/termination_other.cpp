#include "platform/termination.h"

namespace hexlines::platform {

int TerminationRequestDescriptor() {
    return -1;
}

}  // namespace hexlines::platform
