/*
 * Turns the argument list into a CommandLine and builds the help text, both from one table of
 * options, so a new table entry is parsed, listed and shown in the synopsis alike. Parsing runs an
 * option's function as soon as it is met, but checks which command the option belongs to only
 * after the last argument, because options may stand before the command. Wrong input leaves as a
 * UsageError. The help takes its format examples from the converter itself and wraps them as
 * unbroken words.
 */
#include "cli/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "cli/output.h"
#include "encoding/code_page.h"

namespace hexlines {
namespace {

constexpr unsigned kMostThreads = 1024;
// A space the help's lines do not break at, as inside "(41 42 43)".
constexpr char kUnbrokenSpace = '\x1f';

// The options and what each does; a value comes as "--name VALUE" or
// "--name=VALUE".
struct Option {
    OptionDescription described;
    // A plain function pointer, so a lambda in the table can capture nothing. The value is empty
    // for an option that takes none.
    void (*apply)(CommandLine& line, std::string_view value);
};

// Reads the text as a number from its first to its last character, or gives nothing. from_chars
// skips no spaces, takes no plus sign and reports overflow; the check on where it stopped refuses
// "12x", which it would read as 12.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

void ApplyStart(CommandLine& line, std::string_view text) {
    const std::optional<std::int32_t> start = WholeNumber<std::int32_t>(text);
    if (!start)
        throw UsageError("--start needs a whole number from -2147483648 to 2147483647, not '" +
                         std::string(text) + "'");
    line.options.start = *start;
}

void ApplyFormat(CommandLine& line, std::string_view name) {
    if (const std::optional<HexFormat> format = FormatNamed(name)) {
        line.options.style.format = *format;
        return;
    }
    std::string message = "unknown format '" + std::string(name) + "'; known:";
    for (const HexFormat format : kHexFormats) message.append(" ").append(FormatName(format));
    throw UsageError(message);
}

// Keeps the name the look-up returns, not the text as it was typed.
void ApplyCodePage(CommandLine& line, std::string_view name) {
    if (const std::optional<CodePageChoice> choice = FindOfferedCodePage(name)) {
        line.options.codePage = choice->name;
        return;
    }
    std::string message = "unknown code page '" + std::string(name) + "'; known:";
    for (const CodePageChoice& offered : OfferedCodePages()) message += " " + offered.name;
    throw UsageError(message);
}

void ApplyThreads(CommandLine& line, std::string_view text) {
    const std::optional<unsigned> threads = WholeNumber<unsigned>(text);
    // "0" parses and falls to the lower bound; "-1" does not parse at all, as from_chars takes no
    // minus for an unsigned type.
    if (!threads || *threads < 1 || *threads > kMostThreads)
        throw UsageError("--threads needs a whole number from 1 to " + std::to_string(kMostThreads) +
                         ", not '" + std::string(text) + "'");
    line.options.threads = *threads;
}

// The order here is the order in the help. An empty second field marks an option without a value,
// "N" there makes the error for a missing value ask for a number instead of a name, and UsageText
// replaces {formats}.
constexpr std::array kOptions = {
    Option{{"--start", "N", OptionScope::kFromHex, "the start position for from-hex (default 1)"},
           ApplyStart},
    Option{{"--format", "NAME", OptionScope::kBothCommands,
            "how the hex is written: {formats}; from-hex under dump reads the bytes of dump lines "
            "(xxd, hexdump -C, od -A x -t x1z, Wireshark), under the others pairs of either case, each "
            "after an optional 0x, \\x or %, separated by any spaces, tabs, colons, dashes or commas, "
            "and C arrays ({0x41, 0x42}) and Python bytes (b'AB')"},
           ApplyFormat},
    Option{{"--lower", "", OptionScope::kToHex, "to-hex writes lower-case digits"},
           [](CommandLine& line, std::string_view) { line.options.style.lowerCase = true; }},
    Option{{"--code-page", "NAME", OptionScope::kBothCommands,
            "the text side is the locale's text: to-hex writes the digits of each line's bytes in "
            "code page NAME, from-hex reads the decoded bytes as NAME text (949, EUC-KR, 932, 1252, "
            "UTF-8 ...; an unknown NAME lists them); without it bytes are bytes"},
           ApplyCodePage},
    Option{{"--threads", "N", OptionScope::kBothCommands,
            "convert blocks of lines on N threads at once (default 1: as it reads); not with --code-page"},
           ApplyThreads},
    Option{{"--help", "", OptionScope::kNoCommand, "show this help"},
           [](CommandLine& line, std::string_view) { line.action = Action::kHelp; }},
    Option{{"--version", "", OptionScope::kNoCommand, "show the version"},
           [](CommandLine& line, std::string_view) { line.action = Action::kVersion; }},
};

constexpr std::array<std::string_view, 2> kCommands = {"to-hex", "from-hex"};

const Option* OptionNamed(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const Option& option : kOptions)
        if (option.described.name == name) return &option;
    return nullptr;
}

// An option of scope kNoCommand belongs to neither command, which keeps --help and --version out
// of the synopsis lines.
bool Belongs(OptionScope scope, bool toHex) {
    return scope == OptionScope::kBothCommands ||
           scope == (toHex ? OptionScope::kToHex : OptionScope::kFromHex);
}

// The option's name as the help writes it: "--start N".
std::string Synopsis(const OptionDescription& option) {
    std::string text(option.name);
    if (!option.value.empty()) text.append(" ").append(option.value);
    return text;
}

// The formats and how each writes "ABC".
std::string FormatList() {
    std::string list;
    for (std::size_t i = 0; i < kHexFormats.size(); ++i) {
        const HexFormat format = kHexFormats[i];
        if (i > 0) list += i + 1 == kHexFormats.size() ? " or " : ", ";
        std::string example = StringToHex("ABC", HexStyle{format});
        // Wrapped breaks at spaces only, so the example's own spaces are hidden from it here and
        // come back at its end.
        std::replace(example.begin(), example.end(), ' ', kUnbrokenSpace);
        list.append(FormatName(format)).append(" (").append(example);
        list += format == HexFormat{} ? ", the default)" : ")";
    }
    return list;
}

// `words` broken into lines of at most `width` columns, starting at
// `column`; every line after the first indented by `indent`.
std::string Wrapped(std::string_view words, std::size_t column, std::size_t indent, std::size_t width = 79) {
    std::string text;
    bool lineStarted = false;
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        // The 1 is the space before the word. At column 70 and width 79 a word of 8 still fits
        // (79) and one of 9 starts a new line. A word wider than the line is not split and runs
        // past the width.
        if (lineStarted && column + 1 + word.size() > width) {
            text.append("\n").append(indent, ' ');
            column = indent;
        } else if (lineStarted) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        lineStarted = true;
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    }
    // One character replaces one, after the breaks are set, so the columns counted above still
    // hold.
    std::replace(text.begin(), text.end(), kUnbrokenSpace, ' ');
    return text;
}

