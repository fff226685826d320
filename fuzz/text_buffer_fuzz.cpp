// Random edits, undo and redo on a text buffer, checked against a plain
// byte string and a naive split of it into rows at CR LF; some of them run
// out of memory part way and must leave the buffer as it was.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "failing_allocations.h"
#include "naive_rows.h"
#include "text_buffer/text_buffer.h"

namespace {

using namespace hexlines;
using hexlines::testing::NaiveRows;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Rows, bytes and copies are read with the gap where the last edit left it
// (`probe` picks which), the whole text last.
void CheckAgainst(const TextBuffer& buffer, const std::string& model, std::uint8_t probe) {
    Check(buffer.Size() == model.size());
    for (std::size_t at = 0; at < model.size(); ++at) Check(buffer.At(at) == model[at]);
    if (!model.empty()) {
        const std::size_t from = probe % model.size();
        const std::size_t to = from + (probe / 7) % (model.size() - from + 1);
        Check(buffer.Copy(from, to) == model.substr(from, to - from));
    }
    if ((probe & 1) != 0) buffer.SettleGap();
    const std::vector<std::string> rows = NaiveRows(model);
    Check(buffer.RowCount() == rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        Check(buffer.RowBytes(row) == rows[row]);
        Check(buffer.RowOf(buffer.RowStart(row)) == row);
    }
    Check(buffer.Bytes() == model);
}

// Runs `change` with its `failAt`-th allocation failing (none for 0);
// false when it failed.
template <typename Change>
bool Attempt(std::size_t failAt, Change change) {
    const hexlines::testing::FailingAllocations failing(failAt, 1);
    try {
        change();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks how far from the last edit one is made in place:
    // small reaches make most edits lay new pieces.
    const std::size_t reach = size > 0 && data[0] < 200 ? data[0] % 8 : TextBuffer::kInPlaceReach;
    TextBuffer buffer(reach);
    std::string model;
    std::vector<std::string> history{model};  // model after each done step
    std::size_t done = 0;
    // Typed insertions right behind each other are one undo step, and so
    // are removals each right before or at the one before (Backspace, Delete).
    using Merge = TextBuffer::Merge;
    Merge last = Merge::kNone;
    std::size_t typingEnd = 0;
    std::size_t deletedAt = 0;
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const std::uint8_t op = next();
        const std::size_t failAt = (op & 0x20) != 0 ? next() % 4 + 1 : 0;
        if (op % 16 == 2) {
            // A whole text indexed beforehand: one step, no merging.
            std::string text;
            for (std::size_t n = next() % 9; n > 0; --n) text += "\r\nab"[next() % 4];
            if (!Attempt(failAt, [&] { buffer.ReplaceAll(IndexRows(text)); })) {
                CheckAgainst(buffer, model, op);
                continue;
            }
            model = text;
            history.resize(done + 1);
            history.push_back(model);
            ++done;
            last = Merge::kNone;
        } else if (op % 4 == 0 && buffer.CanUndo()) {
            if (!Attempt(failAt, [&] { buffer.Undo(); })) {
                CheckAgainst(buffer, model, op);
                continue;
            }
            model = history[--done];
            last = Merge::kNone;
        } else if (op % 4 == 1 && buffer.CanRedo()) {
            if (!Attempt(failAt, [&] { buffer.Redo(); })) {
                CheckAgainst(buffer, model, op);
                continue;
            }
            model = history[++done];
            last = Merge::kNone;
        } else {
            const std::size_t from = model.empty() ? 0 : next() % (model.size() + 1);
            const std::size_t length = next() % 4;
            const std::size_t to = std::min(model.size(), from + length);
            std::string with;
            for (std::size_t n = next() % 5; n > 0; --n) {
                const std::uint8_t b = next();
                with += static_cast<char>(b % 3 == 0 ? '\r' : b % 3 == 1 ? '\n' : static_cast<char>(b));
            }
            // Some replacements come indexed beforehand, as a paste's job
            // makes them: they join no step.
            const bool indexed = op % 16 == 6;
            const Merge merge = indexed            ? Merge::kNone
                                : (op & 0x80) != 0 ? Merge::kTyping
                                : (op & 0x40) != 0 ? Merge::kDeleting
                                                   : Merge::kNone;
            // Typing may begin over a selection; it joins only as an insertion.
            const bool typing = merge == Merge::kTyping;
            const bool deleting = merge == Merge::kDeleting && from < to && with.empty();
            const bool joins =
                (typing && from == to && last == Merge::kTyping && typingEnd == from) ||
                (deleting && last == Merge::kDeleting && (to == deletedAt || from == deletedAt));
            if (!Attempt(failAt, [&] {
                    if (indexed) {
                        buffer.Replace(from, to, IndexRows(with));
                    } else {
                        buffer.Replace(from, to, with, merge);
                    }
                })) {
                CheckAgainst(buffer, model, op);
                continue;
            }
            model.replace(from, to - from, with);
            history.resize(done + 1);
            if (joins) {
                history[done] = model;
            } else {
                history.push_back(model);
                ++done;
            }
            last = typing ? Merge::kTyping : deleting ? Merge::kDeleting : Merge::kNone;
            typingEnd = from + with.size();
            deletedAt = from;
        }
        CheckAgainst(buffer, model, op);
    }
    return 0;
}
