// Drives the real window offscreen on 10^4..10^6 input lines and prints the
// time of each step of a conversion (median of several runs) and peak memory.
#include <sys/resource.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands/area_conversion.h"
#include "commands/line_commands.h"
#include "commands/text_area.h"
#include "ui/byte_text_edit.h"
#include "ui/main_window.h"

using namespace hexlines;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLineBytes = 64;
constexpr int kKeyRuns = 101;

double MedianMs(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Hex in lower case (xxd -p's) when asked: every line an error line under
// Plain.
bool lowerCaseHex = false;

std::string Lines(std::size_t count, bool hex) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> printable(0x20, 0x7E);
    std::uniform_int_distribution<int> digit(0, 15);
    std::string text;
    text.reserve(count * (2 * kLineBytes + 2));
    for (std::size_t i = 0; i < count; ++i) {
        for (int j = 0; j < kLineBytes; ++j) {
            if (hex) {
                const char* digits = lowerCaseHex ? "0123456789abcdef" : "0123456789ABCDEF";
                text += digits[digit(random)];
                text += digits[digit(random)];
            } else {
                text += static_cast<char>(printable(random));
            }
        }
        text += "\r\n";
    }
    return text;
}

// A line of /proc/self/status in MB ("VmHWM: %ld kB").
long StatusMb(const char* format) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, format, &kb) == 1) break;
    }
    std::fclose(status);
    return kb / 1024;
}

// The process's peak resident memory since the last ResetPeakRss (Linux:
// VmHWM, which writing 5 to clear_refs resets).
long PeakRssMb() {
    return StatusMb("VmHWM: %ld kB");
}

void ResetPeakRss() {
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
}

// The longest the window's event loop waits to turn while something runs:
// a timer that should fire every millisecond notes its largest gap, the
// time from its last tick to the end included.
class LoopWatch {
public:
    LoopWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        since_.start();
        timer_.start();
    }
    double LongestMs() {
        Tick();
        return longestMs_;
    }

private:
    void Tick() {
        longestMs_ = std::max(longestMs_, static_cast<double>(since_.nsecsElapsed()) / 1e6);
        since_.restart();
    }
    QTimer timer_;
    QElapsedTimer since_;
    double longestMs_ = 0;
};

struct Window {
    MainWindow window;
    ByteTextEdit* input = window.findChild<ByteTextEdit*>("Memo1");
    ByteTextEdit* output = window.findChild<ByteTextEdit*>("Memo2");
    QPushButton* toHex = window.findChild<QPushButton*>("Button1");
    QPushButton* toText = window.findChild<QPushButton*>("Button2");
    Window() { window.show(); }
};

// Handles pending events and paints the area's view now.
void Show(ByteTextEdit* area) {
    QCoreApplication::processEvents();
    area->viewport()->repaint();
}

// How long `step` took until `area` was shown, and the longest the event
// loop waited meanwhile.
struct Timed {
    double ms;
    double loopWaitMs;
};
Timed TimeUntilShown(ByteTextEdit* area, const std::function<void()>& step) {
    LoopWatch watch;
    const auto start = Clock::now();
    step();
    Show(area);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return {ms, watch.LongestMs()};
}

// The steps of one click, timed one by one with the functions the window
// calls: convert the input area's rows into an indexed result (on every
// core, as the window does), and show the result
// (the area takes it over and paints the view).
void PrintStepBreakdown(Window& w, bool toHex) {
    const BufferLines lines(w.input->textBuffer());
    const LineCommand command = [toHex](const InputLineList& input, OutputLineList& output) {
        if (toHex) {
            StringLinesToHex(input, output);
        } else {
            HexLinesToString(input, 1, output);
        }
    };
    const MostResult most = [toHex](std::size_t count, std::size_t bytes) {
        return toHex ? 2 * bytes : bytes + count * kErrorLinePrefix.size();
    };
    std::vector<IndexedBytes> outputs;  // the window hands its output over without a copy
    const double convertMs = MedianMs(3, [&] {
        JobControl control;
        const MostResult likely = [toHex](std::size_t count, std::size_t bytes) {
            return toHex ? 2 * bytes : LikelyHexLinesResult(HexFormat::kPlain, count, bytes);
        };
        outputs.push_back(
            ConvertAreaLines(lines, command, most, w.input->byteCount(), ConversionThreads(), control, likely)
                .text);
    });
    const double showMs = MedianMs(3, [&] {
        w.output->setBytes(std::move(outputs.back()));
        outputs.pop_back();
        Show(w.output);
    });
    std::printf("  steps: convert %.1f ms, show %.1f ms\n", convertMs, showMs);
}

