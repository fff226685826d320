// The clipboard between hexlines and other programs on a real X display,
// with xclip as the other program: what Qt does for us there runs outside
// any handler of ours, so memory running short must not reach it.
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>
#include <string>

#include "address_space.h"
#include "encoding/code_page.h"
#include "platform/memory.h"
#include "ui/byte_text_edit.h"
#include "ui/job_runner.h"
#include "window_test_support.h"

using namespace hexlines;

namespace {}  // namespace

class X11ClipboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ByteTextEdit> edit_;
    std::unique_ptr<JobRunner> jobs_;
    QString xclip_;
    QTemporaryDir folder_;
    QProcess owner_;

    // xclip holds `text` as the clipboard until it is stopped.
    void offerByAnotherProgram(const QByteArray& text) {
        const QString file = folder_.filePath("offered");
        QFile offered(file);
        QVERIFY(offered.open(QIODevice::WriteOnly));
        offered.write(text);
        offered.close();
        owner_.start(xclip_, {"-i", "-quiet", "-selection", "clipboard", file});
        QVERIFY(owner_.waitForStarted());
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard() &&
                    QGuiApplication::clipboard()->mimeData() != nullptr &&
                    QGuiApplication::clipboard()->mimeData()->hasText());
    }

private slots:
    void init() {
        if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X display");
        xclip_ = QStandardPaths::findExecutable("xclip");
        if (xclip_.isEmpty()) QSKIP("xclip is not installed");
        edit_ = std::make_unique<ByteTextEdit>(std::make_shared<const CodePage>("UTF-8"),
                                               QFontDatabase::systemFont(QFontDatabase::FixedFont));
        jobs_ = std::make_unique<JobRunner>(edit_.get());
        edit_->setJobRunner(jobs_.get());
        edit_->resize(600, 300);
        edit_->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit_.get()));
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

    void anotherProgramsLargeTextIsPastedInPiecesWithItsBreaks() {
        // 6 MB of Hangul and LF breaks: more than one property takes, so the
        // owner sends it in pieces.
        QByteArray text;
        for (int i = 0; i < 200'000; ++i) text += "가나다라마바사 abc\n";
        offerByAnotherProgram(text);
        edit_->setBytes("typed");
        QSignalSpy failures(edit_.get(), &ByteTextEdit::failed);
        edit_->paste();
        QCOMPARE(failures.count(), 0);
        QCOMPARE(edit_->bytes().size(), static_cast<std::size_t>(text.size() + 200'000 + 5));
        QVERIFY(edit_->bytes().starts_with("가나다라마바사 abc\r\n가"));
        QVERIFY(edit_->bytes().ends_with("abc\r\ntyped"));
    }

    void aPasteLargerThanTheMemoryBudgetIsRefusedBeforeItIsTaken() {
        offerByAnotherProgram(QByteArray(std::size_t{8} << 20, 'a'));
        edit_->setBytes("typed");
        platform::FixAvailableMemory(std::uint64_t{68} << 20);  // 4 MiB to take
        QSignalSpy failures(edit_.get(), &ByteTextEdit::failed);
        edit_->paste();
        // xclip does not announce its size: the box says how far it came.
        const QString box = failures.value(0).value(0).toString();
        QVERIFY2(box.startsWith("Not enough memory to paste ") && box.endsWith(" MB."), qPrintable(box));
        QCOMPARE(edit_->bytes(), "typed");
    }

    void aPasteUnderAnAddressSpaceLimitStopsAtItWithABox() {
        SKIP_UNDER_SANITIZERS();
        // 50 MB offered and 60 MB left to grow: the text and its bytes do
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
        QCOMPARE(edit_->bytes(), "typed");
    }

    void anOwnerThatDoesNotAnswerIsGivenUpOnAndSaidSo() {
        offerByAnotherProgram("never sent");
        ::kill(static_cast<pid_t>(owner_.processId()), SIGSTOP);
        edit_->setBytes("typed");
        QSignalSpy failures(edit_.get(), &ByteTextEdit::failed);
        edit_->paste();  // the window's loop runs meanwhile, its progress shows
        QCOMPARE(failures.value(0).value(0).toString(),
                 "Nothing was pasted: the program that holds the clipboard did not answer.");
        QCOMPARE(edit_->bytes(), "typed");
    }

    // The context menu decides on Paste from whether anyone holds the
    // clipboard, which the display server says, not from what the holder
    // offers: an owner that does not answer (stopped before anyone asked
    // it anything) cannot hold the menu up. Qt's own asks and waits for
    // seconds.
    void theContextMenuOpensAtOnceWhateverHoldsTheClipboard() {
        const auto pasteInMenu = [this] {
            std::optional<bool> enabled;
            QDeadlineTimer soon(1000);  // Qt's own waits 5 s and more
            const AnswerOnShow<QMenu> answer([&](QMenu* menu) {
                for (QAction* action : menu->actions()) {
                    if (action->text() == "&Paste" && !soon.hasExpired()) enabled = action->isEnabled();
                }
                menu->close();
            });
            const QPoint point(10, 10);
            QContextMenuEvent event(QContextMenuEvent::Mouse, point, edit_->viewport()->mapToGlobal(point));
            QApplication::sendEvent(edit_->viewport(), &event);
            return enabled;
        };
        QClipboard* clipboard = QGuiApplication::clipboard();
        edit_->setBytes("ours");
        edit_->selectAll();
        edit_->copy();
        QCOMPARE(pasteInMenu(), std::optional<bool>(true));
        clipboard->clear();
        QTRY_VERIFY(!clipboard->ownsClipboard());
        QCOMPARE(pasteInMenu(), std::optional<bool>(false));

        owner_.start(xclip_, {"-i", "-quiet", "-selection", "clipboard"});
        QVERIFY(owner_.waitForStarted());
        owner_.write("never sent");
        owner_.closeWriteChannel();
        // It holds the clipboard once a third program reads it there.
        const auto readByAThird = [this] {
            QProcess reader;
            reader.start(xclip_, {"-o", "-selection", "clipboard"});
            return reader.waitForFinished() ? reader.readAllStandardOutput() : QByteArray();
        };
        QTRY_COMPARE(readByAThird(), QByteArray("never sent"));
        ::kill(static_cast<pid_t>(owner_.processId()), SIGSTOP);
        QCOMPARE(pasteInMenu(), std::optional<bool>(true));
        QCOMPARE(edit_->bytes(), "ours");
    }

    // A byte order mark at a copy's start is the text's first character, not
    // a mark of its encoding: another program gets its bytes, and our own
    // paste, Qt's line edits (Find what) and a paste of another program's
    // copy keep it.
    void aByteOrderMarkAtACopysStartStaysThroughTheClipboard() {
        const std::string bom = "\xEF\xBB\xBF";
        edit_->setBytes(bom + "ABC");
        edit_->selectAll();
        edit_->copy();
        QProcess xclip;
        xclip.start(xclip_, {"-o", "-selection", "clipboard"});
        QTRY_VERIFY(xclip.state() == QProcess::NotRunning);  // the event loop serves it
        QCOMPARE(xclip.readAllStandardOutput(), QByteArray::fromStdString(bom + "ABC"));
        QLineEdit findWhat;
        findWhat.paste();
        QCOMPARE(findWhat.text(), QChar(0xFEFF) + QString("ABC"));
        edit_->setBytes("");
        edit_->paste();
        QCOMPARE(edit_->bytes(), bom + "ABC");
        offerByAnotherProgram(QByteArray::fromStdString(bom + "DEF"));
        edit_->setBytes("");
        edit_->paste();
        QCOMPARE(edit_->bytes(), bom + "DEF");
    }

    void anotherProgramPastesALargeCopyWhileOurMemoryIsShort() {
        SKIP_UNDER_SANITIZERS();
        // 72 MB copied; then the process may grow by 40 MB only, less than
        // a second form of the text would take.
        const std::string line = std::string(70, 'x') + "\r\n";
        std::string text;
        text.reserve(line.size() * 1'000'000);
        for (int i = 0; i < 1'000'000; ++i) text += line;
        edit_->setBytes(text);
        edit_->selectAll();
        edit_->copy();
        const QString pasted = folder_.filePath("pasted");
        QProcess xclip;
        xclip.setStandardOutputFile(pasted);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        const rlimit shortened{addressSpaceNow() + (rlim_t{40} << 20), limit.rlim_max};
        QVERIFY(shortened.rlim_cur > (rlim_t{40} << 20));
        setrlimit(RLIMIT_AS, &shortened);
        xclip.start(xclip_, {"-o", "-selection", "clipboard"});
        // The event loop serves xclip its pieces meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 60000);
        setrlimit(RLIMIT_AS, &limit);
        QCOMPARE(xclip.exitCode(), 0);
        QFile file(pasted);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), static_cast<qint64>(1'000'000 * 71));  // LF breaks on X11
        QCOMPARE(file.read(72), QByteArray(70, 'x') + "\nx");
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    X11ClipboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_clipboard_test.moc"
