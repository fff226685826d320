#include "platform/temporaries.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/termination.h"

namespace hexlines::platform {
namespace {

// How long removing may wait for a file system before the process ends.
constexpr auto kRemovalWait = std::chrono::milliseconds(300);

struct Watched {
    std::mutex mutex;
    std::vector<std::string> names;
};

Watched& watchedNames() {
    // Made before the exit handler is registered, so it outlives it.
    static Watched list;
    // A program that ends by exit() (Qt's, on a lost display) with a
    // temporary its file system holds waits for it, as runMainWindow does.
    static const bool handler = [] {
        return std::atexit([] {
                   if (!RemoveWatchedTemporaries()) {
                       EndAtTerminationRequest();
                       WaitForWatchedRemovals();
                   }
               }) == 0;
    }();
    (void)handler;
    return list;
}

}  // namespace

WatchedTemporary::WatchedTemporary(int descriptor) {
    std::optional<std::string> name = NameOfOpenFile(descriptor);
    if (!name) return;
    name_ = std::move(*name);
    Watched& list = watchedNames();
    const std::lock_guard<std::mutex> lock(list.mutex);
    list.names.push_back(name_);
}

WatchedTemporary::~WatchedTemporary() {
    if (name_.empty()) return;
    Watched& list = watchedNames();
    const std::lock_guard<std::mutex> lock(list.mutex);
    if (const auto at = std::find(list.names.begin(), list.names.end(), name_); at != list.names.end())
        list.names.erase(at);
}

namespace {

struct Removal {
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
};

// The removal under way, if any.
std::shared_ptr<Removal>& removalUnderWay() {
    static std::shared_ptr<Removal> removal;
    return removal;
}

}  // namespace

bool RemoveWatchedTemporaries() {
    std::vector<std::string> names;
    {
        Watched& list = watchedNames();
        const std::lock_guard<std::mutex> lock(list.mutex);
        names.swap(list.names);
    }
    if (names.empty()) return true;
    // On a thread of its own: an unlink() on a file system that does not
    // answer must not keep the process from ending.
    const auto removal = std::make_shared<Removal>();
    try {
        std::thread([removal, names = std::move(names)] {
            for (const std::string& name : names) RemoveFile(name);
            const std::lock_guard<std::mutex> lock(removal->mutex);
            removal->done = true;
            removal->over.notify_all();
        }).detach();
    } catch (...) {
        return false;  // no thread: the names stay
    }
    removalUnderWay() = removal;
    std::unique_lock<std::mutex> lock(removal->mutex);
    return removal->over.wait_for(lock, kRemovalWait, [&] { return removal->done; });
}

void WaitForWatchedRemovals() {
    const std::shared_ptr<Removal> removal = removalUnderWay();
    if (!removal) return;
    std::unique_lock<std::mutex> lock(removal->mutex);
    removal->over.wait(lock, [&] { return removal->done; });
}

namespace {

struct InPlaceWrites {
    std::mutex mutex;
    std::condition_variable over;
    int count = 0;
};

InPlaceWrites& inPlaceWrites() {
    static InPlaceWrites writes;
    return writes;
}

}  // namespace

InPlaceWriteUnderWay::InPlaceWriteUnderWay() {
    InPlaceWrites& writes = inPlaceWrites();
    const std::lock_guard<std::mutex> lock(writes.mutex);
    ++writes.count;
}

InPlaceWriteUnderWay::~InPlaceWriteUnderWay() {
    InPlaceWrites& writes = inPlaceWrites();
    const std::lock_guard<std::mutex> lock(writes.mutex);
    if (--writes.count == 0) writes.over.notify_all();
}

void WaitForInPlaceWrites() {
    InPlaceWrites& writes = inPlaceWrites();
    std::unique_lock<std::mutex> lock(writes.mutex);
    writes.over.wait(lock, [&] { return writes.count == 0; });
}

}  // namespace hexlines::platform
