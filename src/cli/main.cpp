// hexlines-cli: the two line commands over files and pipes.
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/line_pipeline.h"
#include "codec/errors.h"
#include "codec/hex_format.h"
#include "commands/line_commands.h"
#include "commands/stream_commands.h"
#include "encoding/code_page.h"
#include "hexlines_version.h"
#include "platform/files.h"
#include "platform/termination.h"

namespace {

using namespace hexlines;

constexpr std::size_t kBufferSize = 1 << 20;
// Exit statuses: a line the command could not convert, or characters the
// chosen code page could not hold.
constexpr int kConversionFailed = 1;
// The run itself failed: a wrong command line, a file that cannot be read
// or written, not enough memory.
constexpr int kRunFailed = 2;
constexpr char kProgram[] = "hexlines-cli";
constexpr char kUsage[] =
    "Usage: hexlines-cli to-hex [--format NAME] [--lower] [--code-page NAME]\n"
    "                           [--threads N] [FILE]\n"
    "       hexlines-cli from-hex [--start N] [--format NAME] [--code-page NAME]\n"
    "                             [--threads N] [FILE]\n"
    "\n"
    "Converts each line of FILE (or standard input, also for '-') and writes one\n"
    "line per input line to standard output.\n"
    "\n"
    "  to-hex        each byte as two upper-case hex digits\n"
    "  from-hex      trims bytes 0-32 from both ends, keeps the line from\n"
    "                position N (1 < N < length), reads pairs of hex digits after\n"
    "                an optional 0x; a line that is not upper-case hex text gives\n"
    "                '-- Error --:' and the text\n"
    "  --start N     the start position for from-hex (default 1)\n"
    "  --format NAME how the hex is written: plain (414243, the default),\n"
    "                spaced (41 42 43), colons (41:42:43), c-bytes\n"
    "                (0x41, 0x42, 0x43), escaped (\\x41\\x42\\x43) or url\n"
    "                (%41%42%43); from-hex under any but plain reads pairs of\n"
    "                either case, each after an optional 0x, \\x or %, separated\n"
    "                by any spaces, tabs, colons, dashes or commas\n"
    "  --lower       to-hex writes lower-case digits\n"
    "  --code-page NAME\n"
    "                the text side is the locale's text: to-hex writes the\n"
    "                digits of each line's bytes in code page NAME, from-hex\n"
    "                reads the decoded bytes as NAME text (949, EUC-KR, 932,\n"
    "                1252, UTF-8 ...; an unknown NAME lists them); without it\n"
    "                bytes are bytes\n"
    "  --threads N   convert blocks of lines on N threads at once (default 1:\n"
    "                as it reads); not with --code-page\n"
    "  --help        show this help\n"
    "  --version     show the version\n"
    "\n"
    "Lines end at LF; a CR before the LF is part of the line break. Exit status:\n"
    "0 done, 1 a pair that is no hex number (after the lines before it) or a\n"
    "character or bytes the code pages could not carry over (each is reported,\n"
    "the line is written with '?' or U+FFFD in its place), 2 usage or\n"
    "input/output error.\n";

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class IoError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Output could not be written: nothing more can go out.
class WriteError : public IoError {
    using IoError::IoError;
};

// The reader of standard output has gone: the run ends without a word.
class ClosedPipe : public std::exception {};

// A line too long for the memory there is, after the lines before it.
struct OutOfMemory {
    std::size_t line;
    std::size_t lineBytes;
};

// A line that is no hex after all ("4x"), after the lines before it.
struct FailedLine {
    std::size_t line;
    std::string message;
};

struct Options {
    bool toHex = true;
    std::int32_t start = 1;
    std::string file = "-";
    std::optional<std::string> codePage;
    HexStyle style;
    // One by default: on the two processors measured, more threads were
    // slower than one converting as it reads (the README's figures).
    unsigned threads = 1;
};

HexFormat FormatOption(std::string_view name) {
    if (const std::optional<HexFormat> format = FormatNamed(name)) return *format;
    std::string message = "unknown format '" + std::string(name) + "'; known:";
    for (const HexFormat format : kHexFormats) message.append(" ").append(FormatName(format));
    throw UsageError(message);
}

std::string CodePageNamed(std::string_view name) {
    if (const std::optional<CodePageChoice> choice = FindOfferedCodePage(name)) return choice->name;
    std::string message = "unknown code page '" + std::string(name) + "'; known:";
    for (const CodePageChoice& offered : OfferedCodePages()) message += " " + offered.name;
    throw UsageError(message);
}

unsigned ParseThreads(std::string_view text) {
    constexpr unsigned kMostThreads = 1024;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMostThreads)
        throw UsageError("--threads needs a whole number from 1 to " + std::to_string(kMostThreads) +
                         ", not '" + std::string(text) + "'");
    return value;
}

