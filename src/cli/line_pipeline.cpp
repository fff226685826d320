#include "cli/line_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/line_splitter.h"

namespace hexlines {
namespace {

class PlainToHex final : public LineConverter {
public:
    void Feed(std::string_view bytes, ByteSink& out) override {
        out.Commit(encoder_.Feed(bytes, out.Room(StreamToHex::MostOutput(bytes.size()))));
    }
    void Finish(ByteSink& out) override { out.Commit(encoder_.Finish(out.Room(StreamToHex::kMostFinish))); }
    std::size_t LinesDone() const override { return 0; }
    std::size_t ErrorLines() const override { return 0; }
    std::size_t CurrentLineBytes() const override { return 0; }

private:
    StreamToHex encoder_;
};

class PlainFromHex final : public LineConverter {
public:
    explicit PlainFromHex(std::int32_t start) : decoder_(start) {}
    void Feed(std::string_view bytes, ByteSink& out) override { decoder_.Feed(bytes, out); }
    void Finish(ByteSink& out) override { decoder_.Finish(out); }
    std::size_t LinesDone() const override { return decoder_.LinesDone(); }
    std::size_t ErrorLines() const override { return decoder_.ErrorLines(); }
    std::size_t CurrentLineBytes() const override { return decoder_.CurrentLineBytes(); }

private:
    StreamFromHex decoder_;
};

class Batches final : public LineConverter {
public:
    explicit Batches(BatchConversion convert) : convert_(std::move(convert)) {}
    void Feed(std::string_view bytes, ByteSink& out) override {
        splitter_.Feed(bytes, [&](const InputLineList& batch) { Convert(batch, out); });
    }
    void Finish(ByteSink& out) override {
        splitter_.Finish([&](const InputLineList& batch) { Convert(batch, out); });
    }
    std::size_t LinesDone() const override { return done_; }
    std::size_t ErrorLines() const override { return errorLines_; }
    std::size_t CurrentLineBytes() const override { return splitter_.CurrentLineBytes(); }

private:
    // Each result line goes out as it is made, ended by its input line's
    // break.
    class Lines final : public OutputLineList {
    public:
        Lines(ByteSink& out, std::size_t& done, const LineSplitter& splitter)
            : out_(out), done_(done), splitter_(splitter) {}
        void Append(std::string_view line) override {
            out_.Write(line);
            out_.Write(splitter_.BreakOf(appended_++));
            ++done_;
        }

    private:
        ByteSink& out_;
        std::size_t& done_;
        const LineSplitter& splitter_;
        std::size_t appended_ = 0;
    };

    void Convert(const InputLineList& batch, ByteSink& out) {
        Lines lines(out, done_, splitter_);
        errorLines_ += convert_(batch, done_ + 1, lines);
    }

    BatchConversion convert_;
    LineSplitter splitter_;
    std::size_t done_ = 0;
    std::size_t errorLines_ = 0;
};

// Bytes in memory that is used again: a run of blocks would otherwise
// take fresh pages for every block, which the system clears first (that
// cost more than converting them).
struct Buffer {
    std::unique_ptr<char[]> bytes;  // not zeroed: written before read
    std::size_t capacity = 0;
    std::size_t size = 0;

