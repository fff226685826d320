#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "commands/line_list.h"

namespace hexlines {

// Thrown out of a job that was asked to stop; it leaves nothing behind that
// its caller would have to undo.
struct JobCancelled {};

// What a long job (a conversion, a file read, a save) shares with whoever
// runs it on another thread: how far it has come, of how much where that is
// known, and whether it is to stop.
class JobControl {
public:
    void SetTotal(std::uint64_t total) noexcept { total_.store(total, std::memory_order_relaxed); }
    // 0 when the job does not know its end (a stream).
    std::uint64_t Total() const noexcept { return total_.load(std::memory_order_relaxed); }
    void SetDone(std::uint64_t done) noexcept { done_.store(done, std::memory_order_relaxed); }
    // For work that several threads do at once.
    void AddDone(std::uint64_t done) noexcept { done_.fetch_add(done, std::memory_order_relaxed); }
    std::uint64_t Done() const noexcept { return done_.load(std::memory_order_relaxed); }

    void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }
    // Throws JobCancelled once Cancel() has been called.
    void CheckCancelled() const {
        if (Cancelled()) throw JobCancelled{};
    }

    // Work that its runner may leave to end on its own (a read or write
    // that does not return) reads what it does not own, such as the text
    // of an area, only while it holds what Borrow() gives, and never in a
    // call that may not return. Borrow() throws JobCancelled once the work
    // has been left; Leave() waits for a borrow under way to end.
    [[nodiscard]] std::unique_lock<std::mutex> Borrow() {
        std::unique_lock<std::mutex> lock(borrowing_);
        if (left_) throw JobCancelled{};
        return lock;
    }
    void Leave() noexcept {
        Cancel();
        const std::lock_guard<std::mutex> lock(borrowing_);
        left_ = true;
    }

private:
    std::atomic<std::uint64_t> total_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<bool> cancelled_{false};
    std::mutex borrowing_;
    bool left_ = false;
};

// An output line list that passes every line on and adds to `control`'s
// progress how many have come, stopping the command (JobCancelled) when
// asked to: the commands run as jobs without knowing it, several at once.
class ControlledOutputLines final : public OutputLineList {
public:
    ControlledOutputLines(OutputLineList& output, JobControl& control) : output_(output), control_(control) {}
    void Append(std::string_view line) override {
        output_.Append(line);
        if (++lines_ % kLinesPerCheck == 0) {
            control_.AddDone(kLinesPerCheck);
            control_.CheckCancelled();
        }
    }

private:
    // A few microseconds of work between two looks at the control.
    static constexpr std::size_t kLinesPerCheck = 4096;
    OutputLineList& output_;
    JobControl& control_;
    std::size_t lines_ = 0;
};

}  // namespace hexlines
