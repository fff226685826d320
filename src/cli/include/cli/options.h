#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "codec/hex_format.h"

namespace hexlines {

// A command line the program cannot run: said in one line on standard error.
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a run converts, and how.
struct Options {
    bool toHex = true;
    std::int32_t start = 1;
    std::string file = "-";
    std::optional<std::string> codePage;
    HexStyle style;
    // One by default: on the two processors measured, more threads were
    // slower than one converting as it reads (docs/performance.md).
    unsigned threads = 1;
};

enum class Action { kRun, kHelp, kVersion };

struct CommandLine {
    Action action = Action::kRun;
    Options options;
};

// Throws UsageError.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// Which command an option belongs to.
enum class OptionScope { kToHex, kFromHex, kBothCommands, kNoCommand };

// An option as the user types it; the help text is made from these.
struct OptionDescription {
    std::string_view name;   // "--start"
    std::string_view value;  // "N"; empty for a switch
    OptionScope scope;
    std::string_view help;
};

// Every option, in the order the help lists them.
std::span<const OptionDescription> CommandLineOptions();
// The two commands' names.
std::span<const std::string_view> CommandNames();

// The --help text.
std::string UsageText();

}  // namespace hexlines
