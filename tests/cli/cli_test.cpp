// Runs the built hexlines-cli as a user would: arguments, standard input,
// and what comes out on both streams with the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "encoding/code_page.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

using namespace std::string_literals;
using hexlines::CodePage;

// std::system's answer as an exit status; -1 for a program ended by a signal.
int ExitStatus(int raw) {
#ifdef _WIN32
    // On Windows std::system hands back the command's exit status itself, so nothing has to be
    // unpacked.
    return raw;
#else
    // POSIX packs the exit status and a signal number into one wait status; WEXITSTATUS means
    // something only once WIFEXITED holds. On Linux a program that exits with 1 gives a raw value
    // of 256, which becomes 1 here.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

// The program as the system's shell names it. Under wine the build's path is
// a POSIX one, which wine shows as drive Z:.
std::string CliProgram() {
#ifdef _WIN32
    // The shell takes a forward slash as the start of an option, so the path gets backslashes. A
    // path such as \build\x.exe, with no drive of its own, then becomes Z:\build\x.exe.
    std::string path = std::filesystem::path(HEXLINES_CLI).make_preferred().string();
    return path.starts_with('\\') ? "Z:" + path : path;
#else
    return HEXLINES_CLI;
#endif
}

// Standard error is text: on Windows its lines end in CR LF.
std::string WithLfBreaks(std::string text) {
    // CRs go wherever they stand, not only before an LF. Use this for standard error alone: on
    // standard output the CRs are part of what the tests compare.
    std::erase(text, '\r');
    return text;
}

// Text as the program reads and writes it: in the locale's code page.
std::string LocaleText(const std::string& utf8) {
    // Inputs and expected outputs outside ASCII are written as UTF-8 escapes and pass through
    // here, so that they follow the locale the tests run in.
    return CodePage::ForCurrentLocale().ToBytes(utf8);
}

// What one run left behind: standard output byte for byte, standard error without its CRs, and the
// status from ExitStatus, -1 if a signal ended the shell.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Binary mode keeps CR LF and other control bytes as they were written. A file that cannot be
// opened gives an empty string, the same as an empty file, so the status has to be checked beside
// the text.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test has a directory of its own, made before its body and removed with all its contents
// afterwards. RunCli keeps its files `in`, `out` and `err` there, so a test's own files need other
// names, unless it does not call RunCli.
class CliTest : public ::testing::Test {
protected:
    // The random number keeps apart tests that run at the same time in different processes.
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("hexlines-cli-test-" + std::to_string(std::random_device()()));
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the program through the system's shell with its three streams redirected to files.
    // `args` goes into the command unquoted: the shell splits it at blanks, so paths in it, and
    // the temporary directory's own, must hold no blanks or shell characters. A later run
    // overwrites the files, but their contents are already in the CliRun returned.
    CliRun RunCli(const std::string& args, const std::string& input) {
        // The unnamed stream is closed at the end of this statement, which puts the input on disk
        // before the program starts.
        std::ofstream(dir_ / "in", std::ios::binary) << input;
        const std::string command = CliProgram() + " " + args + " < " + (dir_ / "in").string() + " > " +
                                    (dir_ / "out").string() + " 2> " + (dir_ / "err").string();
        // The call returns only when the command has ended, so both output files are complete when
        // they are read below.
        const int raw = std::system(command.c_str());
        return {ExitStatus(raw), ReadFile(dir_ / "out"), WithLfBreaks(ReadFile(dir_ / "err"))};
    }
};

// `--start 3` counts characters from the first that is not blank: 41424344 gives BCD with or
// without two blanks before it, and ..41:42 begins at its 4. The two ends of the int range give
// the whole line. A lone digit gives an empty line and no error.
TEST_F(CliTest, ConvertsEachLineOfStandardInput) {
    struct Case {
        std::string args;
        std::string input;
        // A std::string and not a C string, since one expected output holds a NUL; its literal
        // needs the `s` suffix, without which it would end at that NUL.
        std::string out;
    };
    // Each result line ends as its input line did: LF, CR LF, or nothing
    // after a last line without one.
    const Case cases[] = {
        {"to-hex", "abc\r\nde\n\nx", "616263\r\n6465\n\n78"},
        {"to-hex", "f\nfo\nfoo\nfoob\nfooba\nfoobar\n",
         "66\n666F\n666F6F\n666F6F62\n666F6F6261\n666F6F626172\n"},
        {"to-hex", "GET / HTTP/1.1\r\n", "474554202F20485454502F312E31\r\n"},
        {"to-hex", "a\rb\r\r\n\r", "610D620D\r\n0D"},  // a lone CR is a byte of its line
        {"from-hex", "6\n 6 \n66\n", "\n\nf\n"},
        {"to-hex", "", ""},
        {"to-hex -", " a\n", "2061\n"},
        {"from-hex", "  616263  \r\n0x4142", "abc\r\nAB"},
        {"from-hex", "410042\n410D0A42\n", "A\0B\nA\r\nB\n"s},
        {"from-hex --start 3", "41424344\n  41424344\n", "BCD\nBCD\n"},
        {"from-hex --start=-2147483648", "41424344", "ABCD"},
        {"from-hex --start 2147483647", "41424344\n", "ABCD\n"},
        {"from-hex -- -", "41", "A"},
        {"to-hex --format spaced", "abc\r\n\nd", "61 62 63\r\n\n64"},
        {"to-hex --format=c-bytes --lower", "\xAB\x01\n", "0xab, 0x01\n"},
        {"to-hex --lower --format url", "a\xFF", "%61%ff"},
        {"from-hex --format escaped", "\\x41\\x42\n41:42\r\n 0x41, 0x62 \n4\n", "AB\nAB\r\nAb\n\n"},
        {"from-hex --format colons --start 3", "..41:42\n", "AB\n"},
        {"from-hex --format plain", "4142\n", "AB\n"},
    };
    // Standard error has to be empty as well: a run that ends with status 0 says nothing there.
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args, c.input);
        EXPECT_EQ(run.status, 0) << c.args << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args;
        EXPECT_EQ(run.err, "") << c.args;
    }
}