// One long line: pasted into the input and shown, converted and shown,
// scrolled to its end and back.
void PrintLongLine(std::size_t bytes, int runs) {
    Window w;
    const std::string line(bytes, 'z');
    const std::string hex(2 * bytes, '7');
    QApplication::clipboard()->setText(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
    const double pasteMs = MedianMs(runs, [&] {
        w.input->clear();
        w.input->paste();
        Show(w.input);
    });
    QApplication::clipboard()->clear();
    w.input->setBytes(line);
    Show(w.input);
    const double clickMs = MedianMs(runs, [&] {
        QTest::mouseClick(w.toHex, Qt::LeftButton);
        Show(w.output);
    });
    w.output->setFocus();
    const double scrollMs = MedianMs(runs, [&] {
        w.output->moveCursorToEnd();
        Show(w.output);
        w.output->goToLine(0);
        Show(w.output);
    });
    std::printf("%8zu MB %14.1f %22.1f %22.1f\n", bytes >> 20, pasteMs, clickMs, scrollMs);
}

// One row of random bytes: its hex pasted as one line, decoded by "Hex ->
// String" and shown. Most of its characters are marks and characters the
// font has to measure, unlike a row of ASCII.
void PrintRandomBytesRow(std::size_t bytes, int runs) {
    Window w;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digit(0, 15);
    std::string hex(2 * bytes, '0');
    for (char& c : hex) c = "0123456789ABCDEF"[digit(random)];
    w.input->setBytes(std::move(hex));
    Show(w.input);
    const double clickMs = MedianMs(runs, [&] {
        QTest::mouseClick(w.toText, Qt::LeftButton);
        Show(w.output);
    });
    std::printf("%8zu MB of random bytes on one row, Hex -> String: click to shown %.1f ms\n", bytes >> 20,
                clickMs);
}

// Click to shown for 10^6 lines each way on the platform the environment
// names, where a screen reader may be listening: run once with a listener
// and once without, on the same display.
int RunScreenReaderComparison(std::size_t lines, int runs) {
    std::printf("screen reader listening: %s\n", QAccessible::isActive() ? "yes" : "no");
    for (const bool toHex : {true, false}) {
        Window w;
        w.input->setBytes(Lines(lines, !toHex));
        QPushButton* button = toHex ? w.toHex : w.toText;
        const double clickMs = MedianMs(runs, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            Show(w.output);
        });
        std::printf("%zu lines, %s: click to shown %.1f ms\n", lines,
                    toHex ? "String -> Hex" : "Hex -> String", clickMs);
    }
    return 0;
}

// A paste of LINES lines of 64 bytes with LF breaks (as copied on Linux)
// into the empty input: its time and what it adds to the process's peak,
// over the pasted text's size. The clipboard holds its text before and after.
int RunPaste(std::size_t lines) {
    Window w;
    std::string text = Lines(lines, false);
    std::erase(text, '\r');  // the lines are printable: every CR is a break's
    QApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    const double textMb = static_cast<double>(text.size()) / (1 << 20);
    text = std::string();
    const long before = StatusMb("VmRSS: %ld kB");
    ResetPeakRss();
    const auto [ms, waitMs] = TimeUntilShown(w.input, [&] { w.input->paste(); });
    const long added = PeakRssMb() - before;
    std::printf("paste of %zu lines (%.0f MB): %.1f ms, loop wait %.1f ms, peak +%ld MB, %.2fx the text\n",
                lines, textMb, ms, waitMs, added, static_cast<double>(added) / textMb);
    return 0;
}

// A file opened into the input as a drop opens it: the time until it is
// shown and the longest the event loop waited meanwhile.
int RunOpen(const char* path) {
    Window w;
    const auto [ms, waitMs] = TimeUntilShown(
        w.input, [&] { emit w.input->filesDropped({QUrl::fromLocalFile(QString::fromLocal8Bit(path))}); });
    std::printf("open %s (%zu bytes, %ld lines): %.1f ms, loop wait %.1f ms\n", path, w.input->bytes().size(),
                w.input->lineCount(), ms, waitMs);
    return 0;
}

