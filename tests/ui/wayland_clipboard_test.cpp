// The clipboard between hexlines and other programs in a Wayland session
// (weston), with wl-copy and wl-paste as the other programs.
#include <signal.h>
#include <sys/resource.h>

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
        owner_.start("wl-copy", {"--foreground", "--type", "text/plain;charset=utf-8"});
        QVERIFY(owner_.waitForStarted());
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard() &&
                    QGuiApplication::clipboard()->mimeData() != nullptr &&
                    QGuiApplication::clipboard()->mimeData()->hasText());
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

    void anotherProgramsTextIsPastedWithItsBreaks() {
        offerByAnotherProgram("가나다 abc\nline two");
        edit_->setBytes("typed");
        QSignalSpy failures(edit_.get(), &ByteTextEdit::failed);
        edit_->paste();
        QCOMPARE(failures.count(), 0);
        QCOMPARE(edit_->bytes(), "가나다 abc\r\nline twotyped");
    }

    void ourCopyIsPastedByAnotherProgram() {
        edit_->setBytes("가나다 abc\r\nline two");
        edit_->selectAll();
        edit_->copy();
        QCOMPARE(pastedByAnotherProgram("text/plain;charset=utf-8"), "가나다 abc\nline two");
        // Qt offers that type alone; wl-paste takes it for any text.
        QCOMPARE(pastedByAnotherProgram("text"), "가나다 abc\nline two");
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    WaylandClipboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "wayland_clipboard_test.moc"
