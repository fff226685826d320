// hexlines-cli: the two line commands over files and pipes. This file
// keeps the stream loop and the exit statuses.
#include <clocale>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/line_pipeline.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/transcoding.h"
#include "codec/errors.h"
#include "commands/line_commands.h"
#include "hexlines_version.h"
#include "platform/files.h"
#include "platform/termination.h"

namespace {

using namespace hexlines;

// Exit statuses: a line the command could not convert, or characters the
// chosen code page could not hold.
constexpr int kConversionFailed = 1;
// The run itself failed: a wrong command line, a file that cannot be read
// or written, not enough memory.
constexpr int kRunFailed = 2;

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
                    return HexLinesToString(batch, options.start, transcoded, options.style.format);
                } else {
                    return HexLinesToString(batch, options.start, out, options.style.format);
                }
                return std::size_t{0};
            });
    };
}

// Converts the whole input; returns how many error lines it wrote.
std::size_t ConvertStream(int inputFd, const Options& options, Output& output, LineTranscoder* transcoder) {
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
    if (options.toHex && options.style == HexStyle{} && transcoder == nullptr) {
        convert();
        return 0;
    }
    NumberingFailures(
        convert, [&] { return progress.linesDone; }, [&] { return progress.lineBytes; });
    return progress.errorLines;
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
        const CommandLine line = ParseCommandLine(args);
        if (line.action != Action::kRun) {
            output.Write(line.action == Action::kHelp
                             ? UsageText()
                             : std::string(kProgram) + " " + kHexlinesVersion + "\n");
            output.Flush();
            return 0;
        }
        const Options& options = line.options;
        if (options.codePage) transcoder.emplace(*options.codePage, options.toHex);
        const int inputFd = OpenInput(options.file);
        const std::size_t errorLines =
            ConvertStream(inputFd, options, output, transcoder ? &*transcoder : nullptr);
        if (inputFd != platform::kStandardInput) platform::Close(inputFd);
        output.Flush();
        // Every line is written first, as basenc and xxd -r would fail.
        if (errorLines > 0)
            PrintError(std::to_string(errorLines) + (errorLines == 1 ? " line was" : " lines were") +
                       " not hex text (written as \"" + std::string(kErrorLinePrefix) + "\" lines)");
        return errorLines > 0 || (transcoder && transcoder->LostAny()) ? kConversionFailed : 0;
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
