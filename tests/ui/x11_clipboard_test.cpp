// The clipboard between hexlines and other programs on a real X display,
// with xclip as the other program: what Qt does for us there runs outside
// any handler of ours, so memory running short must not reach it.
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>

#include "encoding/code_page.h"
#include "ui/byte_text_edit.h"

using namespace hexlines;

namespace {

// The process's address space now, from /proc/self/status.
rlim_t addressSpaceNow() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
    return 0;
}

}  // namespace

class X11ClipboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ByteTextEdit> edit_;
    QString xclip_;
    QTemporaryDir folder_;

private slots:
    void init() {
        if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X display");
        xclip_ = QStandardPaths::findExecutable("xclip");
        if (xclip_.isEmpty()) QSKIP("xclip is not installed");
        edit_ = std::make_unique<ByteTextEdit>(std::make_shared<const CodePage>("UTF-8"),
                                               QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit_->resize(600, 300);
        edit_->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit_.get()));
    }
    void cleanup() { edit_.reset(); }

    void anotherProgramPastesALargeCopyWhileOurMemoryIsShort() {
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