// The code page switched right after a key typed at the text's start (the
// text's gap is there), then back right after a key typed at its end: until
// both areas show the text in it, and the longest the event loop waited
// meanwhile.
int RunCodePage(std::size_t lines) {
    Window w;
    w.input->setBytes(Lines(lines, false));
    Show(w.input);
    w.input->setFocus();
    auto* box = w.window.findChild<QComboBox*>("codePageBox");
    const QString first = box->currentData().toString();
    for (const auto& [where, key, codePage] :
         {std::tuple("start", Qt::Key_Home, QStringLiteral("1252")), std::tuple("end", Qt::Key_End, first)}) {
        QTest::keyClick(w.input, key, Qt::ControlModifier);
        QTest::keyClicks(w.input, "x");
        const auto [ms, waitMs] =
            TimeUntilShown(w.input, [&] { box->setCurrentIndex(box->findData(codePage)); });
        std::printf("code page %s for %zu lines (%zu MB) typed into at the %s: %.1f ms, loop wait %.1f ms\n",
                    qPrintable(codePage), lines, w.input->byteCount() >> 20, where, ms, waitMs);
    }
    return 0;
}

// Answers the code-page switch's questions as they show: whether to read
// the bytes anew (with the button named `reading`), and whether characters
// may become '?' (yes).
class CodePageAnswers : public QObject {
public:
    explicit CodePageAnswers(const char* reading) : reading_(reading) { qApp->installEventFilter(this); }
    ~CodePageAnswers() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box == nullptr) return false;
        QMetaObject::invokeMethod(
            box,
            [this, box] {
                if (box->objectName() == "codePageReadingBox") {
                    box->findChild<QAbstractButton*>(reading_)->click();
                    return;
                }
                for (QAbstractButton* button : box->buttons()) {
                    if (box->buttonRole(button) == QMessageBox::AcceptRole) return button->click();
                }
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    const char* reading_;
};

// LINES lines of Hangul in CP949 bytes, taken in as a file's or a paste's
// are, switched to 949 and back with the bytes read anew, then to 949 with
// the characters kept: until both areas show the text, and the longest the
// event loop waited meanwhile. Then the same for lines of ASCII with one
// Hangul syllable at the end, which the switch reads through to tell that
// they read otherwise.
int RunReadAnew(std::size_t lines) {
    for (const bool hangul : {true, false}) {
        Window w;
        std::string text;
        text.reserve(lines * (kLineBytes + 2));
        for (std::size_t i = 0; i < lines; ++i) {
            for (int j = 0; j < kLineBytes / 4; ++j) text += hangul ? "\xC7\xD1\xB1\xDB" : "abcd";  // 한글
            text += "\r\n";
        }
        text += "\xC7\xD1";
        w.input->setBytes(std::move(text));
        Show(w.input);
        auto* box = w.window.findChild<QComboBox*>("codePageBox");
        const QString first = box->currentData().toString();
        std::printf("%s:\n", hangul ? "Hangul" : "ASCII, one syllable at the end");
        for (const auto& [reading, codePage] :
             {std::pair("readBytesButton", QStringLiteral("949")), std::pair("readBytesButton", first),
              std::pair("keepCharactersButton", QStringLiteral("949"))}) {
            const CodePageAnswers answers(reading);
            const auto [ms, waitMs] =
                TimeUntilShown(w.input, [&] { box->setCurrentIndex(box->findData(codePage)); });
            std::printf("  %s %s for %zu lines (%zu MB): %.1f ms, loop wait %.1f ms\n", reading,
                        qPrintable(codePage), lines, w.input->byteCount() >> 20, ms, waitMs);
        }
    }
    return 0;
}

// Edits where the caret has just jumped to: the first key typed at the
// start, in the middle and at the end of LINES lines (each right after the
// caret moved there, the key before it elsewhere), then a paste of
// PASTED lines (a tenth of the text unless said) into its middle, its undo
// and redo, each with the event loop's longest wait.
int RunEdits(std::size_t lines, std::size_t pastedLines) {
    Window w;
    w.input->setBytes(Lines(lines, false));
    Show(w.input);
    w.input->setFocus();
    const auto timed = [&](const char* what, const std::function<void()>& edit) {
        const auto [ms, waitMs] = TimeUntilShown(w.input, edit);
        std::printf("%-28s %10.2f ms, loop wait %.2f ms\n", what, ms, waitMs);
    };
    const auto key = [&] { QTest::keyClick(w.input, Qt::Key_A); };
    std::printf("%zu lines (%zu MB):\n", lines, w.input->byteCount() >> 20);
    w.input->goToLine(0);
    timed("first key at the start", key);
    timed("second key at the start", key);
    w.input->goToLine(static_cast<long>(lines / 2));
    timed("first key in the middle", key);
    w.input->moveCursorToEnd();
    timed("first key at the end", key);
    w.input->goToLine(1);
    timed("first key on the second line", key);
    std::string pasted = Lines(pastedLines, false);
    std::erase(pasted, '\r');
    QApplication::clipboard()->setText(
        QString::fromLatin1(pasted.data(), static_cast<qsizetype>(pasted.size())));
    pasted = std::string();
    w.input->goToLine(static_cast<long>(lines / 2));
    timed("paste into the middle", [&] { w.input->paste(); });
    QApplication::clipboard()->clear();
    timed("its undo", [&] { w.input->undo(); });
    timed("its redo", [&] { w.input->redo(); });
    timed("undone again", [&] { w.input->undo(); });
    w.input->goToLine(0);
    timed("a key at the start after", key);
    return 0;
}

// Convert as You Type at LINES lines of hex: after Hex -> String, the median
// of 11 keys typed at the start, the middle and the end, each until both
// areas are shown, and a paste of PASTED lines into the middle until its
// results are shown (a job). Where the window has no such check (an
// earlier build), the same keys and paste cost the input alone.
int RunLive(std::size_t lines, std::size_t pastedLines) {
    Window w;
    w.input->setBytes(Lines(lines, true));
    Show(w.input);
    QTest::mouseClick(w.toText, Qt::LeftButton);
    auto* live = w.window.findChild<QCheckBox*>("liveBox");
    if (live != nullptr) live->setChecked(true);
    std::printf("%zu lines (%zu MB), %s:\n", lines, w.input->byteCount() >> 20,
                live != nullptr ? "converted as typed" : "no conversion as typed");
    w.input->setFocus();
    const auto keys = [&](const char* where, long line) {
        w.input->goToLine(line);
        QTest::keyClick(w.input, Qt::Key_End);
        const double ms = MedianMs(11, [&] {
            QTest::keyClick(w.input, Qt::Key_4);
            Show(w.input);
            Show(w.output);
        });
        std::printf("a key at the %-8s %8.2f ms (median of 11)\n", where, ms);
    };
    keys("start", 0);
    keys("middle", static_cast<long>(lines / 2));
    keys("end", static_cast<long>(lines - 1));
    std::string pasted = Lines(pastedLines, true);
    std::erase(pasted, '\r');
    QApplication::clipboard()->setText(
        QString::fromLatin1(pasted.data(), static_cast<qsizetype>(pasted.size())));
    pasted = std::string();
    w.input->goToLine(static_cast<long>(lines / 2));
    LoopWatch watch;
    const auto start = Clock::now();
    w.input->paste();
    Show(w.input);
    Show(w.output);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    QApplication::clipboard()->clear();
    std::printf("paste of %zu lines into the middle: %.1f ms, loop wait %.1f ms; output %zu rows\n",
                pastedLines, ms, watch.LongestMs(), w.output->textBuffer().RowCount());
    return 0;
}

// The caret sent to the end of one long row (Ctrl+End) in a fresh window,
// for a row of zero bytes, one of random bytes (nearly all of their cells
// marks, and a character of every kind the font has to be asked about
// once), and one of bytes of every kind but few characters: ASCII, control
// bytes, invalid bytes and a few characters of two and three bytes.
int RunRowEnd(std::size_t bytes) {
    std::mt19937 random(7);
    std::string randomRow(bytes, '\0');
    for (char& byte : randomRow) {
        byte = static_cast<char>(random());
        if (byte == '\r') byte = 0;  // one row: no CR LF in it
    }
    std::string mixedRow;
    mixedRow.reserve(bytes + 8);
    constexpr std::string_view kPieces[] = {
        "a",           "Z",    " ",    "~",        "\x01",         "\x1B",
        "\x7F",        "\xFF", "\x80", "\xC3\xA9", "\xED\x95\x9C", "\xEA\xB8\x80",
        "\xE2\x82\xAC"};
    while (mixedRow.size() < bytes) mixedRow += kPieces[random() % std::size(kPieces)];
    mixedRow.resize(bytes);
    const std::pair<const char*, std::string> rows[] = {{"zero bytes", std::string(bytes, '\0')},
                                                        {"random bytes", std::move(randomRow)},
                                                        {"mixed bytes", std::move(mixedRow)}};
    for (const auto& [name, row] : rows) {
        Window w;
        w.input->setBytes(row);
        Show(w.input);
        w.input->setFocus();
        const auto start = Clock::now();
        QTest::keyClick(w.input, Qt::Key_End, Qt::ControlModifier);
        Show(w.input);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("one row of %zu MB of %s: Ctrl+End to shown %.1f ms\n", bytes >> 20, name, ms);
    }
    return 0;
}

// A row of MARKS-long clusters: 100 times an e and MARKS combining acute
// accents (U+0301). The median of 5 repaints of the view, of a key that
// moves the caret within the row and of a click in it.
int RunCombiningMarks(std::size_t marks) {
    std::string row;
    for (int i = 0; i < 100; ++i) {
        row += 'e';
        for (std::size_t j = 0; j < marks; ++j) row += "\xCC\x81";
    }
    Window w;
    w.input->setBytes(row);
    Show(w.input);
    w.input->setFocus();
    const double paintMs = MedianMs(5, [&] { w.input->viewport()->repaint(); });
    const double keyMs = MedianMs(5, [&] {
        QTest::keyClick(w.input, Qt::Key_Right);
        Show(w.input);
    });
    const double clickMs = MedianMs(5, [&] {
        QTest::mouseClick(w.input->viewport(), Qt::LeftButton, {}, w.input->pointAt(0, 40));
        Show(w.input);
    });
    std::printf("100 clusters of %zu marks: repaint %.1f ms, key %.1f ms, click %.1f ms\n", marks, paintMs,
                keyMs, clickMs);
    return 0;
}

// What a screen reader asks about the caret's place as it steps through
// the text: the character, word and line there and the run of attributes,
// each the median of 21 questions, with the caret at the end of LINES
// lines and at the end of one row of ROW_BYTES bytes.
int RunTextQuestions(std::size_t lines, std::size_t rowBytes) {
    std::string row(rowBytes, 'a');
    for (std::size_t i = 7; i < row.size(); i += 8) row[i] = ' ';
    const std::pair<std::string, std::string> texts[] = {
        {std::to_string(lines) + " lines", Lines(lines, false)},
        {"one row of " + std::to_string(rowBytes >> 20) + " MB", std::move(row)}};
    for (const auto& [name, text] : texts) {
        Window w;
        w.input->setBytes(text);
        Show(w.input);
        w.input->moveCursorToEnd();
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(w.input)->textInterface();
        const int offset = reader->cursorPosition() - 3;
        int start = 0, end = 0;
        reader->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);  // the rows counted once
        const auto asked = [&](const char* what, const std::function<void()>& question) {
            std::printf("%-22s %-10s %8.3f ms\n", name.c_str(), what, MedianMs(21, question));
        };
        asked("character", [&] { reader->textAtOffset(offset, QAccessible::CharBoundary, &start, &end); });
        asked("word", [&] { reader->textAtOffset(offset, QAccessible::WordBoundary, &start, &end); });
        asked("line", [&] { reader->textAtOffset(offset, QAccessible::LineBoundary, &start, &end); });
        asked("run", [&] { reader->attributes(offset, &start, &end); });
    }
    return 0;
}

}  // namespace

