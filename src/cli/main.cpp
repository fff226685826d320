// hexlines-cli: the two line commands over files and pipes.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/line_splitter.h"
#include "codec/errors.h"
#include "codec/hex_codec.h"
#include "commands/line_commands.h"
#include "hexlines_version.h"

namespace {

using namespace hexlines;

constexpr std::size_t kBufferSize = 1 << 20;
constexpr int kConversionFailed = 1;
constexpr int kUsageOrIoError = 2;
constexpr char kProgram[] = "hexlines-cli";
constexpr char kUsage[] =
    "Usage: hexlines-cli to-hex [FILE]\n"
    "       hexlines-cli from-hex [--start N] [FILE]\n"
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
    "  --help        show this help\n"
    "  --version     show the version\n"
    "\n"
    "Lines end at LF; a CR before the LF is part of the line break. Exit status:\n"
    "0 done, 1 a pair that is no hex number (after the lines before it), 2 usage\n"
    "or input/output error.\n";

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class IoError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    bool toHex = true;
    std::int32_t start = 1;
    std::string file = "-";
};

std::int32_t ParseStart(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        throw UsageError("--start needs a whole number from -2147483648 to 2147483647, not '" +
                         std::string(text) + "'");
    }
    return value;
}

// Returns nothing when the run is to stop with status 0 (help, version).
std::optional<Options> ParseArguments(const std::vector<std::string_view>& args) {
    Options options;
    std::optional<std::string_view> command, file;
    bool optionsEnded = false;
    bool startGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            std::fputs(kUsage, stdout);
            return std::nullopt;
        }
        if (!optionsEnded && arg == "--version") {
            std::printf("%s %s\n", kProgram, kHexlinesVersion);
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
    if (file) options.file = *file;
    return options;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Buffered writes to a file descriptor. A closed pipe ends the process by
// SIGPIPE, quietly, as usual for filters.
class Output {
public:
    explicit Output(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

    void Write(std::string_view bytes) {
        if (buffer_.size() + bytes.size() > kBufferSize) Flush();
        if (bytes.size() >= kBufferSize) {
            WriteAll(bytes);
        } else {
            buffer_.append(bytes);
        }
    }

    void Flush() {
        WriteAll(buffer_);
        buffer_.clear();
    }

private:
    void WriteAll(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                throw IoError("cannot write: " + ErrnoText());
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    int fd_;
    std::string buffer_;
};

// Every result line goes out as it is made, ended by LF.
class StreamOutputLines final : public OutputLineList {
public:
    explicit StreamOutputLines(Output& output) : output_(output) {}
    void Append(std::string_view line) override {
        output_.Write(line);
        output_.Write("\n");
        ++appended_;
    }
    std::size_t Appended() const { return appended_; }

private:
    Output& output_;
    std::size_t appended_ = 0;
};

int OpenInput(const std::string& file) {
    if (file == "-") return STDIN_FILENO;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IoError("cannot open '" + file + "': " + ErrnoText());
    return fd;
}

void ConvertStream(int inputFd, const Options& options, Output& output, StreamOutputLines& lines) {
    // "String -> Hex" gives every byte its two digits, so a long line's hex
    // is that of its pieces in order: it goes out as it comes, and memory
    // stays the same for any line. "Hex -> String" must see a whole line
    // (it trims both ends and tests the whole text).
    std::string hex;
    const LineSplitter::PieceHandler writeHexOfPiece = [&](std::string_view piece) {
        hex.clear();
        AppendHexEncoded(piece, hex);
        output.Write(hex);
    };
    LineSplitter splitter = options.toHex ? LineSplitter(writeHexOfPiece, kBufferSize) : LineSplitter();
    const LineSplitter::BatchHandler convert = [&](const InputLineList& batch) {
        if (options.toHex) {
            StringLinesToHex(batch, lines);
        } else {
            HexLinesToString(batch, options.start, lines);
        }
    };
    std::vector<char> buffer(kBufferSize);
    for (;;) {
        const ssize_t got = ::read(inputFd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoError("cannot read '" + options.file + "': " + ErrnoText());
        }
        if (got == 0) break;
        splitter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), convert);
    }
    splitter.Finish(convert);
}

void PrintError(std::string_view message) {
    std::string line = kProgram;
    line.append(": ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    Output output(STDOUT_FILENO);
    StreamOutputLines lines(output);
    try {
        const std::optional<Options> options = ParseArguments(args);
        if (!options) return 0;
        const int inputFd = OpenInput(options->file);
        ConvertStream(inputFd, *options, output, lines);
        output.Flush();
        return 0;
    } catch (const ConversionError& failure) {
        try {
            output.Flush();
        } catch (const IoError& error) {
            PrintError(error.what());
            return kUsageOrIoError;
        }
        PrintError("line " + std::to_string(lines.Appended() + 1) + ": " +
                   MessageWithFullStop(failure.Message()));
        return kConversionFailed;
    } catch (const UsageError& error) {
        PrintError(error.what());
        return kUsageOrIoError;
    } catch (const IoError& error) {
        PrintError(error.what());
        return kUsageOrIoError;
    }
}
