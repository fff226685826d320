#pragma once

#include <string>

namespace hexlines::platform {

// A file being written under a name of its own before it takes its real
// one (a save's temporary): while it is watched, the process removes it on
// its way out however it ends short of SIGKILL (a lost display, whose
// toolkit calls exit(), a signal, an error), as well as by its writer. A
// temporary without a name (O_TMPFILE) needs none of this and is not
// watched; nor is one where the system does not tell a descriptor's name.
class WatchedTemporary {
public:
    // The file open as `descriptor`, by the name it has now.
    explicit WatchedTemporary(int descriptor);
    ~WatchedTemporary();
    WatchedTemporary(const WatchedTemporary&) = delete;
    WatchedTemporary& operator=(const WatchedTemporary&) = delete;

    // Whether there is a name to remove.
    bool watched() const { return !name_.empty(); }

private:
    std::string name_;
};

// Removes every watched temporary now, for a program about to end without
// running its destructors; true when all are gone. A file system that does
// not answer (Linux holds a file for a write to it that has not returned)
// is given up on after a moment: the removal goes on on a thread of its
// own, which WaitForWatchedRemovals() waits for.
bool RemoveWatchedTemporaries();
void WaitForWatchedRemovals();

// A write into a file itself (Save in place) under way, from its first
// changed byte until the file is whole again, new or old: a program that
// ends meanwhile waits for it (WaitForInPlaceWrites), since ending then
// would leave the file half written.
class InPlaceWriteUnderWay {
public:
    InPlaceWriteUnderWay();
    ~InPlaceWriteUnderWay();
    InPlaceWriteUnderWay(const InPlaceWriteUnderWay&) = delete;
    InPlaceWriteUnderWay& operator=(const InPlaceWriteUnderWay&) = delete;
};
void WaitForInPlaceWrites();

}  // namespace hexlines::platform
