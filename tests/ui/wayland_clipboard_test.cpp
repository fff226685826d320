// The clipboard and the primary selection between hexlines and other
// programs in a Wayland session (weston, which has no primary selection,
// and sway), with wl-copy and wl-paste as the other programs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>

#include "address_space.h"
#include "encoding/code_page.h"
#include "platform/memory.h"
#include "ui/byte_text_edit.h"
#include "ui/job_runner.h"

using namespace hexlines;

namespace {

bool hasBytesToRead(int file) {
    pollfd watched{file, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

// Counts the resizes of a widget while it is installed.
class ResizeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) ++count;
        return false;
    }
};

QStringList primaryOption(QClipboard::Mode mode) {
    return mode == QClipboard::Selection ? QStringList{"--primary"} : QStringList{};
}

// The tests of the primary selection are skipped where the compositor has
// none, and fail where the session says it has.
#define REQUIRE_PRIMARY_SELECTION()                                                       \
    do {                                                                                  \
        if (!QGuiApplication::clipboard()->supportsSelection()) {                         \
            if (qEnvironmentVariableIsSet("HEXLINES_TEST_PRIMARY_SELECTION"))             \
                QFAIL("the compositor has the primary selection, the toolkit sees none"); \
            QSKIP("the compositor has no primary selection");                             \
        }                                                                                 \
    } while (false)

}  // namespace

class WaylandClipboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ByteTextEdit> edit_;
    std::unique_ptr<JobRunner> jobs_;
    QTemporaryDir folder_;
    QProcess owner_;

    // wl-copy holds `text` as the clipboard or the primary selection until
    // it is stopped.
    void offerByAnotherProgram(const QByteArray& text, QClipboard::Mode mode = QClipboard::Clipboard) {
        const QString file = folder_.filePath("offered");
        QFile offered(file);
        QVERIFY(offered.open(QIODevice::WriteOnly));
        offered.write(text);
        offered.close();
        owner_.setStandardInputFile(file);
        // Qt's clipboard shows the last owner's until the new one's arrives.
        QClipboard* clipboard = QGuiApplication::clipboard();
        QSignalSpy changed(clipboard, &QClipboard::changed);
        owner_.start("wl-copy",
                     primaryOption(mode) + QStringList{"--foreground", "--type", "text/plain;charset=utf-8"});
        QVERIFY(owner_.waitForStarted());
        const auto arrived = [&] {
            for (const QList<QVariant>& signal : changed)
                if (signal.value(0).value<QClipboard::Mode>() == mode) return true;
            return false;
        };
        QTRY_VERIFY(arrived() && clipboard->mimeData(mode) != nullptr &&
                    clipboard->mimeData(mode)->hasText());
    }

    // Keys typed or the pointer moved for real, through the compositor: a
    // compositor takes a new clipboard or primary selection only with the
    // serial of the user's input.
    static void inputForReal(const QStringList& arguments) {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", environment.value("HEXLINES_TEST_X_DISPLAY"));
        xdotool.setProcessEnvironment(environment);
        xdotool.start("xdotool", arguments);
        QVERIFY(xdotool.waitForFinished());
        QCOMPARE(xdotool.exitCode(), 0);
    }
    static void copyByKeyboard() { inputForReal({"key", "ctrl+c"}); }

    QByteArray areaBytes() const {
        const std::string_view bytes = edit_->bytes();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    // What wl-paste reads of the clipboard or the primary selection as
    // `type`, the event loop serving it meanwhile.
    QByteArray pastedByAnotherProgram(const QString& type, QClipboard::Mode mode = QClipboard::Clipboard) {
        QProcess paste;
        paste.start("wl-paste", primaryOption(mode) + QStringList{"--no-newline", "--type", type});
        [&] { QTRY_VERIFY_WITH_TIMEOUT(paste.state() == QProcess::NotRunning, 30000); }();
        return paste.exitCode() == 0 ? paste.readAllStandardOutput()
                                     : "(failed) " + paste.readAllStandardError();
    }

private slots:
    void init() {
        if (QGuiApplication::platformName() != "wayland") QSKIP("needs a Wayland session");
        edit_ = std::make_unique<ByteTextEdit>(std::make_shared<const CodePage>("UTF-8"),
                                               QFontDatabase::systemFont(QFontDatabase::FixedFont));
        jobs_ = std::make_unique<JobRunner>(edit_.get());
        edit_->setJobRunner(jobs_.get());
        edit_->resize(600, 300);
        edit_->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit_.get()));
        QTRY_VERIFY(edit_->isActiveWindow());  // the clipboard is offered to the focused window only
    }
    void cleanup() {
        if (owner_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(owner_.processId()), SIGCONT);
            owner_.kill();
            owner_.waitForFinished();
        }
        platform::FixAvailableMemory(std::nullopt);
        jobs_.reset();
        edit_.reset();
    }

    void ourCopyIsPastedByAnotherProgram() {
        offerByAnotherProgram("older");
        edit_->setBytes("가나다 abc\r\nline two");
        edit_->selectAll();
        copyByKeyboard();
        QTRY_COMPARE(pastedByAnotherProgram("text/plain;charset=utf-8"), "가나다 abc\nline two");
        // Qt offers that type alone; wl-paste takes it for any text.
        QCOMPARE(pastedByAnotherProgram("text"), "가나다 abc\nline two");
    }

    void anotherProgramsTextIsPastedWithItsBreaks() {
        offerByAnotherProgram("가나다 abc\nline two");
        edit_->setBytes("typed");
        QSignalSpy failures(edit_.get(), &ByteTextEdit::failed);
        ResizeCounter resizes;
        edit_->installEventFilter(&resizes);
        edit_->paste();
        QCOMPARE(failures.count(), 0);
        QCOMPARE(areaBytes(), "가나다 abc\r\nline twotyped");
        QTRY_VERIFY(edit_->isActiveWindow());
        // The window that takes the focus meanwhile floats: a tiling
        // compositor (sway) gave it half of ours.
        QCOMPARE(resizes.count, 0);
    }

    void aPasteLargerThanTheMemoryBudgetStopsWithABox() {
        offerByAnotherProgram(QByteArray(std::size_t{8} << 20, 'a'));
        edit_->setBytes("typed");
        platform::FixAvailableMemory(std::uint64_t{68} << 20);  // 4 MiB to take
        QSignalSpy failures(edit_.get(), &ByteTextEdit::failed);
        edit_->paste();
        // No size is announced on Wayland: the box says how far it came.
        const QString box = failures.value(0).value(0).toString();
        QVERIFY2(box.startsWith("Not enough memory to paste ") && box.endsWith(" MB."), qPrintable(box));
        QCOMPARE(areaBytes(), "typed");
    }

    void aPasteUnderAnAddressSpaceLimitStopsAtItWithABox() {
        SKIP_UNDER_SANITIZERS();
        // 50 MB offered and 60 MiB left to grow: the text and its bytes do
        // not fit. Qt's own reading ended the process here.
        QByteArray text;
        for (int i = 0; i < 1'000'000; ++i) text += QByteArray(49, 'a') + "\n";
        offerByAnotherProgram(text);
        edit_->setBytes("typed");
        QSignalSpy failures(edit_.get(), &ByteTextEdit::failed);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        const rlimit shortened{addressSpaceNow() + (rlim_t{60} << 20), limit.rlim_max};
        setrlimit(RLIMIT_AS, &shortened);
        edit_->paste();
        setrlimit(RLIMIT_AS, &limit);
        QVERIFY2(failures.value(0).value(0).toString().startsWith("Not enough memory to paste "),
                 qPrintable(failures.value(0).value(0).toString()));
        QCOMPARE(areaBytes(), "typed");
    }

    void anOwnerThatDoesNotAnswerIsGivenUpOnAndSaidSo() {
        offerByAnotherProgram("never sent");
        ::kill(static_cast<pid_t>(owner_.processId()), SIGSTOP);
        edit_->setBytes("typed");
        QSignalSpy failures(edit_.get(), &ByteTextEdit::failed);
        edit_->paste();  // the window's loop runs meanwhile, its progress shows
        QCOMPARE(failures.value(0).value(0).toString(),
                 "Nothing was pasted: the program that holds the clipboard did not answer.");
        QCOMPARE(areaBytes(), "typed");
    }

    void anotherProgramPastesALargeCopyWhileOurMemoryIsShort() {
        SKIP_UNDER_SANITIZERS();
        // 72 MB copied; then the process may grow by 40 MB only, less than
        // a second form of the text would take. Qt's own serving made its
        // UTF-8 from the UTF-16 and ended the process here.
        const std::string line = std::string(70, 'x') + "\r\n";
        std::string text;
        text.reserve(line.size() * 1'000'000);
        for (int i = 0; i < 1'000'000; ++i) text += line;
        edit_->setBytes(text);
        edit_->selectAll();
        copyByKeyboard();
        QTRY_COMPARE(pastedByAnotherProgram("text/plain").left(4), "xxxx");
        const QString pasted = folder_.filePath("pasted");
        QProcess paste;
        paste.setStandardOutputFile(pasted);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        const rlimit shortened{addressSpaceNow() + (rlim_t{40} << 20), limit.rlim_max};
        setrlimit(RLIMIT_AS, &shortened);
        paste.start("wl-paste", {"--no-newline", "--type", "text/plain"});
        QTRY_VERIFY_WITH_TIMEOUT(paste.state() == QProcess::NotRunning, 60000);
        setrlimit(RLIMIT_AS, &limit);
        QCOMPARE(paste.exitCode(), 0);
        QFile file(pasted);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), static_cast<qint64>(1'000'000 * 71));  // LF breaks, as on X11
        QCOMPARE(file.read(72), QByteArray(70, 'x') + "\nx");
    }

    void aReaderThatStopsHoldsUpNeitherTheWindowNorAnotherReader_data() {
        QTest::addColumn<QClipboard::Mode>("mode");
        QTest::addColumn<QStringList>("offerKeys");  // after the keys that select
        QTest::newRow("clipboard") << QClipboard::Clipboard << QStringList{"ctrl+c"};
        QTest::newRow("primary selection") << QClipboard::Selection << QStringList{};
    }
    void aReaderThatStopsHoldsUpNeitherTheWindowNorAnotherReader() {
        QFETCH(QClipboard::Mode, mode);
        QFETCH(QStringList, offerKeys);
        if (mode == QClipboard::Selection) REQUIRE_PRIMARY_SELECTION();
        // 4 MB, far more than a pipe holds.
        edit_->setBytes(std::string(std::size_t{4} << 20, 'a') + "b");
        inputForReal(QStringList{"key", "ctrl+a"} + offerKeys);
        QTRY_COMPARE(pastedByAnotherProgram("text", mode).size(), (qsizetype{4} << 20) + 1);
        // The first reader's output goes into a FIFO nobody reads: it stops
        // with its pipe full, as `wl-paste | less` does. Qt's own serving
        // wrote on the window's thread and waited there for it.
        const QByteArray fifo = QFile::encodeName(folder_.filePath(QString("stalled %1").arg(mode)));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const int held = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(held >= 0);
        QProcess stalled;
        stalled.setStandardOutputFile(QFile::decodeName(fifo));
        stalled.start("wl-paste", primaryOption(mode) + QStringList{"--no-newline"});
        QVERIFY(stalled.waitForStarted());
        // Until it has its first bytes, and so its pipe from us.
        QTRY_VERIFY(hasBytesToRead(held));
        QCOMPARE(pastedByAnotherProgram("text", mode).size(), (qsizetype{4} << 20) + 1);
        // Nor the next text offered, once the focus is back from wl-paste's
        // window (weston).
        QTRY_VERIFY(edit_->isActiveWindow());
        inputForReal(QStringList{"key", "ctrl+End", "shift+Left"} + offerKeys);
        QTRY_COMPARE(pastedByAnotherProgram("text", mode), "b");
        QVERIFY(stalled.state() != QProcess::NotRunning);  // still waiting on its FIFO
        stalled.kill();
        stalled.waitForFinished();
        ::close(held);
    }

    void aSelectionMadeByTheUserIsThePrimarySelection() {
        REQUIRE_PRIMARY_SELECTION();
        offerByAnotherProgram("older", QClipboard::Selection);
        edit_->setBytes("가나다 abc\r\nline two");
        // By the pointer: a drag along the first row, ending beyond it (the
        // window fills the display from its top left corner).
        inputForReal({"mousemove", "--sync", "5", "8", "mousedown", "1", "mousemove", "--sync", "200", "8",
                      "mousemove", "--sync", "1000", "8", "mouseup", "1"});
        QTRY_COMPARE(pastedByAnotherProgram("text", QClipboard::Selection), "가나다 abc");
        // By keys.
        inputForReal({"key", "ctrl+a"});
        QTRY_COMPARE(pastedByAnotherProgram("text/plain;charset=utf-8", QClipboard::Selection),
                     "가나다 abc\nline two");
        inputForReal({"key", "ctrl+End", "shift+Home"});
        QTRY_COMPARE(pastedByAnotherProgram("text", QClipboard::Selection), "line two");
    }

    void aSelectionTooLargeToOfferLeavesNoOlderOneToPaste() {
        REQUIRE_PRIMARY_SELECTION();
        SKIP_UNDER_SANITIZERS();
        offerByAnotherProgram("older", QClipboard::Selection);
        // 72 MB, whose 144 MB as UTF-16 do not fit in the 40 MB left.
        const std::string line = std::string(70, 'x') + "\r\n";
        std::string text;
        text.reserve(line.size() * 1'000'000);
        for (int i = 0; i < 1'000'000; ++i) text += line;
        edit_->setBytes(text);
        text = std::string();
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        const rlimit shortened{addressSpaceNow() + (rlim_t{40} << 20), limit.rlim_max};
        setrlimit(RLIMIT_AS, &shortened);
        inputForReal({"key", "ctrl+a"});
        // wl-copy ends once its text is no longer the primary selection.
        QTRY_VERIFY(owner_.state() == QProcess::NotRunning);
        setrlimit(RLIMIT_AS, &limit);
        QProcess paste;
        paste.start("wl-paste", {"--primary", "--no-newline"});
        QVERIFY(paste.waitForFinished());
        QVERIFY(paste.exitCode() != 0);
        QCOMPARE(paste.readAllStandardOutput(), "");
    }

    void aPrimarySelectionIsPastedByTheMiddleButton_data() {
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("another program's")
            << false << QByteArray("typed\r\nline 2가나다 abc\r\nline two\r\n");
        QTest::newRow("ours") << true << QByteArray("typed\r\nline 2ped\r\nline 2");
    }
    void aPrimarySelectionIsPastedByTheMiddleButton() {
        QFETCH(bool, ours);
        QFETCH(QByteArray, expected);
        REQUIRE_PRIMARY_SELECTION();
        edit_->setBytes("typed\r\nline 2");
        if (ours) {
            // From the third character to the end, for real.
            inputForReal({"key", "Right", "Right", "ctrl+shift+End"});
        } else {
            offerByAnotherProgram("가나다 abc\nline two\n", QClipboard::Selection);
        }
        // Far beyond the text: it goes at its end, read by the paste's job
        // from the owner (ours: the clipboard's thread).
        inputForReal({"mousemove", "--sync", "700", "500", "click", "2"});
        QTRY_COMPARE(areaBytes(), expected);
        QTRY_VERIFY(edit_->isActiveWindow());
    }

    // Read by a job as the clipboard is: Qt's own reading of the primary
    // selection waited on the window's thread and then pasted nothing
    // without a word.
    void aPrimaryOwnerThatDoesNotAnswerIsGivenUpOnAndSaidSo() {
        REQUIRE_PRIMARY_SELECTION();
        offerByAnotherProgram("never sent", QClipboard::Selection);
        ::kill(static_cast<pid_t>(owner_.processId()), SIGSTOP);
        edit_->setBytes("typed");
        QSignalSpy failures(edit_.get(), &ByteTextEdit::failed);
        inputForReal({"mousemove", "--sync", "700", "500", "click", "2"});
        QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, 20000);
        QCOMPARE(failures.value(0).value(0).toString(),
                 "Nothing was pasted: the program that holds the clipboard did not answer.");
        QCOMPARE(areaBytes(), "typed");
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    WaylandClipboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wayland_clipboard_test.moc"