    void Reserve(std::size_t least) {
        if (least <= capacity) return;
        const std::size_t grown = std::max(least, 2 * capacity);
        std::unique_ptr<char[]> larger(new char[grown]);
        if (size > 0) std::memcpy(larger.get(), bytes.get(), size);
        bytes = std::move(larger);
        capacity = grown;
    }
    std::string_view View() const { return {bytes.get(), size}; }
};

// A block's result, made in memory by a thread of its own.
class BlockOutput final : public ByteSink {
public:
    explicit BlockOutput(Buffer buffer) : buffer_(std::move(buffer)) { buffer_.size = 0; }
    char* Room(std::size_t size) override {
        buffer_.Reserve(buffer_.size + size);
        return buffer_.bytes.get() + buffer_.size;
    }
    void Commit(const char* end) override {
        buffer_.size = static_cast<std::size_t>(end - buffer_.bytes.get());
    }
    void Write(std::string_view bytes) override {
        char* at = Room(bytes.size());
        if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        Commit(at + bytes.size());
    }
    std::string_view Bytes() const { return buffer_.View(); }
    Buffer Release() { return std::move(buffer_); }

private:
    Buffer buffer_;
};

struct BlockResult {
    Buffer input;                // the block, given back
    BlockOutput output;          // the lines before a failure, if one came
    std::size_t lines = 0;       // result lines in `output`
    std::size_t errorLines = 0;  // of them
    std::size_t lineBytes = 0;   // of the failing line
    std::exception_ptr failure;
};

BlockResult ConvertBlock(Buffer block, Buffer output, const LineConverterFactory& make) {
    BlockResult result{std::move(block), BlockOutput(std::move(output)), 0, 0, 0, nullptr};
    try {
        const std::unique_ptr<LineConverter> converter = make();
        try {
            converter->Feed(result.input.View(), result.output);
        } catch (...) {
            result.lines = converter->LinesDone();
            result.lineBytes = converter->CurrentLineBytes();
            throw;
        }
        result.lines = converter->LinesDone();
        result.errorLines = converter->ErrorLines();
    } catch (...) {
        result.failure = std::current_exception();
    }
    return result;
}

// The threads that convert blocks, started once for a run: a thread a
// block would cost as much as converting a small one. As many as the
// system lets start (a limit on threads or memory): with none, each block
// is converted where it is handed on, and the output is the same.
class Converters {
public:
    explicit Converters(unsigned count) {
        try {
            threads_.reserve(count);
            for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); });
        } catch (const std::exception&) {
            // std::system_error or std::bad_alloc: fewer threads.
        }
    }
    // The blocks handed on are converted first (a failure before them may
    // leave some nobody waits for).
    ~Converters() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    unsigned Count() const { return static_cast<unsigned>(threads_.size()); }
    std::future<BlockResult> Convert(Buffer block, Buffer output, const LineConverterFactory& make) {
        std::packaged_task<BlockResult()> task(
            [block = std::move(block), output = std::move(output), &make]() mutable {
                return ConvertBlock(std::move(block), std::move(output), make);
            });
        std::future<BlockResult> result = task.get_future();
        if (threads_.empty()) {
            task();
            return result;
        }
        {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
        return result;
    }

private:
    void Serve() {
        for (;;) {
            std::packaged_task<BlockResult()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<std::packaged_task<BlockResult()>> tasks_;
    std::vector<std::thread> threads_;
};

// Runs `step` of `converter`; if it throws, `progress` says where it stopped.
template <typename Step>
void Tracked(const LineConverter& converter, std::size_t linesBefore, LinesProgress& progress, Step step) {
    try {
        step();
    } catch (...) {
        progress = {linesBefore + converter.LinesDone(), converter.CurrentLineBytes()};
        throw;
    }
}

// Reads until `size` bytes or the input's end: how many, and how reading
// failed if it did (the bytes before the failure still count).
struct FullRead {
    std::size_t got = 0;
    std::exception_ptr failure;
};
FullRead ReadFull(const ReadInput& read, char* data, std::size_t size) {
    FullRead result;
    try {
        while (result.got < size) {
            const std::size_t piece = read(data + result.got, size - result.got);
            if (piece == 0) break;
            result.got += piece;
        }
    } catch (...) {
        result.failure = std::current_exception();
    }
    return result;
}

void ConvertOnOneThread(const ReadInput& read, ByteSink& out, const LineConverterFactory& make,
                        std::size_t blockSize, LinesProgress& progress) {
    const std::unique_ptr<LineConverter> converter = make();
    std::string buffer(blockSize, '\0');
    Tracked(*converter, 0, progress, [&] {
        for (std::size_t got; (got = read(buffer.data(), buffer.size())) > 0;)
            converter->Feed(std::string_view(buffer.data(), got), out);
        converter->Finish(out);
    });
    progress = {converter->LinesDone(), 0, converter->ErrorLines()};
}

}  // namespace

std::unique_ptr<LineConverter> PlainToHexConverter() {
    return std::make_unique<PlainToHex>();
}

std::unique_ptr<LineConverter> PlainFromHexConverter(std::int32_t start) {
    return std::make_unique<PlainFromHex>(start);
}

std::unique_ptr<LineConverter> BatchConverter(BatchConversion convert) {
    return std::make_unique<Batches>(std::move(convert));
}

void ConvertLines(const ReadInput& read, ByteSink& out, const LineConverterFactory& make, unsigned threads,
                  std::size_t blockSize, LinesProgress& progress) {
    progress = {};
    if (threads <= 1) return ConvertOnOneThread(read, out, make, blockSize, progress);
    std::size_t linesWritten = 0, errorLinesWritten = 0;
    std::optional<Converters> converters;  // threads - 1 of them, started with the second block
    std::size_t blocks = 0;
    std::deque<std::future<BlockResult>> converting;
    std::vector<Buffer> spareBlocks, spareOutputs;
    const auto spare = [](std::vector<Buffer>& buffers) {
        if (buffers.empty()) return Buffer();
        Buffer buffer = std::move(buffers.back());
        buffers.pop_back();
        return buffer;
    };
    // The oldest block's result goes out; a failure in it comes out here,
    // after the lines before it.
    const auto writeOldest = [&] {
        BlockResult result = converting.front().get();
        converting.pop_front();
        out.Write(result.output.Bytes());
        linesWritten += result.lines;
        errorLinesWritten += result.errorLines;
        progress = {linesWritten, result.lineBytes, errorLinesWritten};
        if (result.failure) std::rethrow_exception(result.failure);
        spareBlocks.push_back(std::move(result.input));
        spareOutputs.push_back(result.output.Release());
    };
    // Blocks still converting when a failure stops the run are waited for
    // (the converters' end) and dropped.
    Buffer pending;                           // read, not yet handed on: the bytes behind the last LF
    std::unique_ptr<LineConverter> longLine;  // a line longer than a block, converted here
    for (;;) {
        pending.Reserve(pending.size + blockSize);
        const auto [got, readFailure] = ReadFull(read, pending.bytes.get() + pending.size, blockSize);
        pending.size += got;
        if (readFailure) {
            // Every line read before the failure goes out first, as with
            // one thread; a last line without its LF stays unconverted.
            while (!converting.empty()) writeOldest();
            if (!longLine) longLine = make();
            Tracked(*longLine, linesWritten, progress, [&] { longLine->Feed(pending.View(), out); });
            progress = {linesWritten + longLine->LinesDone(), 0};
            std::rethrow_exception(readFailure);
        }
        if (got < blockSize) break;  // the end: what is left is converted here
        std::string_view bytes = pending.View();
        if (longLine) {
            const std::size_t lineFeed = bytes.find('\n');
            const std::string_view part =
                bytes.substr(0, lineFeed == bytes.npos ? bytes.size() : lineFeed + 1);
            Tracked(*longLine, linesWritten, progress, [&] { longLine->Feed(part, out); });
            bytes.remove_prefix(part.size());
            if (lineFeed != std::string_view::npos) {
                linesWritten += longLine->LinesDone();
                errorLinesWritten += longLine->ErrorLines();
                longLine.reset();
            }
        }
        const std::size_t lastLineFeed = bytes.rfind('\n');
        if (lastLineFeed == bytes.npos && (longLine || bytes.size() >= blockSize)) {
            // A line longer than a block: one converter takes it as it
            // comes, after the blocks before it are out.
            while (!converting.empty()) writeOldest();
            if (!longLine) longLine = make();
            Tracked(*longLine, linesWritten, progress, [&] { longLine->Feed(bytes, out); });
            pending.size = 0;
            continue;
        }
        // The bytes behind the last LF begin the next block.
        const std::string_view rest = lastLineFeed == bytes.npos ? bytes : bytes.substr(lastLineFeed + 1);
        Buffer next = spare(spareBlocks);
        next.size = 0;
        next.Reserve(rest.size() + blockSize);
        if (!rest.empty()) std::memcpy(next.bytes.get(), rest.data(), rest.size());
        next.size = rest.size();
        if (lastLineFeed == bytes.npos) {
            // The end of a long line left only the start of another.
            spareBlocks.push_back(std::exchange(pending, std::move(next)));
            continue;
        }
        Buffer block = std::exchange(pending, std::move(next));
        // From the block's start: what a long line took is not its own.
        if (bytes.data() != block.bytes.get())
            std::memmove(block.bytes.get(), bytes.data(), lastLineFeed + 1);
        block.size = lastLineFeed + 1;
        if (converting.size() >= threads) writeOldest();
        // Every `threads`th block is this thread's own, converted when its
        // turn to go out comes, while the converters work on the next.
        if (blocks++ % threads == 0) {
            converting.push_back(
                std::async(std::launch::deferred,
                           [block = std::move(block), output = spare(spareOutputs), &make]() mutable {
                               return ConvertBlock(std::move(block), std::move(output), make);
                           }));
            continue;
        }
        if (!converters) {
            converters.emplace(threads - 1);
            // As many blocks at once as there are threads to convert them.
            threads = 1 + converters->Count();
        }
        converting.push_back(converters->Convert(std::move(block), spare(spareOutputs), make));
    }
    while (!converting.empty()) writeOldest();
    const std::unique_ptr<LineConverter> last = longLine ? std::move(longLine) : make();
    Tracked(*last, linesWritten, progress, [&] {
        last->Feed(pending.View(), out);
        last->Finish(out);
    });
    progress = {linesWritten + last->LinesDone(), 0, errorLinesWritten + last->ErrorLines()};
}

}  // namespace hexlines