// An error line keeps its text and its own break behind the mark. What counts as one depends on
// the format: "41 42" is an error line in the plain format and reads as AB in the spaced one.
TEST_F(CliTest, ErrorLinesAreWrittenAndEndTheRunWithStatusOne) {
    // Every line is written, the error lines among them; then a count on
    // standard error and status 1, on one thread or several.
    struct Case {
        std::string args;
        std::string input;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"from-hex", "4142\nzz\n", "AB\n-- Error --:zz\n",
         "hexlines-cli: 1 line was not hex text (written as \"-- Error --:\" lines)\n"},
        {"from-hex --threads 3", "6a\n41\r\n41 42", "-- Error --:6a\nA\r\n-- Error --:41 42",
         "hexlines-cli: 2 lines were not hex text (written as \"-- Error --:\" lines)\n"},
        {"from-hex --format spaced", "41x2\n41 42\n", "-- Error --:41x2\nAB\n",
         "hexlines-cli: 1 line was not hex text (written as \"-- Error --:\" lines)\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args, c.input);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.out, c.out) << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
    }
}

TEST_F(CliTest, ConversionFailureWritesTheLinesBeforeItAndNamesTheLine) {
    const CliRun run = RunCli("from-hex", "41\n\n4x\n42\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "A\n\n");
    EXPECT_EQ(run.err, "hexlines-cli: line 3: '$4x' is not a valid integer value.\n");
}

TEST_F(CliTest, UsageErrorsGiveOneLineAndStatusTwo) {
    // Among these are options given to the wrong command (`--start` with to-hex, `--lower` with
    // from-hex), options without their value, and numbers out of range, such as 0 or 2000 threads.
    const char* const cases[] = {
        "",
        "bogus",
        "to-hex --bogus",
        "from-hex --start",
        "from-hex --start 1.5",
        "from-hex --start 99999999999",
        "to-hex --start 2",
        "to-hex a b",
        "to-hex /no/such/file",
        "to-hex /",
        "to-hex --code-page",
        "from-hex --code-page UTF-16",
        "to-hex --format",
        "to-hex --format hex",
        "from-hex --lower",
        "to-hex --threads",
        "to-hex --threads 0",
        "to-hex --threads=two",
        "from-hex --threads 2000",
    };
    for (const char* args : cases) {
        // The input is a line that could be converted, so empty output below shows that the run
        // ended before writing anything.
        const CliRun run = RunCli(args, "41\n");
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_TRUE(run.err.starts_with("hexlines-cli: ")) << args << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args;
    }
}

// The first run names its file by a full path, which begins with the directory. Only the second,
// started inside the directory, passes an argument that itself begins with a dash and looks like
// an option.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
    std::ofstream(dir_ / "--start", std::ios::binary) << "ab\n";
    const CliRun run = RunCli("to-hex -- " + (dir_ / "--start").string(), "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "6162\n");
    std::ofstream(dir_ / "-2", std::ios::binary) << "4142\n";
#ifdef _WIN32
    // `/d` lets cd change the drive too, which matters where the temporary directory is on another
    // drive than the tests.
    const std::string relative = "cd /d " + dir_.string() + " && ";
#else
    const std::string relative = "cd " + dir_.string() + " && ";
#endif
    // RunCli cannot change directory first, so the command is built here. `out` and `err` are
    // relative and land in the test's directory; the program's own path must not be relative,
    // since the directory has changed by then.
    const int raw = std::system((relative + CliProgram() + " from-hex -- -2 > out 2> err").c_str());
    EXPECT_EQ(ExitStatus(raw), 0) << ReadFile(dir_ / "err");
    EXPECT_EQ(ReadFile(dir_ / "out"), "AB\n");
}

// A directory can be opened for reading on POSIX and fails at the first read, while on Windows the
// opening itself fails; hence the two messages for `/`.
TEST_F(CliTest, InputThatCannotBeReadNamesTheFileAndTheReason) {
    struct Case {
        std::string args;
        std::string err;
    };
    const Case cases[] = {
        {"to-hex /no/such/file", "hexlines-cli: cannot open '/no/such/file': No such file or directory\n"},
#ifdef _WIN32
        {"from-hex /", "hexlines-cli: cannot open '/': Permission denied\n"},
#else
        {"from-hex /", "hexlines-cli: cannot read '/': Is a directory\n"},
#endif
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args, "");
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.err, c.err);
    }
}

