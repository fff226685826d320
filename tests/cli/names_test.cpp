// The names a user types are defined once, in the program's tables; the
// bash completion and the man page, written by hand, must list the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "codec/hex_format.h"
#include "encoding/code_page.h"

namespace {

using namespace hexlines;
using Names = std::set<std::string>;

// Inserting rdbuf() reads past the stream object and leaves its state alone, so good() is still
// true after a full read and false if the file did not open. The check does not stop the test: the
// caller then gets an empty text.
std::string FileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_TRUE(file.good()) << path;
    return text.str();
}

// As a set, the words compare without regard to order or repetition.
Names Words(const std::string& text) {
    std::istringstream words(text);
    return Names(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
}

// The words the completion offers in the branch that starts with `label`.
Names CompletionWords(const std::string& script, const std::string& label) {
    const std::size_t at = script.find(label);
    EXPECT_NE(at, std::string::npos) << label;
    std::smatch match;
    // substr would throw on npos, so a missing label, already reported above, searches the whole
    // script instead. `rest` is a named string because `match` points into it.
    const std::string rest = script.substr(at == std::string::npos ? 0 : at);
    // The first compgen list after the label is taken, so the label must stand before its own
    // branch's list and not occur earlier in the script.
    EXPECT_TRUE(std::regex_search(rest, match, std::regex("compgen -W '([^']*)'"))) << label;
    return Words(match[1]);
}

Names FormatNames() {
    Names names;
    for (const HexFormat format : kHexFormats) names.emplace(FormatName(format));
    return names;
}

Names CodePageNames() {
    Names names;
    for (const std::string_view name : KnownCodePageNames()) names.emplace(name);
    return names;
}

// An option of both commands counts for either one, but not for the scope without a command.
Names OptionsOf(OptionScope scope) {
    Names names;
    for (const OptionDescription& option : CommandLineOptions())
        if (option.scope == scope ||
            (option.scope == OptionScope::kBothCommands && scope != OptionScope::kNoCommand))
            names.emplace(option.name);
    return names;
}

// The man page's spelling: every hyphen escaped.
std::string Roff(std::string_view name) {
    // For example, --code-page becomes \-\-code\-page.
    std::string text;
    for (const char c : name) text += c == '-' ? "\\-" : std::string(1, c);
    return text;
}

TEST(NamesTest, CompletionOffersWhatTheProgramKnows) {
    const std::string script = FileText(HEXLINES_COMPLETION);
    EXPECT_EQ(CompletionWords(script, "--format)"), FormatNames());
    EXPECT_EQ(CompletionWords(script, "--code-page)"), CodePageNames());
    EXPECT_EQ(CompletionWords(script, "\"\")"), OptionsOf(OptionScope::kNoCommand));
    Names fromHex = OptionsOf(OptionScope::kFromHex), toHex = OptionsOf(OptionScope::kToHex);
    // These two are arguments the completion offers but are added by hand, since the expected sets
    // are built from the option table.
    for (Names* names : {&fromHex, &toHex}) names->insert({"--", "-"});
    EXPECT_EQ(CompletionWords(script, "from-hex) COMPREPLY"), fromHex);
    EXPECT_EQ(CompletionWords(script, "to-hex) COMPREPLY"), toHex);
    Names commands(CommandNames().begin(), CommandNames().end());
    EXPECT_EQ(CompletionWords(script, "if [[ -z $command ]]"), commands);
}

// The lines that name the entries of the man page's lists (after ".TP").
std::vector<std::string> EntryLines(const std::string& page) {
    // `entry` is updated after it is tested, so what gets collected is the line following each
    // ".TP", not the ".TP" itself.
    std::vector<std::string> lines;
    std::istringstream text(page);
    std::string line;
    bool entry = false;
    while (std::getline(text, line)) {
        if (entry) lines.push_back(line);
        entry = line == ".TP";
    }
    return lines;
}

// The sentence of a manual page that lists the code pages names each.
void ExpectCodePagesBetween(const std::string& page, const std::string& start, const std::string& end) {
    const std::size_t list = page.find(start);
    ASSERT_NE(list, std::string::npos) << start;
    // The + 1 keeps the first character of `end`, a space in both callers, so that the last name
    // also has a separator after it for the pattern below.
    const std::string sentence = page.substr(list, page.find(end, list) - list + 1);
    for (const std::string& name : CodePageNames())
        EXPECT_TRUE(std::regex_search(sentence, std::regex("[ ,\n]" + name + "[ ,(\n]"))) << name;
}

TEST(NamesTest, ManPageDescribesEveryName) {
    const std::string page = FileText(HEXLINES_MAN_PAGE);
    const std::vector<std::string> entries = EntryLines(page);
    for (const OptionDescription& option : CommandLineOptions()) {
        // ".B \-\-lower", ".BI \-\-start " N\fR, " \-\-start= N"
        const std::string named =
            option.value.empty() ? Roff(option.name) : Roff(option.name) + "= " + std::string(option.value);
        // A space is required before the name, and a space or the line's end after it, so that a
        // longer option starting the same way does not count.
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const std::string& line) {
            return line.starts_with(".B") &&
                   (line.ends_with(" " + named) || line.find(" " + named + " ") != std::string::npos);
        })) << option.name;
    }
    // A format has to stand alone on its .B line.
    for (const std::string& format : FormatNames())
        EXPECT_NE(page.find("\n.B " + format + "\n"), std::string::npos);
    ExpectCodePagesBetween(page, "is one of ", " in any case");
}

TEST(NamesTest, WindowManPageListsEveryCodePage) {
    // Both phrases contain the page's own line breaks, so wrapping that paragraph differently
    // means changing them here.
    ExpectCodePagesBetween(FileText(HEXLINES_WINDOW_MAN_PAGE), "then those\nof ", " that\nthe system has");
}

}  // namespace