// Answers every file dialog that shows with `path`, overwriting it.
class FileDialogAnswer : public QObject {
public:
    explicit FileDialogAnswer(QString path) : path_(std::move(path)) { qApp->installEventFilter(this); }
    ~FileDialogAnswer() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<QFileDialog*>(watched) : nullptr;
        if (dialog == nullptr) return false;
        QMetaObject::invokeMethod(
            dialog,
            [this, dialog] {
                dialog->setOption(QFileDialog::DontConfirmOverwrite);
                dialog->selectFile(path_);
                static_cast<QDialog*>(dialog)->accept();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QString path_;
};

// LINES lines of 8 printable bytes after String -> Hex (18 bytes a line in
// the output), saved with Save Output As into a new folder in FOLDER: the
// median of five saves from the action to the file in place, in each
// line-break style the window offers (one, as the command made it, in a
// window that offers none), and of a one-line output, which is the dialog's
// own time.
int RunSave(std::size_t lines, const char* folder) {
    Window w;
    std::string text;
    text.reserve(lines * 10);
    std::mt19937 random(42);
    std::uniform_int_distribution<int> printable(0x20, 0x7E);
    for (std::size_t i = 0; i < lines; ++i) {
        for (int j = 0; j < 8; ++j) text += static_cast<char>(printable(random));
        text += "\r\n";
    }
    w.input->setBytes(std::move(text));
    QTest::mouseClick(w.toHex, Qt::LeftButton);
    auto* save = w.window.findChild<QAction*>("saveOutputAction");
    const QTemporaryDir saved(QString::fromLocal8Bit(folder) + "/window_bench_save-XXXXXX");
    const QString path = saved.filePath("saved.txt");
    const FileDialogAnswer answer(path);
    std::vector<std::pair<const char*, QAction*>> styles = {{"as made", nullptr}};
    if (auto* lf = w.window.findChild<QAction*>("lfAction"))
        styles = {{"LF", lf}, {"CR LF", w.window.findChild<QAction*>("crLfAction")}};
    for (const auto& [name, style] : styles) {
        if (style != nullptr) style->trigger();
        const double ms = MedianMs(5, [&] { save->trigger(); });
        const double megabytes = static_cast<double>(QFileInfo(path).size()) / 1e6;
        std::printf("save %zu lines (%.1f MB) %s: %.1f ms\n", lines, megabytes, name, ms);
    }
    w.input->setBytes("a");
    QTest::mouseClick(w.toHex, Qt::LeftButton);
    std::printf("save 1 line (the dialog): %.1f ms\n", MedianMs(5, [&] { save->trigger(); }));
    return 0;
}

// A key and a click where a line is longest to find: at the end of one row
// of ROW_BYTES bytes and at the end of LINES lines of 8 bytes, after each
// command, in the input and in the output, each the median of 21 steps
// from the event to both areas painted (what the caret is on is marked in
// the other area and told beside them). Keys alternate Left and Right at
// the row's end; the click lands on the caret's place. The Ctrl+End that
// goes there first is timed once: the first look along a long line; then
// the longest the loop waits in the next 200 ms (the caret's details, where
// the window tells them, are counted then).
int RunMarks(std::size_t lines, std::size_t rowBytes) {
    constexpr int kRuns = 21;
    std::string shortLines;
    shortLines.reserve(lines * 10);
    for (std::size_t i = 0; i < lines; ++i) shortLines += "a line!!\r\n";
    shortLines.resize(shortLines.size() - 2);
    const struct {
        std::string name;
        std::string text;
        bool toHex;
        const char* format;
    } texts[] = {
        {"one row of " + std::to_string(rowBytes >> 20) + " MB, String -> Hex", std::string(rowBytes, 'z'),
         true, nullptr},
        {"one row of " + std::to_string(rowBytes >> 20) + " MB, Hex -> String", std::string(rowBytes, '7'),
         false, nullptr},
        {"one row of " + std::to_string(rowBytes >> 20) + " MB, Hex -> String, Spaced",
         [&] {
             std::string spaced;
             spaced.reserve(rowBytes);
             while (spaced.size() + 3 <= rowBytes) spaced += "7A ";
             spaced += "7A";
             return spaced;
         }(),
         false, "spaced"},
        {std::to_string(lines) + " lines, String -> Hex", shortLines, true, nullptr},
    };
    for (const auto& t : texts) {
        Window w;
        if (t.format != nullptr) {
            auto* formats = w.window.findChild<QComboBox*>("formatBox");
            for (int i = 0; i < formats->count(); ++i)
                if (formats->itemText(i).startsWith("Spaced")) formats->setCurrentIndex(i);
        }
        w.input->setBytes(t.text);
        QTest::mouseClick(t.toHex ? w.toHex : w.toText, Qt::LeftButton);
        // The command's job ends with the output shown.
        while (w.output->isEmpty()) QTest::qWait(10);
        std::printf("%s: output of %zu bytes\n", t.name.c_str(), w.output->byteCount());
        for (ByteTextEdit* area : {w.input, w.output}) {
            area->setFocus();
            const double firstMs = MedianMs(1, [&] {
                QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
                Show(w.input);
                Show(w.output);
            });
            // The caret's details, where the window tells them, follow a
            // moment later: the longest the loop waited while they came.
            const auto* inspector = w.window.findChild<QLabel*>("caretInspector");
            double detailsMs = 0;
            {
                LoopWatch watch;
                QElapsedTimer waited;
                waited.start();
                while (waited.elapsed() < 200) QTest::qWait(1);
                detailsMs = watch.LongestMs();
            }
            bool left = true;
            const double keyMs = MedianMs(kRuns, [&] {
                QTest::keyClick(area, left ? Qt::Key_Left : Qt::Key_Right);
                left = !left;
                Show(w.input);
                Show(w.output);
            });
            const QPoint caret = area->pointAt(area->cursorLine(), area->cursorColumn());
            const double clickMs = MedianMs(kRuns, [&] {
                QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, caret);
                Show(w.input);
                Show(w.output);
            });
            std::printf(
                "%s, in the %s: Ctrl+End %.1f ms (then a loop wait of %.1f ms), key %.2f ms, click %.2f ms "
                "(%s)\n",
                t.name.c_str(), area == w.input ? "input" : "output", firstMs, detailsMs, keyMs, clickMs,
                inspector == nullptr ? "no inspector" : qPrintable(inspector->accessibleName()));
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // window_bench screen-reader [LINES]: on the display and platform the
    // environment gives, waiting up to 10 s for a listening screen reader.
    const bool screenReader = argc > 1 && std::string_view(argv[1]) == "screen-reader";
    if (!screenReader) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.text.font.db=false");
    QApplication qt(argc, argv);
    if (screenReader) {
        // The bridge turns on once it has asked the bus whether one listens.
        const QDeadlineTimer patience(10000);
        while (qEnvironmentVariableIsSet("HEXLINES_EXPECT_SCREEN_READER") && !QAccessible::isActive() &&
               !patience.hasExpired())
            QTest::qWait(50);
        return RunScreenReaderComparison(argc > 2 ? std::stoul(argv[2]) : 1'000'000, 5);
    }
    // window_bench LINES text-questions [ROW_BYTES]
    if (argc > 2 && std::string_view(argv[2]) == "text-questions")
        return RunTextQuestions(std::stoul(argv[1]), argc > 3 ? std::stoul(argv[3]) : 100u << 20);
    // window_bench BYTES row-end
    if (argc > 2 && std::string_view(argv[2]) == "row-end") return RunRowEnd(std::stoul(argv[1]));
    // window_bench MARKS combining
    if (argc > 2 && std::string_view(argv[2]) == "combining") return RunCombiningMarks(std::stoul(argv[1]));
    // window_bench LINES marks [ROW_BYTES]
    if (argc > 2 && std::string_view(argv[2]) == "marks")
        return RunMarks(std::stoul(argv[1]), argc > 3 ? std::stoul(argv[3]) : 100u << 20);
    // window_bench LINES paste
    if (argc > 2 && std::string_view(argv[2]) == "paste") return RunPaste(std::stoul(argv[1]));
    // window_bench LINES code-page
    if (argc > 2 && std::string_view(argv[2]) == "code-page") return RunCodePage(std::stoul(argv[1]));
    // window_bench LINES read-anew
    if (argc > 2 && std::string_view(argv[2]) == "read-anew") return RunReadAnew(std::stoul(argv[1]));
    // window_bench LINES save [FOLDER]
    if (argc > 2 && std::string_view(argv[2]) == "save")
        return RunSave(std::stoul(argv[1]), argc > 3 ? argv[3] : "/tmp");
    // window_bench FILE open
    if (argc > 2 && std::string_view(argv[2]) == "open") return RunOpen(argv[1]);
    // window_bench LINES edits [PASTED]
    if (argc > 2 && std::string_view(argv[2]) == "live")
        return RunLive(std::stoul(argv[1]), argc > 3 ? std::stoul(argv[3]) : std::stoul(argv[1]) / 10);
    if (argc > 2 && std::string_view(argv[2]) == "edits")
        return RunEdits(std::stoul(argv[1]), argc > 3 ? std::stoul(argv[3]) : std::stoul(argv[1]) / 10);
    const int runs = 3;
    std::printf("%-10s %-14s %10s %10s %10s %10s %10s %10s %10s %12s %10s\n", "lines", "command", "paste",
                "set input", "click", "loop wait", "key start", "key middle", "key at end", "peak RSS MB",
                "peak/text");
    std::vector<std::size_t> lineCounts = {10'000, 100'000, 1'000'000};
    std::vector<bool> commands = {true, false};  // String -> Hex, Hex -> String
    if (argc > 1) lineCounts = {std::stoul(argv[1])};
    // A single command, for its own peak memory: window_bench LINES to-hex|from-hex
    if (argc > 2) commands = {std::string_view(argv[2]) == "to-hex"};
    // window_bench LINES from-hex-lower: Hex -> String of lower-case hex.
    lowerCaseHex = argc > 2 && std::string_view(argv[2]) == "from-hex-lower";
    for (std::size_t lines : lineCounts) {
        for (bool toHex : commands) {
            Window w;
            std::string input = Lines(lines, !toHex);
            const std::size_t inputBytes = input.size();
            QPushButton* button = toHex ? w.toHex : w.toText;
            const double setMs = MedianMs(runs, [&] { w.input->setBytes(input); });
            // From here on the area holds the only copy of the input, as
            // after a paste, and the peak is the window's own from then on.
            w.input->setBytes(std::move(input));
            ResetPeakRss();
            std::vector<double> waits;
            const double clickMs = MedianMs(runs, [&] {
                LoopWatch watch;
                QTest::mouseClick(button, Qt::LeftButton);
                Show(w.output);
                waits.push_back(watch.LongestMs());
            });
            std::sort(waits.begin(), waits.end());
            const long peakMb = PeakRssMb();  // of the conversions
            w.input->setFocus();
            const auto typing = [&] {
                QTest::keyClick(w.input, Qt::Key_A);
                QCoreApplication::processEvents();  // the view repaints what changed
            };
            w.input->goToLine(0);
            const double keyStartMs = MedianMs(kKeyRuns, typing);
            w.input->goToLine(static_cast<long>(lines / 2));
            const double keyMiddleMs = MedianMs(kKeyRuns, typing);
            w.input->moveCursorToEnd();
            const double keyMs = MedianMs(kKeyRuns, typing);
            const double textMb =
                static_cast<double>(w.input->bytes().size() + w.output->bytes().size()) / (1 << 20);
            QApplication::clipboard()->setText(
                QString::fromLatin1(w.input->bytes().data(), static_cast<qsizetype>(inputBytes)));
            const double pasteMs = MedianMs(runs, [&] {
                w.input->clear();
                w.input->paste();
                Show(w.input);
            });
            QApplication::clipboard()->clear();
            std::printf("%-10zu %-14s %10.1f %10.1f %10.1f %10.1f %10.2f %10.2f %10.2f %12ld %10.2f\n", lines,
                        toHex ? "String -> Hex" : "Hex -> String", pasteMs, setMs, clickMs,
                        waits[waits.size() / 2], keyStartMs, keyMiddleMs, keyMs, peakMb,
                        static_cast<double>(peakMb) / textMb);
            std::fflush(stdout);
        }
    }
    // The steps of a click on the largest input, after the table so that
    // their copies do not raise the peaks above.
    if (argc > 2) return 0;
    for (bool toHex : commands) {
        Window w;
        w.input->setBytes(Lines(lineCounts.back(), !toHex));
        std::printf("%zu lines, %s:\n", lineCounts.back(), toHex ? "String -> Hex" : "Hex -> String");
        PrintStepBreakdown(w, toHex);
    }

    // Long lines: the paste is of the line's hex (twice its length), the
    // result of "String -> Hex" is twice the line as well.
    std::printf("\n%11s %14s %22s %22s\n", "one line of", "paste 2x, ms", "String -> Hex 2x, ms",
                "to its end and back, ms");
    for (const std::size_t bytes : {std::size_t{5} << 20, std::size_t{10} << 20, std::size_t{50} << 20}) {
        PrintLongLine(bytes, runs);
    }
    std::printf("\n");
    PrintRandomBytesRow(std::size_t{5} << 20, runs);
    return 0;
}