std::int32_t ParseStart(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        throw UsageError("--start needs a whole number from -2147483648 to 2147483647, not '" +
                         std::string(text) + "'");
    }
    return value;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Buffered writes to a file descriptor. A closed pipe ends the run quietly,
// as usual for filters (on POSIX systems SIGPIPE ends it first).
class Output final : public ByteSink {
public:
    // Room for a buffer's worth and a block's hex behind it.
    static constexpr std::size_t kCapacity = kBufferSize + StreamToHex::MostOutput(kBufferSize);

    explicit Output(int fd) : fd_(fd), buffer_(new char[kCapacity]), capacity_(kCapacity) {}

    void Write(std::string_view bytes) override {
        if (size_ + bytes.size() > kBufferSize) Flush();
        if (bytes.size() >= kBufferSize) {
            WriteAll(bytes);
        } else {
            std::memcpy(buffer_.get() + size_, bytes.data(), bytes.size());
            size_ += bytes.size();
        }
    }

    // Room for up to `most` bytes written in place; Commit says where they
    // end. They go out once the buffer holds a buffer's worth. Only the
    // result of a line longer than the buffer makes it grow.
    char* Room(std::size_t most) override {
        if (size_ + most > capacity_) Flush();
        if (most > capacity_) {
            buffer_.reset(new char[most]);
            capacity_ = most;
        }
        return buffer_.get() + size_;
    }
    void Commit(const char* end) override {
        size_ = static_cast<std::size_t>(end - buffer_.get());
        if (size_ >= kBufferSize) Flush();
    }

