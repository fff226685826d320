// The window as a screen-reader user meets it: a real listener on the
// accessibility bus, as Orca registers, hears every text, caret and name
// event while the user types, pastes, deletes, undoes and converts, and the
// program stays alive. On X11 also the primary selection and the middle
// button, and a triple click, as Qt's own editors do.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "ui/byte_text_edit.h"
#include "ui/main_window.h"
#include "window_test_support.h"

using namespace hexlines;
using namespace std::string_literals;

class ScreenReaderTest : public QObject {
    Q_OBJECT

private:
    QProcess listener_;
    QStringList events_;
    std::unique_ptr<MainWindow> window_;

    template <typename T>
    T* child(const char* name) const {
        return window_->findChild<T*>(name);
    }
    ByteTextEdit* input() const { return child<ByteTextEdit>("Memo1"); }
    ByteTextEdit* output() const { return child<ByteTextEdit>("Memo2"); }

    void readEvents() {
        while (listener_.canReadLine()) events_ << QString::fromUtf8(listener_.readLine()).trimmed();
    }
    // Waits until the listener has heard `event` (type, details, text and
    // source, tab-separated, as it prints them).
    bool heard(const QString& event) {
        for (int waited = 0; waited < 10000; waited += 20) {
            readEvents();
            if (events_.contains(event)) return true;
            QTest::qWait(20);
        }
        qWarning() << "not heard:" << event << "but:" << events_;
        return false;
    }
    // A text as the listener prints it (Python's unicode_escape).
    static QString escaped(const QString& text) {
        QString out;
        for (const QChar c : text) {
            if (c == '\n') {
                out += "\\n";
            } else if (c == '\\') {
                out += "\\\\";
            } else if (c.unicode() > 0x7E) {
                out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
            } else {
                out += c;
            }
        }
        return out;
    }
    static QString event(const char* type, int detail1, int detail2, const QString& text,
                         const QString& source) {
        return QStringList{type, QString::number(detail1), QString::number(detail2), text, source}.join('\t');
    }

private slots:
    void initTestCase() {
        listener_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        listener_.start("/usr/bin/python3", {HEXLINES_LISTENER});
        QVERIFY(listener_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(listener_.canReadLine(), 20000);
        QCOMPARE(listener_.readLine().trimmed(), QByteArray("ready"));
        window_ = std::make_unique<MainWindow>("UTF-8");
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
    }
    void cleanupTestCase() {
        window_.reset();
        listener_.kill();
        listener_.waitForFinished();
    }
    void init() { events_.clear(); }

    void typingDeletingUndoAndPasteAreHeardWithTheirTextAndOffset() {
        QApplication::setActiveWindow(window_.get());
        input()->setFocus();
        QTRY_VERIFY(input()->hasFocus());
        QTest::keyClicks(input(), "ab");
        QVERIFY(heard(event("object:text-changed:insert", 0, 1, "a", "Input")));
        QVERIFY(heard(event("object:text-changed:insert", 1, 1, "b", "Input")));
        QVERIFY(heard(event("object:text-caret-moved", 2, 0, "", "Input")));
        QTest::keyClick(input(), Qt::Key_Return);
        QVERIFY(heard(event("object:text-changed:insert", 2, 1, "\\n", "Input")));
        QInputMethodEvent hangul;  // a Hangul syllable as an input method commits it: one unit
        hangul.setCommitString(QString::fromUtf8("\xED\x95\x9C"));
        QApplication::sendEvent(input(), &hangul);
        QVERIFY(heard(event("object:text-changed:insert", 3, 1, "\\ud55c", "Input")));
        QTest::keyClick(input(), Qt::Key_Backspace);
        QTest::keyClick(input(), Qt::Key_Backspace);
        QVERIFY(heard(event("object:text-changed:delete", 3, 1, "\\ud55c", "Input")));
        QVERIFY(heard(event("object:text-changed:delete", 2, 1, "\\n", "Input")));
        QTest::keyClick(input(), Qt::Key_Z, Qt::ControlModifier);  // both deletes at once
        QVERIFY(heard(event("object:text-changed:insert", 2, 2, "\\n\\ud55c", "Input")));
        QApplication::clipboard()->setText("x\ny");
        QTest::keyClick(input(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(heard(event("object:text-changed:insert", 4, 3, "x\\ny", "Input")));
        QTest::keyClick(input(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(heard(event("object:text-selection-changed", 0, 0, "", "Input")));
        QTest::keyClick(input(), Qt::Key_Delete);
        QVERIFY(heard(event("object:text-changed:delete", 0, 7, "ab\\n\\ud55cx\\ny", "Input")));
        QCOMPARE(std::string(input()->bytes()), ""s);
    }

    void aConversionIsHeardInTheOutputAndTheLineLabelsReadTheirNumbers() {
        // The results end as the input does, without a break.
        input()->setBytes("616263\r\n4142");
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
        QVERIFY(heard(event("object:text-changed:insert", 0, 6, "abc\\nAB", "Output")));
        QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);  // replaces the result
        QVERIFY(heard(event("object:text-changed:delete", 0, 6, "abc\\nAB", "Output")));
        QVERIFY(heard(event("object:text-changed:insert", 0, 21, "363136323633\\n34313432", "Output")));
        // What came out is said on the button that has the focus: its
        // description changes, which Orca reads for the focused control
        // (asking the button for it: Qt sends no value with the event).
        const auto description = [](QPushButton* button) {
            return QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description);
        };
        QVERIFY(heard(event("object:property-change:accessible-description", 0, 0, "", "String -> Hex")));
        QCOMPARE(description(child<QPushButton>("Button1")), "2 lines");
        input()->setBytes("41\r\nyy\r\nzz");
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
        QVERIFY(heard(event("object:property-change:accessible-description", 0, 0, "", "Hex -> String")));
        QCOMPARE(description(child<QPushButton>("Button2")), "3 lines, 2 error lines");
        QTest::mouseClick(input()->viewport(), Qt::LeftButton, {}, input()->pointAt(1));
        QVERIFY(heard(event("object:property-change:accessible-name", 0, 0, "", "Input line 2")));
        QVERIFY(window_->isVisible());  // alive
    }

    // A byte order mark shows as a mark; readers get it as the character it
    // is (U+FEFF), one offset, as they get a control byte's mark as its
    // picture, at a text's start too.
    void aByteOrderMarkIsHeardAsItsCharacterAsAControlByteAsItsPicture() {
        input()->setBytes("EFBBBF41\r\n0041\r\n41EFBBBF");
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
        // The result, with or without a break after its last line.
        const QString result = "\\ufeffA\\n\\u2400A\\nA\\ufeff";
        const auto resultHeard = [&] {
            readEvents();
            return events_.contains(event("object:text-changed:insert", 0, 8, result, "Output")) ||
                   events_.contains(event("object:text-changed:insert", 0, 9, result + "\\n", "Output"));
        };
        QTRY_VERIFY(resultHeard());
        QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(output())->textInterface();
        QCOMPARE(reader->text(0, 3), QString(QChar(0xFEFF)) + "A\n");
    }

    void aJobsProgressIsReadAndTheFocusComesBackToTheAreaAfterIt() {
        const QTemporaryDir folder;
        const QByteArray fifo = QFile::encodeName(folder.filePath("fifo"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QApplication::setActiveWindow(window_.get());
        input()->setBytes("old");
        // Its dialog shows while the FIFO has no writer, its name (what it
        // does, and how far it has come) heard; then a writer comes and the
        // job ends.
        QString progressName;
        bool progressHeard = false;
        const AnswerOnShow<QProgressDialog> write([&](QProgressDialog* dialog) {
            progressName = dialog->accessibleName();
            progressHeard =
                heard(event("object:property-change:accessible-name", 0, 0, "", escaped(progressName))) &&
                heard(event(
                    "object:property-change:accessible-name", 0, 0, "",
                    escaped(progressName + "\n" + dialog->findChild<QLabel*>()->text().section('\n', 1))));
            const int descriptor = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            QVERIFY(descriptor >= 0);
            QCOMPARE(::write(descriptor, "61\n", 3), 3);
            ::close(descriptor);
        });
        answerFileDialogsDuring(QFile::decodeName(fifo),
                                [&] { child<QAction>("openFileAction")->trigger(); });
        QVERIFY2(progressName.startsWith("Opening \"" + QFile::decodeName(fifo) + "\""),
                 qPrintable(progressName));
        QVERIFY(progressHeard);
        QCOMPARE(std::string(input()->bytes()), "61\r\n"s);
        // The area has the focus again, and that is heard.
        QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        QTRY_COMPARE(QApplication::focusWidget(), input());
        QVERIFY(heard(event("object:state-changed:focused", 1, 0, "", "Input")));
    }

    void selectingSetsThePrimarySelectionAndTheMiddleButtonPastesIt() {
        QVERIFY(QApplication::clipboard()->supportsSelection());
        input()->setBytes("one two\r\nthree");
        QTest::mouseDClick(input()->viewport(), Qt::LeftButton, {}, input()->pointAt(0, 5));
        QTest::mouseRelease(input()->viewport(), Qt::LeftButton, {}, input()->pointAt(0, 5));
        QTRY_COMPARE(QApplication::clipboard()->text(QClipboard::Selection), QString("two"));
        QTest::mouseClick(input()->viewport(), Qt::MiddleButton, {}, input()->pointAt(1, 5));
        QCOMPARE(std::string(input()->bytes()), "one two\r\nthreetwo"s);
        // A triple click selects the row with its break, as Qt's editors do.
        const QPoint at = input()->pointAt(0, 1);
        QTest::mouseDClick(input()->viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(input()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(input()->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(QApplication::clipboard()->text(QClipboard::Selection), QString("one two\n"));
        // The read-only output sets the selection too but takes no paste.
        output()->setBytes("result");
        QTest::mouseDClick(output()->viewport(), Qt::LeftButton, {}, output()->pointAt(0, 2));
        QTest::mouseRelease(output()->viewport(), Qt::LeftButton, {}, output()->pointAt(0, 2));
        QTRY_COMPARE(QApplication::clipboard()->text(QClipboard::Selection), QString("result"));
        QTest::mouseClick(output()->viewport(), Qt::MiddleButton, {}, output()->pointAt(0, 6));
        QCOMPARE(std::string(output()->bytes()), "result"s);
    }
};

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setlocale(LC_ALL, "C.UTF-8");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);  // the test answers Qt's own file dialog
    QApplication application(argc, argv);
    ScreenReaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screen_reader_test.moc"