std::string CommandSynopsis(std::string_view prefix, std::string_view command) {
    std::string words(command);
    for (const Option& option : kOptions)
        if (Belongs(option.described.scope, command == "to-hex"))
            words += " [" + Synopsis(option.described) + "]";
    words += " [FILE]";
    // Puts continuation lines under the first option: past the prefix, the command and one space.
    const std::size_t indent = prefix.size() + command.size() + 1;
    return std::string(prefix) + Wrapped(words, prefix.size(), indent) + "\n";
}

// A line of the help's list: the name, then its text beside it or, when
// the name is too long for the column, under it.
std::string ListEntry(std::string_view name, std::string_view help) {
    constexpr std::size_t kTextColumn = 16;
    std::string entry = "  " + std::string(name);
    // At least one space must part the name from its text. With the indent of 2, "--format NAME"
    // (13) reaches 15 and fits; "--code-page NAME" (16) reaches 18, so its text goes below.
    if (entry.size() + 1 > kTextColumn) {
        entry.append("\n").append(kTextColumn, ' ');
    } else {
        entry.append(kTextColumn - entry.size(), ' ');
    }
    return entry + Wrapped(help, kTextColumn, kTextColumn) + "\n";
}

}  // namespace

// Reads the arguments in one pass: the first that is no option is the command, the second the
// file. An option given twice is applied twice, so the later value stays.
CommandLine ParseCommandLine(std::span<const std::string_view> args) {
    CommandLine line;
    std::optional<std::string_view> command, file;
    std::vector<const Option*> given;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" counts as a file name, not an option, and after "--" so does a name that
        // starts with a dash.
        if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
            if (!command) {
                if (arg != kCommands[0] && arg != kCommands[1])
                    throw UsageError("unknown command '" + std::string(arg) + "'");
                command = arg;
            } else if (!file) {
                file = arg;
            } else {
                throw UsageError("more than one FILE");
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const Option* option = OptionNamed(arg.substr(0, equals));
        // A value attached to an option that takes none, as in "--lower=x", is refused as an
        // unknown option. "--format=" passes here and hands on an empty value, which the option's
        // own function judges.
        if (option == nullptr || (equals != std::string_view::npos && option->described.value.empty()))
            throw UsageError("unknown option '" + std::string(arg) + "'");
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (!option->described.value.empty()) {
            if (i + 1 == args.size())
                throw UsageError(std::string(option->described.name) + " needs " +
                                 (option->described.value == "N" ? "a number" : "a name"));
            // The next argument is taken whatever it looks like, so "--start -3" sets -3.
            value = args[++i];
        }
        option->apply(line, value);
        // Help and version answer at once, whatever follows.
        if (line.action != Action::kRun) return line;
        given.push_back(option);
    }
    if (!command) throw UsageError("no command: to-hex or from-hex");
    line.options.toHex = *command == kCommands[0];
    // Only now is the command known, so "--lower to-hex" passes and "--lower from-hex" fails.
    // Options without a command returned earlier, so one that fails here belongs to the other
    // command, which the message names.
    for (const Option* option : given) {
        if (!Belongs(option->described.scope, line.options.toHex))
            throw UsageError(std::string(option->described.name) + " belongs to " +
                             std::string(line.options.toHex ? kCommands[1] : kCommands[0]));
    }
    if (file) line.options.file = *file;
    return line;
}

