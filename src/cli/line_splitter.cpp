#include "cli/line_splitter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace hexlines {

GrowingBytes::~GrowingBytes() { std::free(data_); }

void GrowingBytes::Append(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_) {
        const std::size_t capacity = std::max({2 * capacity_, size_ + bytes.size(), std::size_t{4096}});
        void* grown = std::realloc(data_, capacity);
        if (grown == nullptr) throw std::bad_alloc();
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
    }
    if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void LineSplitter::AddLine(std::string_view lineWithoutLf) {
    if (lineWithoutLf.ends_with('\r')) lineWithoutLf.remove_suffix(1);
    batch_.Views().push_back(lineWithoutLf);
}

void LineSplitter::Feed(std::string_view chunk, const BatchHandler& handle) {
    batch_.Views().clear();
    if (chunk.empty()) return;
    std::size_t lineStart = 0;
    const char* const data = chunk.data();
    while (const void* found = std::memchr(data + lineStart, '\n', chunk.size() - lineStart)) {
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (lineStart == 0 && !partialLine_.View().empty()) {
            partialLine_.Append(chunk.substr(0, lf));
            AddLine(partialLine_.View());
        } else {
            AddLine(chunk.substr(lineStart, lf - lineStart));
        }
        lineStart = lf + 1;
        if (lineStart == chunk.size()) break;
    }
    if (batch_.Count() > 0) handle(batch_);
    const std::string_view rest = chunk.substr(lineStart);
    if (lineStart > 0) partialLine_.Clear();  // the batch that viewed it is done
    partialLine_.Append(rest);
}

void LineSplitter::Finish(const BatchHandler& handle) {
    batch_.Views().clear();
    if (partialLine_.View().empty()) return;
    batch_.Views().push_back(partialLine_.View());
    handle(batch_);
    partialLine_.Clear();
}

}  // namespace hexlines