// to-hex takes the locale's text and writes the chosen code page's bytes as digits; from-hex goes
// the other way. In the last case `--start 3` passes over the 0x, and the one byte C6 comes out as
// Æ in the locale's encoding.
TEST_F(CliTest, CodePageConvertsBetweenTheLocalesTextAndTheChosenOne) {
    struct Case {
        std::string args;
        std::string input;
        std::string out;
    };
    const Case cases[] = {
        {"to-hex --code-page 949", LocaleText("\xED\x95\x9C\xEA\xB8\x80\r\nabc\n"), "C7D1B1DB\r\n616263\n"},
        {"from-hex --code-page=cp949", "C7D1B1DB\n\n", LocaleText("\xED\x95\x9C\xEA\xB8\x80\n\n")},
        {"to-hex --code-page Shift_JIS", LocaleText("\xE6\x97\xA5\xE6\x9C\xAC"), "93FA967B"},
        {"from-hex --code-page big5", "A4A4A4E5", LocaleText("\xE4\xB8\xAD\xE6\x96\x87")},
        {"to-hex --code-page UTF-8", LocaleText("\xED\x95\x9C"), "ED959C"},
        {"from-hex --start 3 --code-page 1252", "  0xC6", LocaleText("\xC3\x86")},  // Æ
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args, c.input);
        EXPECT_EQ(run.status, 0) << c.args << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args;
        EXPECT_EQ(run.err, "") << c.args;
    }
}

TEST_F(CliTest, WhatACodePageCannotCarryIsReportedByLineAndEndsWithStatusOne) {
    const CliRun toHex =
        RunCli("to-hex --code-page 1252", LocaleText("a\n\xED\x95\x9C\xC3\x86\nb\n"));  // 한Æ
    // The run goes on past the loss: 한 becomes '?' (3F), Æ is C6 in code page 1252, and the lines
    // around them are unharmed. Only the status and the message tell of it.
    EXPECT_EQ(toHex.status, 1);
    EXPECT_EQ(toHex.out, "61\n3FC6\n62\n");
    EXPECT_EQ(toHex.err, "hexlines-cli: line 2: 1 character that code page 1252 cannot hold became '?'\n");

    // The unmapped pair and a lone lead byte: each byte marked, nothing after them lost.
    const CliRun fromHex = RunCli("from-hex --code-page 949", "41\nA2E841C7\n42\n");
    EXPECT_EQ(fromHex.status, 1);
    // The literal is split before the A because a hex escape takes in all hex digits that follow
    // it: "\xBDA" would be read as one escape.
    EXPECT_EQ(fromHex.out, "A\n" +
                               LocaleText("\xEF\xBF\xBD\xEF\xBF\xBD"
                                          "A\xEF\xBF\xBD") +
                               "\nB\n");
    // The three bytes are A2, E8 and C7; the 41 between them is a plain A and is not counted.
    EXPECT_TRUE(fromHex.err.starts_with(
        "hexlines-cli: line 2: 3 bytes that are no character of code page 949 became "))
        << fromHex.err;

    const CliRun unknown = RunCli("to-hex --code-page nope", "");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.starts_with("hexlines-cli: unknown code page 'nope'; known: ")) << unknown.err;
    // The blanks on both sides keep a longer number that contains 949 from matching.
    EXPECT_NE(unknown.err.find(" 949 "), std::string::npos) << unknown.err;
}