std::span<const OptionDescription> CommandLineOptions() {
    // Built once, on the first call, and kept until the program ends, so the returned span stays
    // valid. The copy is needed because the table's entries also hold the function pointers.
    static const std::vector<OptionDescription> descriptions = [] {
        std::vector<OptionDescription> list;
        for (const Option& option : kOptions) list.push_back(option.described);
        return list;
    }();
    return descriptions;
}

std::span<const std::string_view> CommandNames() {
    return kCommands;
}

std::string UsageText() {
    const std::string program(kProgram);
    // The second prefix begins with seven spaces, the width of "Usage: ", so the two commands line
    // up.
    std::string text = CommandSynopsis("Usage: " + program + " ", kCommands[0]) +
                       CommandSynopsis("       " + program + " ", kCommands[1]);
    text +=
        "\n"
        "Converts each line of FILE (or standard input, also for '-') and writes one\n"
        "line per input line to standard output.\n"
        "\n";
    text += ListEntry(kCommands[0], "each byte as two upper-case hex digits");
    text +=
        ListEntry(kCommands[1],
                  "trims bytes 0-32 from both ends, keeps the line from position N (1 < N < length), reads "
                  "pairs of hex digits after an optional 0x; a line that is not upper-case hex text gives "
                  "'-- Error --:' and the text");
    for (const Option& option : kOptions) {
        std::string help(option.described.help);
        if (const std::size_t marker = help.find("{formats}"); marker != std::string::npos)
            help.replace(marker, std::string_view("{formats}").size(), FormatList());
        text += ListEntry(Synopsis(option.described), help);
    }
    text +=
        "\n"
        "Lines end at LF; a CR before the LF is part of the line break. Each output\n"
        "line ends with its input line's break (LF, CR LF, or none after the last).\n"
        "Exit status: 0 done, 1 an '-- Error --:' line written (after every line),\n"
        "a pair that is no hex number (after the lines before it) or a character or\n"
        "bytes the code pages could not carry over (each is reported, the line is\n"
        "written with '?' or U+FFFD in its place), 2 usage or input/output error or\n"
        "not enough memory.\n";
    return text;
}

}  // namespace hexlines