    void Flush() {
        // Emptied first: what failed to go out is not tried again.
        const std::size_t pending = std::exchange(size_, 0);
        WriteAll(std::string_view(buffer_.get(), pending));
    }

private:
    void WriteAll(std::string_view bytes) const {
        while (!bytes.empty()) {
            const std::ptrdiff_t written = platform::WriteSome(fd_, bytes.data(), bytes.size());
            if (written < 0) {
                if (platform::IsClosedPipe(errno)) throw ClosedPipe();
                throw WriteError("cannot write: " + ErrnoText());
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    int fd_;
    std::unique_ptr<char[]> buffer_;  // not zeroed: every byte is written before it is sent
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// Returns nothing when the run is to stop with status 0 (help, version,
// written to `output` like any other output).
std::optional<Options> ParseArguments(const std::vector<std::string_view>& args, Output& output) {
    Options options;
    std::optional<std::string_view> command, file;
    bool optionsEnded = false;
    bool startGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            output.Write(kUsage);
            return std::nullopt;
        }
        if (!optionsEnded && arg == "--version") {
            output.Write(std::string(kProgram) + " " + kHexlinesVersion + "\n");
            return std::nullopt;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--start") {
            if (i + 1 == args.size()) throw UsageError("--start needs a value");
            options.start = ParseStart(args[++i]);
            startGiven = true;
        } else if (!optionsEnded && arg.starts_with("--start=")) {
            options.start = ParseStart(arg.substr(8));
            startGiven = true;
        } else if (!optionsEnded && arg == "--code-page") {
            if (i + 1 == args.size()) throw UsageError("--code-page needs a name");
            options.codePage = CodePageNamed(args[++i]);
        } else if (!optionsEnded && arg.starts_with("--code-page=")) {
            options.codePage = CodePageNamed(arg.substr(12));
        } else if (!optionsEnded && arg == "--format") {
            if (i + 1 == args.size()) throw UsageError("--format needs a name");
            options.style.format = FormatOption(args[++i]);
        } else if (!optionsEnded && arg.starts_with("--format=")) {
            options.style.format = FormatOption(arg.substr(9));
        } else if (!optionsEnded && arg == "--threads") {
            if (i + 1 == args.size()) throw UsageError("--threads needs a number");
            options.threads = ParseThreads(args[++i]);
        } else if (!optionsEnded && arg.starts_with("--threads=")) {
            options.threads = ParseThreads(arg.substr(10));
        } else if (!optionsEnded && arg == "--lower") {
            options.style.lowerCase = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.starts_with('-')) {
            throw UsageError("unknown option '" + std::string(arg) + "'");
        } else if (!command) {
            if (arg != "to-hex" && arg != "from-hex")
                throw UsageError("unknown command '" + std::string(arg) + "'");
            command = arg;
        } else if (!file) {
            file = arg;
        } else {
            throw UsageError("more than one FILE");
        }
    }
    if (!command) throw UsageError("no command: to-hex or from-hex");
    options.toHex = *command == "to-hex";
    if (options.toHex && startGiven) throw UsageError("--start belongs to from-hex");
    if (!options.toHex && options.style.lowerCase) throw UsageError("--lower belongs to to-hex");
    if (file) options.file = *file;
    return options;
}

void PrintError(std::string_view message) {
    std::string line = kProgram;
    line.append(": ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Converts lines between the locale's text and a chosen code page,
// reporting on standard error what a line lost.
class LineTranscoder {
public:
    LineTranscoder(const std::string& codePage, bool toChosen)
        : locale_(CodePage::ForCurrentLocale()),
          chosen_(codePage),
          from_(toChosen ? locale_ : chosen_),
          to_(toChosen ? chosen_ : locale_),
          fromName_(NameOf(from_)),
          toName_(NameOf(to_)) {}
    // It refers to its own members.
    LineTranscoder(const LineTranscoder&) = delete;
    LineTranscoder& operator=(const LineTranscoder&) = delete;

    std::string_view Convert(std::string_view line, std::size_t lineNumber, std::string& storage) {
        const TranscodeLosses losses = Transcode(from_, to_, line, storage, InvalidBytes::kReplace);
        if (losses.invalidBytes > 0) {
            std::string replacement;
            const char* shown = to_.AppendCharacter(0xFFFD, replacement) ? "U+FFFD" : "'?'";
            PrintError("line " + std::to_string(lineNumber) + ": " +
                       Counted(losses.invalidBytes, "byte that is", "bytes that are") + " no character of " +
                       fromName_ + " became " + shown);
        }
        if (losses.unheldCharacters > 0) {
            PrintError("line " + std::to_string(lineNumber) + ": " +
                       Counted(losses.unheldCharacters, "character", "characters") + " that " + toName_ +
                       " cannot hold became '?'");
        }
        lostAny_ = lostAny_ || losses.Total() > 0;
        return storage;
    }

    bool LostAny() const { return lostAny_; }

private:
    std::string NameOf(const CodePage& codePage) const {
        return &codePage == &locale_ ? "the locale's code page (" + locale_.Name() + ")"
                                     : "code page " + codePage.Name();
    }

    CodePage locale_;
    CodePage chosen_;
    const CodePage& from_;
    const CodePage& to_;
    std::string fromName_;
    std::string toName_;
    bool lostAny_ = false;
};

// Result lines in the locale's text, handed on.
class TranscodedOutputLines final : public OutputLineList {
public:
    TranscodedOutputLines(OutputLineList& out, LineTranscoder& transcoder, std::size_t firstLineNumber)
        : out_(out), transcoder_(transcoder), lineNumber_(firstLineNumber) {}
    void Append(std::string_view line) override {
        out_.Append(transcoder_.Convert(line, lineNumber_++, converted_));
    }

private:
    OutputLineList& out_;
    LineTranscoder& transcoder_;
    std::size_t lineNumber_;
    std::string converted_;
};

// A batch of input lines in the chosen code page.
class TranscodedLines final : public InputLineList {
public:
    TranscodedLines(const InputLineList& lines, std::size_t firstLineNumber, LineTranscoder& transcoder) {
        std::string converted;
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < lines.Count(); ++i) {
            text_.append(transcoder.Convert(lines.Get(i), firstLineNumber + i, converted));
            ends.push_back(text_.size());
        }
        std::size_t begin = 0;
        for (const std::size_t end : ends) {
            views_.Add(std::string_view(text_).substr(begin, end - begin));
            begin = end;
        }
    }
    std::size_t Count() const override { return views_.Count(); }
    std::string_view Get(std::size_t index) const override { return views_.Get(index); }

private:
    std::string text_;
    LineViews views_;
};

int OpenInput(const std::string& file) {
    if (file == "-") return platform::kStandardInput;
    const int fd = platform::OpenForReading(file);
    if (fd < 0) throw IoError("cannot open '" + file + "': " + ErrnoText());
    return fd;
}

// Runs `convert`; a conversion error or a line too long for memory comes
// out of it with the number of the line it stopped at, after the lines
// before it.
template <typename Convert, typename LinesDone, typename LineBytes>
void NumberingFailures(Convert convert, LinesDone linesDone, LineBytes lineBytes) {
    try {
        convert();
    } catch (const ConversionError& failure) {
        throw FailedLine{linesDone() + 1, failure.Message()};
    } catch (const std::bad_alloc&) {
        throw OutOfMemory{linesDone() + 1, lineBytes()};
    }
}

// What converts the input's lines, from a line's start on.
LineConverterFactory ConverterFor(const Options& options, LineTranscoder* transcoder) {
    // Plain hex has paths of its own; the other formats go line by line.
    if (options.style == HexStyle{} && transcoder == nullptr) {
        if (options.toHex) return [] { return PlainToHexConverter(); };
        return [start = options.start] { return PlainFromHexConverter(start); };
    }
    return [&options, transcoder] {
        return BatchConverter(
            [&options, transcoder](const InputLineList& batch, std::size_t firstLine, OutputLineList& out) {
                if (options.toHex && transcoder != nullptr) {
                    StringLinesToHex(TranscodedLines(batch, firstLine, *transcoder), out, options.style);
                } else if (options.toHex) {
                    StringLinesToHex(batch, out, options.style);
                } else if (transcoder != nullptr) {
                    TranscodedOutputLines transcoded(out, *transcoder, firstLine);
                    HexLinesToString(batch, options.start, transcoded, options.style.format);
                } else {
                    HexLinesToString(batch, options.start, out, options.style.format);
                }
            });
    };
}

// Converts the whole input.
void ConvertStream(int inputFd, const Options& options, Output& output, LineTranscoder* transcoder) {
    const ReadInput read = [&](char* data, std::size_t size) {
        const std::ptrdiff_t got = platform::ReadSome(inputFd, data, size);
        if (got < 0) throw IoError("cannot read '" + options.file + "': " + ErrnoText());
        return static_cast<std::size_t>(got);
    };
    // A code page's tables are filled as characters come, and what a line
    // lost is reported in line order: one thread.
    const unsigned threads = transcoder != nullptr ? 1 : options.threads;
    LinesProgress progress;
    const auto convert = [&] {
        ConvertLines(read, output, ConverterFor(options, transcoder), threads, kBufferSize, progress);
    };
    // Bytes to hex fails at no line.
    if (options.toHex && options.style == HexStyle{} && transcoder == nullptr) return convert();
    NumberingFailures(
        convert, [&] { return progress.linesDone; }, [&] { return progress.lineBytes; });
}

// Writes the lines converted before a failure, so that none is lost; false
// when that fails as well (and is then what is reported).
bool WriteConvertedLines(Output& output) {
    try {
        output.Flush();
        return true;
    } catch (const ClosedPipe&) {
        return false;
    } catch (const IoError& error) {
        PrintError(error.what());
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    platform::ReportFileSizeLimitAsWriteFailure();
    platform::UseBinaryStandardStreams();
    const std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    Output output(platform::kStandardOutput);
    std::optional<LineTranscoder> transcoder;
    try {
        const std::optional<Options> options = ParseArguments(args, output);
        if (!options) {
            output.Flush();
            return 0;
        }
        if (options->codePage) transcoder.emplace(*options->codePage, options->toHex);
        const int inputFd = OpenInput(options->file);
        ConvertStream(inputFd, *options, output, transcoder ? &*transcoder : nullptr);
        if (inputFd != platform::kStandardInput) platform::Close(inputFd);
        output.Flush();
        return transcoder && transcoder->LostAny() ? kConversionFailed : 0;
    } catch (const ClosedPipe&) {
        return kRunFailed;
    } catch (const FailedLine& failure) {
        if (!WriteConvertedLines(output)) return kRunFailed;
        PrintError("line " + std::to_string(failure.line) + ": " + MessageWithFullStop(failure.message));
        return kConversionFailed;
    } catch (const OutOfMemory& failure) {
        if (!WriteConvertedLines(output)) return kRunFailed;
        PrintError("line " + std::to_string(failure.line) + ": not enough memory for a line of " +
                   std::to_string(failure.lineBytes) + " bytes");
        return kRunFailed;
    } catch (const std::bad_alloc&) {
        if (!WriteConvertedLines(output)) return kRunFailed;
        PrintError("not enough memory");
        return kRunFailed;
    } catch (const UsageError& error) {
        PrintError(error.what());
        return kRunFailed;
    } catch (const WriteError& error) {
        PrintError(error.what());
        return kRunFailed;
    } catch (const IoError& error) {
        // A read error: the lines before it go out first.
        if (!WriteConvertedLines(output)) return kRunFailed;
        PrintError(error.what());
        return kRunFailed;
    }
}