TEST_F(CliTest, HelpAndVersion) {
    const CliRun version = RunCli("--version", "");
    EXPECT_EQ(version.status, 0);
    // Compared whole, so a change of the program's version has to be made here too.
    EXPECT_EQ(version.out, "hexlines-cli 1.0.0.0\n");
    const CliRun help = RunCli("--help", "");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("from-hex [--start N] [--format NAME] [--code-page NAME]"), std::string::npos);
    EXPECT_NE(help.out.find("--format NAME"), std::string::npos);
}

TEST_F(CliTest, ReadsANamedFileAndLinesLongerThanItsBuffer) {
    // 3 MiB of '~' in one line, whose hex is the two digits 7E.
    const std::string line(3 << 20, '\x7E');
    std::ofstream(dir_ / "long", std::ios::binary) << line << "\n" << line;
    const CliRun run = RunCli("to-hex " + (dir_ / "long").string(), "");
    EXPECT_EQ(run.status, 0);
    // Two lines with two digits per byte and the one LF between them: 4 * 3145728 + 1 = 12582913
    // characters.
    ASSERT_EQ(run.out.size(), 2 * 2 * line.size() + 1);  // no break after the last line, as it came
    EXPECT_EQ(run.out.find_first_not_of("7E\n"), std::string::npos);
}

TEST_F(CliTest, ManyThreadsGiveWhatOneGives) {
    // Several 1 MiB blocks of hex lines with a line that stops the run in
    // the fourth, and the bytes they stand for.
    std::mt19937 random(2);
    std::string hex, bytes;
    while (hex.size() < (5 << 20)) {
        // 0 to 39 pairs, so empty lines occur too.
        const std::size_t pairs = random() % 40;
        for (std::size_t i = 0; i < pairs; ++i) {
            const auto byte = static_cast<unsigned char>(random());
            hex += "0123456789ABCDEF"[byte >> 4];
            hex += "0123456789ABCDEF"[byte & 15];
            // An LF byte would split the line in this file, so a blank takes its place; the hex
            // file keeps its 0A. The two files are separate inputs and their results are not
            // compared with each other.
            bytes += static_cast<char>(byte == '\n' ? ' ' : byte);
        }
        hex += '\n';
        bytes += '\n';
        // 7 << 19 is 3.5 MiB, inside the fourth block. A round adds 1 to 79 characters, so whether
        // a line ends within this window of 50 depends on the seed; the last check of the test
        // shows that the stopping line got in.
        if (hex.size() > (7 << 19) && hex.size() < (7 << 19) + 50) hex += "41x2\n";
    }
    std::ofstream(dir_ / "hex", std::ios::binary) << hex;
    std::ofstream(dir_ / "bytes", std::ios::binary) << bytes;
    for (const char* command : {"from-hex", "to-hex --format spaced", "to-hex"}) {
        const std::string file = (dir_ / (command[0] == 'f' ? "hex" : "bytes")).string();
        const CliRun one = RunCli(std::string(command) + " --threads 1 " + file, "");
        const CliRun three = RunCli(std::string(command) + " --threads=3 " + file, "");
        // 3 << 19 is 1.5 MiB. from-hex stops near 3.5 MiB of its input and so writes only about
        // 1.8 MiB, which still passes.
        EXPECT_GT(one.out.size(), std::size_t{3} << 19) << command;  // blocks went to several threads
        EXPECT_EQ(three.out, one.out) << command;
        EXPECT_EQ(three.err, one.err) << command;
        EXPECT_EQ(three.status, one.status) << command;
    }
    EXPECT_TRUE(
        RunCli("from-hex --threads 1 " + (dir_ / "hex").string(), "").err.starts_with("hexlines-cli: line "));
}

TEST_F(CliTest, AClosedPipeEndsQuietly) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a POSIX shell with head";
#endif
    // One line of 20 MiB gives 40 MiB of hex, far more than a pipe holds, so the program is still
    // writing when head leaves after 10 bytes.
    std::ofstream(dir_ / "many", std::ios::binary) << std::string(20 << 20, 'a');
    // Without pipefail the pipeline's status would be head's, which is 0. The option is bash's, so
    // the command is run by bash and not by the system's shell directly; it is put in single
    // quotes and must contain none.
    const std::string command = "set -o pipefail; " + CliProgram() + " to-hex " + (dir_ / "many").string() +
                                " 2> " + (dir_ / "err").string() + " | head -c 10 > /dev/null";
    const int raw = std::system(("bash -c '" + command + "'").c_str());
    // The writer ends by SIGPIPE, which the shell reports as 128 + 13.
    EXPECT_EQ(ExitStatus(raw), 141);
    EXPECT_EQ(ReadFile(dir_ / "err"), "");
}

}  // namespace
