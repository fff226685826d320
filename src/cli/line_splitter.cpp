/*
 * Cuts a byte stream into lines, viewing those that lie whole within a chunk in place. Only an
 * unfinished tail is copied, into partialLine_, where the next chunk that has an LF completes it.
 * Finish hands on what the last Feed left there.
 */
#include "cli/line_splitter.h"

#include <cstring>

namespace hexlines {

void LineSplitter::AddLine(std::string_view lineWithoutLf) {
    const bool crLf = lineWithoutLf.ends_with('\r');
    if (crLf) lineWithoutLf.remove_suffix(1);
    currentLineBytes_ = lineWithoutLf.size();
    batch_.Add(lineWithoutLf);
    breaks_.push_back(crLf ? "\r\n" : "\n");
}

void LineSplitter::Feed(std::string_view chunk, const BatchHandler& handle) {
    batch_.RemoveAll();
    breaks_.clear();
    if (chunk.empty()) return;
    std::size_t lineStart = 0;
    const char* const data = chunk.data();
    while (const void* found = std::memchr(data + lineStart, '\n', chunk.size() - lineStart)) {
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        // Holds only at a chunk's first LF. After "ab\r", the chunk "\ncd" has lf = 0: AddLine
        // gets "ab\r" and still sees the CR, giving "ab" with "\r\n".
        if (lineStart == 0 && !partialLine_.empty()) {
            // Set before the append, so the length is known even if growing the string throws.
            currentLineBytes_ = partialLine_.size() + lf;
            partialLine_.append(chunk.substr(0, lf));
            AddLine(partialLine_);
        } else {
            AddLine(chunk.substr(lineStart, lf - lineStart));
        }
        lineStart = lf + 1;
        if (lineStart == chunk.size()) break;
    }
    if (batch_.Count() > 0) handle(batch_);
    const std::string_view rest = chunk.substr(lineStart);
    currentLineBytes_ = (lineStart > 0 ? 0 : partialLine_.size()) + rest.size();
    if (lineStart > 0) {
        partialLine_.assign(rest);  // the batch that viewed the old one is done
    } else {
        partialLine_.append(rest);
    }
}

void LineSplitter::Finish(const BatchHandler& handle) {
    batch_.RemoveAll();
    breaks_.clear();
    if (partialLine_.empty()) return;
    // A CR at the very end stays in the line, as no LF followed it.
    batch_.Add(partialLine_);
    breaks_.emplace_back("");
    currentLineBytes_ = partialLine_.size();
    handle(batch_);
    partialLine_.clear();
}

}  // namespace hexlines
