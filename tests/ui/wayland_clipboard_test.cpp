// The clipboard between hexlines and other programs in a Wayland session
// (weston), with wl-copy and wl-paste as the other programs.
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

#include "encoding/code_page.h"
#include "platform/memory.h"
#include "ui/byte_text_edit.h"
#include "ui/job_runner.h"

using namespace hexlines;

namespace {

// Address-space limits need the program's own allocator.
#ifdef HEXLINES_SANITIZED
#define SKIP_UNDER_SANITIZERS() QSKIP("sanitizers' allocators end the process instead of throwing")
#else
#define SKIP_UNDER_SANITIZERS()
#endif

// The process's address space now, from /proc/self/status.
rlim_t addressSpaceNow() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
    return 0;
}

bool hasBytesToRead(int file) {
    pollfd watched{file, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1;
}

}  // namespace

class WaylandClipboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ByteTextEdit> edit_;
    std::unique_ptr<JobRunner> jobs_;
    QTemporaryDir folder_;
    QProcess owner_;

    // wl-copy holds `text` as the clipboard until it is stopped.
    void offerByAnotherProgram(const QByteArray& text) {
        const QString file = folder_.filePath("offered");
        QFile offered(file);
        QVERIFY(offered.open(QIODevice::WriteOnly));
        offered.write(text);
        offered.close();
        owner_.setStandardInputFile(file);
        // Qt's clipboard shows the last owner's until the new one's arrives.
        QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        owner_.start("wl-copy", {"--foreground", "--type", "text/plain;charset=utf-8"});
        QVERIFY(owner_.waitForStarted());
        QTRY_VERIFY(changed.count() > 0 && !QGuiApplication::clipboard()->ownsClipboard() &&
                    QGuiApplication::clipboard()->mimeData() != nullptr &&
                    QGuiApplication::clipboard()->mimeData()->hasText());
    }

    // Ctrl+C typed for real, through the compositor: a compositor takes a
    // new clipboard only with the serial of the user's input.
    static void copyByKeyboard() {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", environment.value("HEXLINES_TEST_X_DISPLAY"));
        xdotool.setProcessEnvironment(environment);
        xdotool.start("xdotool", {"key", "ctrl+c"});
        QVERIFY(xdotool.waitForFinished());
        QCOMPARE(xdotool.exitCode(), 0);
    }

    QByteArray areaBytes() const {
        const std::string_view bytes = edit_->bytes();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    // What wl-paste reads of the clipboard as `type`, the event loop serving
    // it meanwhile.
    QByteArray pastedByAnotherProgram(const QString& type) {
        QProcess paste;
        paste.start("wl-paste", {"--no-newline", "--type", type});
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
        edit_->paste();
        QCOMPARE(failures.count(), 0);
        QCOMPARE(areaBytes(), "가나다 abc\r\nline twotyped");
        QTRY_VERIFY(edit_->isActiveWindow());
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

    void aReaderThatStopsHoldsUpNeitherTheWindowNorAnotherReader() {
        // 4 MB, far more than a pipe holds.
        edit_->setBytes(std::string(std::size_t{4} << 20, 'a'));
        edit_->selectAll();
        copyByKeyboard();
        QTRY_COMPARE(pastedByAnotherProgram("text").size(), qsizetype{4} << 20);
        // The first reader's output goes into a FIFO nobody reads: it stops
        // with its pipe full, as `wl-paste | less` does. Qt's own serving
        // wrote on the window's thread and waited there for it.
        const QByteArray fifo = QFile::encodeName(folder_.filePath("stalled"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const int held = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(held >= 0);
        QProcess stalled;
        stalled.setStandardOutputFile(QFile::decodeName(fifo));
        stalled.start("wl-paste", {"--no-newline"});
        QVERIFY(stalled.waitForStarted());
        // Until it has its first bytes, and so its pipe from us.
        QTRY_VERIFY(hasBytesToRead(held));
        QCOMPARE(pastedByAnotherProgram("text").size(), qsizetype{4} << 20);
        QVERIFY(stalled.state() != QProcess::NotRunning);  // still waiting on its FIFO
        stalled.kill();
        stalled.waitForFinished();
        ::close(held);
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    WaylandClipboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wayland_clipboard_test.moc"
