#include "ui/main_window.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#endif

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "codec/errors.h"
#include "commands/line_break_style.h"
#include "encoding/code_page.h"
#include "platform/memory.h"
#include "platform/termination.h"
#include "text_view/edit_session.h"
#include "ui/amount_text.h"
#include "ui/announcer.h"
#include "ui/byte_text_edit.h"
#include "ui/find_dialog.h"
#include "ui/job_runner.h"
#include "ui/lenient_spin_box.h"
#include "ui/startup.h"
#include "ui/text_area_access.h"
#include "window_test_support.h"

using namespace hexlines;
using namespace std::string_literals;

namespace {

// A selection's or caret's two ends in bytes, as the areas count them.
using ByteRange = std::pair<std::size_t, std::size_t>;

// Text as the clipboard holds it on this system: lines end in CR LF on Windows.
QString clipboardLines(QString text) {
#ifdef _WIN32
    // Expects bare LF in the text: a CR LF already there would become CR CR LF.
    text.replace("\n", "\r\n");
#endif
    return text;
}

// The module a start-up failure names: the executable's file name, as the
// system shows it (with .exe on Windows).
QString moduleName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// An unreadable file gives a marker text rather than nothing, so it cannot pass for an empty file.
// For a FIFO this reads until the writer closes it.
std::string readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<cannot read " + path.toStdString() + ">";
    return file.readAll().toStdString();
}

// Replaces the whole content. The length comes from the string, so NUL bytes are written as well.
void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// What hexlines-cli writes for `input`.
std::string runCli(const QString& command, const std::string& input) {
    QProcess cli;
    cli.start(HEXLINES_CLI, {command});
    cli.write(input.data(), static_cast<qint64>(input.size()));
    // Ends the program's standard input; without it the program would wait for more and
    // waitForFinished() would run into its time limit.
    cli.closeWriteChannel();
    cli.waitForFinished();
    return cli.readAllStandardOutput().toStdString();
}

// A folder that takes no new files: by its permissions, or, for root, whom
// permissions do not stop, by the immutable attribute. Windows folders take
// new files whatever their read-only attribute: false there.
bool makeReadOnly(const QString& folder) {
#ifdef _WIN32
    (void)folder;
    return false;
#else
    // The execute permission stays, so files in the folder can still be reached and read.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() != 0) return true;
    // False where the file system knows no such attribute or the command cannot run; the caller
    // then leaves the read-only case out.
    return QProcess::execute("chattr", {"+i", folder}) == 0;
#endif
}

// Also runs on folders that were never made read-only, where it changes nothing that matters.
void makeWritable(const QString& folder) {
#ifndef _WIN32
    // The attribute goes first, because while it is set the permissions cannot be changed either.
    if (::geteuid() == 0) QProcess::execute("chattr", {"-i", folder});
#endif
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Made by init() for each test; a test that needs another code page puts a window of its own
    // here.
    std::unique_ptr<MainWindow> window_;

    template <typename T>
    T* child(const char* name) const {
        return namedChild<T>(window_.get(), name);
    }
    ByteTextEdit* inputEdit() const { return child<ByteTextEdit>("Memo1"); }
    ByteTextEdit* outputEdit() const { return child<ByteTextEdit>("Memo2"); }
    QPushButton* toHexButton() const { return child<QPushButton>("Button1"); }
    QPushButton* toTextButton() const { return child<QPushButton>("Button2"); }
    LenientSpinBox* startSpinBox() const { return child<LenientSpinBox>("SpinEdit1"); }
    QLabel* inputLineLabel() const { return child<QLabel>("Label1"); }
    QLabel* outputLineLabel() const { return child<QLabel>("Label2"); }
    QComboBox* codePageBox() const { return child<QComboBox>("codePageBox"); }
    QComboBox* formatBox() const { return child<QComboBox>("formatBox"); }
    QCheckBox* lowerCaseBox() const { return child<QCheckBox>("lowerCaseBox"); }
    QCheckBox* liveBox() const { return child<QCheckBox>("liveBox"); }
    QWidget* splitter() const { return child<QWidget>("Splitter1"); }
    QWidget* editorPanel() const { return child<QWidget>("Panel2"); }

    QAction* saveOutputAction() const { return child<QAction>("saveOutputAction"); }
    // The command column keeps the design's 137 pixels unless the check
    // box's label needs more, its whole text shown: with a wider system
    // font than the design's (wine's, say), the column widens by this.
    int columnWidening() const { return std::max(0, lowerCaseBox()->geometry().right() + 1 + 2 - 137); }
    // Save Output As into `path`, and the box it showed, if any.
    BoxSeen saveOutputAs(const QString& path) {
        return answerBoxesDuring(
            [&] { answerFileDialogsDuring(path, [&] { saveOutputAction()->trigger(); }); });
    }
    std::unique_ptr<QTemporaryDir> folderHolder_;
    QString folderPath() const { return folderHolder_->path(); }
    QString inFolder(const QString& name) const { return folderHolder_->filePath(name); }

    void pressSaveShortcut() { QTest::keyClick(toHexButton(), Qt::Key_S, Qt::ControlModifier); }
    // A literal's bytes, zero bytes included.
    template <std::size_t N>
    static QByteArray bytesOf(const char (&literal)[N]) {
        return {literal, N - 1};
    }
    QAction* lineBreaksAction() const { return child<QAction>("lineBreaksAction"); }
    // The style a user reads in the output's Line Breaks menu.
    static QString lineBreaks(LineBreakStyle style) {
        return style == LineBreakStyle::kCrLf ? QString("CR LF") : QString("LF");
    }
    QString checkedLineBreaks() const {
        QStringList checked;
        for (QAction* item : lineBreaksAction()->menu()->actions())
            if (item->isChecked()) checked << item->text().section(" (", 0, 0).remove('&');
        return checked.join('|');
    }
    // Chooses the output's line-break style from the keyboard: the context
    // menu, B for Line Breaks, then the style's letter. Gives the style that
    // was checked as the submenu opened.
    QString chooseOutputLineBreaks(Qt::Key styleKey) {
        QString before;
        const AnswerOnShow<QMenu> answer([&](QMenu* menu) {
            if (menu == lineBreaksAction()->menu()) {
                before = checkedLineBreaks();
                QTest::keyClick(menu, styleKey);
            } else {
                QTest::keyClick(menu, Qt::Key_B);
            }
        });
        const QPoint point(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, point,
                                outputEdit()->viewport()->mapToGlobal(point));
        QApplication::sendEvent(outputEdit()->viewport(), &event);
        QApplication::setActiveWindow(window_.get());  // the menu had it: the shortcuts need it back
        return before;
    }
    // Opens `path` with Open File in the input area's context menu shortcut.
    void openFileInInput(const QString& path) {
        QApplication::setActiveWindow(window_.get());  // as after the last dialog, for the shortcut
        inputEdit()->setFocus();
        const FileDialogSeen seen = answerFileDialogsDuring(
            path, [&] { QTest::keyClick(inputEdit(), Qt::Key_O, Qt::ControlModifier); });
        QCOMPARE(seen.count, 1);
    }
    // What the window told screen readers last.
    QString announced() const {
        auto* announcer = window_->findChild<Announcer*>("announcer");
        return announcer == nullptr
                   ? QString()
                   : QAccessible::queryAccessibleInterface(announcer)->text(QAccessible::Name);
    }

    static std::string textOf(const ByteTextEdit* edit) { return std::string(edit->bytes()); }
    void setInput(const std::string& text) { inputEdit()->setBytes(text); }
    std::string input() const { return textOf(inputEdit()); }
    std::string output() const { return textOf(outputEdit()); }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    void clickRow(ByteTextEdit* edit, long row) {
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, edit->pointAt(row));
    }
    // Picks the entry whose data is `data` in the drop-down as a user does:
    // opens its list with a click, walks to the entry with the arrow keys
    // and takes it with Enter.
    void chooseEntry(QComboBox* box, const QVariant& data) {
        const int index = box->findData(data);
        QVERIFY2(index >= 0, qPrintable(data.toString()));
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        const int steps = index - list->currentIndex().row();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
    }
    void chooseCodePage(const QString& name) { chooseEntry(codePageBox(), name); }
    void chooseFormat(HexFormat format) { chooseEntry(formatBox(), static_cast<int>(format)); }
    // What the code-page switch asked about bytes from outside.
    struct ReadingAsked {
        int count = 0;
        QString text;
        QString defaultButton;
        QStringList buttons;
    };
    // Chooses a code page and answers the question whether to read the
    // areas' bytes anew with the button named `answer`, or with Esc when
    // none is named.
    ReadingAsked chooseCodePageAnswering(const QString& name, const char* answer) {
        ReadingAsked asked;
        const AnswerOnShow<QMessageBox> reply([&](QMessageBox* box) {
            if (box->objectName() != "codePageReadingBox") return;
            ++asked.count;
            asked.text = box->text();
            asked.defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->objectName() : "";
            for (QAbstractButton* button : box->buttons()) asked.buttons << button->text();
            QApplication::setActiveWindow(box);
            if (answer == nullptr)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->findChild<QAbstractButton*>(answer)->click();
        });
        chooseCodePage(name);
        return asked;
    }
    // Types `utf8` as an input method commits it (as Hangul is typed).
    void typeInto(ByteTextEdit* area, const std::string& utf8) {
        area->setFocus();
        QInputMethodEvent event;
        event.setCommitString(QString::fromStdString(utf8));
        QApplication::sendEvent(area, &event);
    }

    // A point on row `row` (from 0) even where the text has fewer lines.
    static QPoint pointBelowText(const ByteTextEdit* edit, int row) {
        // Counts from the top of the viewport, so it holds only while the area is not scrolled.
        return {20, row * edit->lineHeight() + edit->lineHeight() / 2};
    }

private slots:
    void init() {
        // The title of the message boxes and the name checked below come from this, so it is set
        // before the window exists.
        setApplicationIdentity("/usr/bin/hexlines");
        folderHolder_ = std::make_unique<QTemporaryDir>();
        // The same text bytes on every system; the system's own code page
        // is the default of a window made without one.
        window_ = std::make_unique<MainWindow>("UTF-8");
        window_->show();
        // Qt's active window; a window manager may keep the system's focus
        // elsewhere (wine's windows under Xvfb), which the tests do not need.
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Keys and focus checks need the window to be active, and being exposed does not promise
        // that.
        QTRY_COMPARE(QApplication::activeWindow(), window_.get());
    }
    void cleanup() {
        // The window goes before the folder it may have used, and the folder is made writable
        // before it is removed: a test that failed half way may have left it read-only, and it
        // could not be emptied then.
        window_.reset();
        makeWritable(folderPath());
        folderHolder_.reset();
    }

    void showsTheDesignedWindowInItsInitialState() {
        QCOMPARE(window_->objectName(), QString("Form1"));
        QCOMPARE(window_->windowTitle(), QString("Form1"));
        QCOMPARE(window_->pos(), QPoint(192, 124));
        const int widening = columnWidening();
        QCOMPARE(child<QWidget>("Panel1")->width(), 137 + widening);
        QCOMPARE(inputEdit()->geometry(), QRect(1, 1, 933 - widening, 248));
        QCOMPARE(splitter()->geometry(), QRect(1, 249, 933 - widening, 3));
        QCOMPARE(outputEdit()->geometry(), QRect(1, 252, 933 - widening, 272));
        QCOMPARE(toHexButton()->text(), QString("String -> Hex"));
        QCOMPARE(toTextButton()->text(), QString("Hex -> String"));
        QCOMPARE(child<QLabel>("Label3")->text(), QString("Start:"));
        QVERIFY(inputEdit()->isEmpty());
        QVERIFY(outputEdit()->isEmpty());
        QVERIFY(outputEdit()->isReadOnly());
        QVERIFY(!inputEdit()->isReadOnly());
        QVERIFY(inputLineLabel()->text().isEmpty());
        QVERIFY(outputLineLabel()->text().isEmpty());
        QCOMPARE(startSpinBox()->value(), 1);
        QCOMPARE(QApplication::focusWidget(), toHexButton());
        QCOMPARE(QCoreApplication::applicationName(), QString("hexlines"));
        const QList<QSize> iconSizes = QGuiApplication::windowIcon().availableSizes();
        QVERIFY(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(256, 256)));

        QTest::keyClicks(outputEdit(), "typed");
        QVERIFY(outputEdit()->isEmpty());
    }

    void tabMovesTheFocusThroughTheControlsInDesignOrder() {
        QWidget* expected[] = {toTextButton(), startSpinBox(), codePageBox(), formatBox(),  lowerCaseBox(),
                               liveBox(),      inputEdit(),    outputEdit(),  toHexButton()};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus == next || focus->parentWidget() == next,
                     qPrintable(focus->metaObject()->className()));
        }
        QVERIFY(inputEdit()->isEmpty());  // Tab typed no tab
    }

    // Convert as You Type: the caret to the end of input line `line`, then
    // keys as a user types them.
    void typeAtEndOf(long line, const QString& keys) {
        inputEdit()->setFocus();
        inputEdit()->goToLine(line);
        QTest::keyClick(inputEdit(), Qt::Key_End);
        // A CR in `keys` is the Return key.
        const QStringList parts = keys.split('\r');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) QTest::keyClick(inputEdit(), Qt::Key_Return);
            QTest::keyClicks(inputEdit(), parts[i]);
        }
    }
    // What the last command's button gives for the input as it is now.
    std::string outputOfButton(QPushButton* button) {
        click(button);
        return output();
    }

    void convertAsYouTypeIsOffAtStartAndWaitsForACommand() {
        QVERIFY(!liveBox()->isChecked());
        QCOMPARE(liveBox()->accessibleName(), QString("Convert as you type"));
        QVERIFY(liveBox()->width() >= liveBox()->sizeHint().width());  // its text whole
        // In the left column's free space, over no other control.
        QVERIFY(child<QWidget>("Panel1")->rect().contains(liveBox()->geometry()));
        for (QWidget* other : child<QWidget>("Panel1")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != liveBox() && other->isVisible())
                QVERIFY2(!other->geometry().intersects(liveBox()->geometry()),
                         qPrintable(other->objectName()));
        QTest::keyClicks(inputEdit(), "abc");
        click(liveBox());
        QTest::keyClicks(inputEdit(), "d");
        QVERIFY(outputEdit()->isEmpty());  // no command has run yet
        click(toHexButton());
        QCOMPARE(output(), std::string("61626364"));
        typeAtEndOf(0, "e");
        QCOMPARE(output(), std::string("6162636465"));
        // Off, the output stays as it is.
        click(liveBox());
        typeAtEndOf(0, "f");
        QCOMPARE(output(), std::string("6162636465"));
    }

    void typingConvertsOnlyItsLineAndLeavesBothUndoHistoriesAlone() {
        setInput("616263\r\n41\r\n42");
        click(toTextButton());
        QCOMPARE(output(), std::string("abc\r\nA\r\nB"));
        click(liveBox());
        // A selection on the output's last line: a line not converted
        // again keeps it, and the view does not follow the typing.
        static_cast<TextAreaAccess*>(outputEdit())->selectBytes(8, 9);
        typeAtEndOf(0, "64");
        QCOMPARE(output(), std::string("abcd\r\nA\r\nB"));
        QCOMPARE(outputEdit()->editSession().SelectionStart(), std::size_t{9});
        QCOMPARE(outputEdit()->editSession().SelectionEnd(), std::size_t{10});
        QVERIFY(!outputEdit()->editSession().CanUndo());
        // The input's undo takes the typing back, and the output follows.
        QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(input(), std::string("616263\r\n41\r\n42"));
        QCOMPARE(output(), std::string("abc\r\nA\r\nB"));
        QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(output(), std::string("abcd\r\nA\r\nB"));
        // Ctrl+Z in the output changes nothing there.
        outputEdit()->setFocus();
        QTest::keyClick(outputEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(output(), std::string("abcd\r\nA\r\nB"));
    }

    void insertingAndRemovingLinesKeepsTheResultsInLine() {
        // A result holding CR LF takes two output rows, and the input's
        // final break gives the output one too.
        setInput("410D0A42\r\n43\r\n44\r\n");
        click(toTextButton());
        QCOMPARE(output(), std::string("A\r\nB\r\nC\r\nD\r\n"));
        click(liveBox());
        struct Edit {
            long line;
            QString keys;
            std::string expected;
        };
        const Edit edits[] = {
            {0, "\r45", "A\r\nB\r\nE\r\nC\r\nD\r\n"},
            {4, "46", "A\r\nB\r\nE\r\nC\r\nD\r\nF"},
            {0, "0D0A", "A\r\nB\r\n\r\nE\r\nC\r\nD\r\nF"},
        };
        for (const Edit& edit : edits) {
            typeAtEndOf(edit.line, edit.keys);
            QCOMPARE(QByteArray::fromStdString(output()), QByteArray::fromStdString(edit.expected));
        }
        // Lines joined and removed: Backspace at a line's start, a
        // selection of whole lines deleted.
        inputEdit()->goToLine(2);
        QTest::keyClick(inputEdit(), Qt::Key_Backspace);
        QCOMPARE(output(), std::string("A\r\nB\r\n\r\nEC\r\nD\r\nF"));
        inputEdit()->goToLine(1);
        QTest::keyClick(inputEdit(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(inputEdit(), Qt::Key_Delete);
        QCOMPARE(input(), std::string("410D0A420D0A\r\n44\r\n46"));
        QCOMPARE(output(), std::string("A\r\nB\r\n\r\nD\r\nF"));
        // The results are current, the moved ones too: the characters mark
        // their digits (line 2's 46 is F, at output byte 11).
        inputEdit()->setFocus();
        inputEdit()->goToLine(2);
        QTest::keyClick(inputEdit(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(inputEdit(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(outputEdit()->markedBytes(), ByteTextEdit::ByteRange(11, 12));
        // As the button gives it.
        const std::string live = output();
        QCOMPARE(outputOfButton(toTextButton()), live);
    }

    void aPairThatIsNoHexNumberShowsAsItsErrorLineWhileTyping() {
        setInput("41\r\n42");
        click(toTextButton());
        click(liveBox());
        const BoxSeen typing = answerBoxesDuring([&] { typeAtEndOf(0, "x2"); });
        QCOMPARE(typing.count, 0);
        QCOMPARE(output(), std::string("-- Error --:41x2\r\nB"));
        // The box comes from the button, which stops at that line.
        const BoxSeen button = answerBoxesDuring([&] { click(toTextButton()); });
        QCOMPARE(button.count, 1);
        QCOMPARE(button.text, QString("'$x2' is not a valid integer value."));
        QCOMPARE(output(), std::string());
        // The output out of step after the failure, the next edit converts
        // every line again, going on past that one.
        typeAtEndOf(1, "43");
        QCOMPARE(output(), std::string("-- Error --:41x2\r\nBC"));
    }

    void aLargePasteConvertsItsLinesAsAJob() {
        setInput("41\r\n0D0A\r\n42");
        click(toTextButton());
        click(liveBox());
        // More lines than the window's thread converts itself.
        QString pasted;
        for (int i = 0; i < 40'000; ++i)
            pasted += i % 2 == 0 ? QStringLiteral("43\n") : QStringLiteral("4x\n");
        QApplication::clipboard()->setText(pasted);
        inputEdit()->setFocus();
        inputEdit()->goToLine(1);
        QSignalSpy jobs(window_->findChild<JobRunner*>(), &JobRunner::runningChanged);
        QTest::keyClick(inputEdit(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(jobs.count() >= 2);  // a job started and ended
        QVERIFY(liveBox()->isChecked());
        std::string expected = "A\r\n";
        for (int i = 0; i < 40'000; ++i) expected += i % 2 == 0 ? "C\r\n" : "-- Error --:4x\r\n";
        expected += "\r\n\r\nB";
        QCOMPARE(output().size(), expected.size());
        QVERIFY(output() == expected);
    }

    void editsWhileOffAreCaughtUpWhenTurnedOn() {
        setInput("41\r\n42");
        click(toTextButton());
        typeAtEndOf(0, "\r43");
        QCOMPARE(output(), std::string("A\r\nB"));
        click(liveBox());
        QCOMPARE(output(), std::string("A\r\nC\r\nB"));
        typeAtEndOf(2, "44");
        QCOMPARE(output(), std::string("A\r\nC\r\nBD"));
    }

    void commandsConvertTheInputIntoTheOutput() {
        struct Case {
            QPushButton* button;
            std::string input;
            int start;
            std::string output;
        };
        const Case cases[] = {
            // The result ends as the input does: with a break or without.
            {toHexButton(), "abc\r\na\r\n\r\n a", 1, "616263\r\n61\r\n\r\n2061"},
            {toHexButton(), "abc\r\n\r\n", 1, "616263\r\n\r\n"},
            {toTextButton(), "  616263  \r\n6a\r\n0x4142", 1, "abc\r\n-- Error --:6a\r\nAB"},
            {toTextButton(), "41424344\r\n  41424344\r\n", 3, "BCD\r\nBCD\r\n"},
            {toTextButton(), "410042\r\n4\r\n42", 1, "A\0B\r\n\r\nB"s},
            {toTextButton(), "410D0A42", 1, "A\r\nB"},
            {toTextButton(), "410D0A42\r\n", 1, "A\r\nB\r\n"},
            {toHexButton(), "", 1, ""},  // the old output goes all the same
        };
        for (const auto& c : cases) {
            startSpinBox()->setValue(c.start);
            setInput(c.input);
            click(c.button);
            QCOMPARE(output(), c.output);
            QCOMPARE(input(), c.input);
        }
    }

    void typedAndPastedLineBreaksBecomeCrLf() {
        inputEdit()->setFocus();
        QTest::keyClicks(inputEdit(), "41");
        QTest::keyClick(inputEdit(), Qt::Key_Return);
        QTest::keyClicks(inputEdit(), "42");
        QCOMPARE(input(), "41\r\n42"s);
        QApplication::clipboard()->setText("43\n44\r45");
        QTest::keyClick(inputEdit(), Qt::Key_V, Qt::ControlModifier);
        click(toTextButton());
        QCOMPARE(output(), "A\r\nBC\r\nD\r\nE"s);
        // Pasting replaces the selection and is undone in one step.
        inputEdit()->selectAll();
        QTest::keyClick(inputEdit(), Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(input(), "43\r\n44\r\n45"s);
        QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(input(), "41\r\n4243\r\n44\r\n45"s);
        QTest::keyClicks(outputEdit(), "x");
        QTest::keyClick(outputEdit(), Qt::Key_V, Qt::ControlModifier);  // read-only: nothing pasted
        QCOMPARE(output(), "A\r\nBC\r\nD\r\nE"s);
    }

    void conversionFailureShowsOneBoxPerPressAndKeepsEarlierLines() {
        setInput("41\r\n4x\r\n42");
        for (int press = 0; press < 2; ++press) {
            const BoxSeen box = answerBoxesDuring([&] { click(toTextButton()); });
            QCOMPARE(box.count, 1);
            QCOMPARE(box.title, QString("hexlines"));
            QCOMPARE(box.text, QString("'$4x' is not a valid integer value."));
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.buttons, 1);
            QVERIFY(box.applicationModal);
            QVERIFY(box.textSelectable);
            QVERIFY(!box.busyCursor);
            QCOMPARE(box.copied, clipboardLines("---------------------------\n"
                                                "hexlines\n"
                                                "---------------------------\n"
                                                "'$4x' is not a valid integer value.\n"
                                                "---------------------------\n"
                                                "OK   \n"
                                                "---------------------------\n"));
            QCOMPARE(output(), "A\r\n"s);
        }
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        setInput("4142");
        click(toTextButton());
        QCOMPARE(output(), "AB"s);
    }

    void startFieldHoldsItsBoundsAndCountsUnreadableTextAsOne() {
        struct Case {
            const char* typed;
            int read;
            const char* shownAfterFocusLeaves;
        };
        // The range is 1 to 1024: numbers outside go to the nearer end, and text that is no number
        // counts as 1.
        const Case cases[] = {
            {"5", 5, "5"}, {"2000", 1024, "1024"}, {"0", 1, "1"}, {"-", 1, "1"}, {"", 1, "1"}};
        for (const auto& c : cases) {
            startSpinBox()->setFocus();
            startSpinBox()->selectAll();
            QTest::keyClick(startSpinBox(), Qt::Key_Delete);
            QTest::keyClicks(startSpinBox(), c.typed);
            // Read while the field still has the focus and shows the text as typed; a command
            // needs a usable number even then.
            QCOMPARE(startSpinBox()->readValue(), c.read);
            // Losing the focus is what makes the field rewrite its text to the number it stands
            // for.
            toHexButton()->setFocus();
            QCOMPARE(startSpinBox()->text(), QString(c.shownAfterFocusLeaves));
        }
        // In milliseconds: a held arrow button waits 400 before it repeats, and then steps every
        // 100.
        QCOMPARE(startSpinBox()->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold), 400);
        QCOMPARE(startSpinBox()->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate), 100);
        // Stepping past either end stays there and does not wrap round to the other.
        startSpinBox()->setValue(1024);
        QTest::keyClick(startSpinBox(), Qt::Key_Up);
        QCOMPARE(startSpinBox()->value(), 1024);
        startSpinBox()->setValue(1);
        QTest::keyClick(startSpinBox(), Qt::Key_Down);
        QCOMPARE(startSpinBox()->value(), 1);
    }

    void startValueCutsEachTrimmedLine() {
        setInput("0x4142\r\n410x42\r\n41424344");
        startSpinBox()->setValue(3);
        click(toTextButton());
        QCOMPARE(output(), "AB\r\nB\r\nBCD"s);
    }

    void leftClickShowsTheLineOfTheSelectionStart() {
        // Even an empty text has one line.
        clickRow(inputEdit(), 0);
        QCOMPARE(inputLineLabel()->text(), QString("1"));  // an empty area

        setInput("ab\r\n");
        // The text has two lines, the second one empty; a click on the fourth row falls to the
        // last line there is.
        QTest::mouseClick(inputEdit()->viewport(), Qt::LeftButton, {}, pointBelowText(inputEdit(), 3));
        QCOMPARE(inputLineLabel()->text(), QString("2"));

        setInput("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
        clickRow(inputEdit(), 2);
        QCOMPARE(inputLineLabel()->text(), QString("3"));
        // Each area has its own label, so a click in the input leaves the output's alone.
        QCOMPARE(outputLineLabel()->text(), QString(""));

        // A selection dragged upwards starts at its upper end.
        QWidget* view = inputEdit()->viewport();
        QTest::mousePress(view, Qt::LeftButton, {}, inputEdit()->pointAt(4));
        QTest::mouseMove(view, inputEdit()->pointAt(1));
        QTest::mouseRelease(view, Qt::LeftButton, {}, inputEdit()->pointAt(1));
        QCOMPARE(inputLineLabel()->text(), QString("2"));

        // Shift-click extends the selection from the caret.
        clickRow(inputEdit(), 4);
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, inputEdit()->pointAt(7));
        QCOMPARE(inputLineLabel()->text(), QString("5"));
    }

    void onlyALeftClickReleasedInsideTheTextAreaCounts() {
        setInput("1\r\n2\r\n3\r\n4\r\n5");
        clickRow(inputEdit(), 1);
        QCOMPARE(inputLineLabel()->text(), QString("2"));
        QWidget* view = inputEdit()->viewport();

        QTest::mousePress(view, Qt::LeftButton, {}, inputEdit()->pointAt(3));
        // Press inside and release 40 pixels outside: that is a drag and not a click, so the
        // number stays.
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() + 40, view->height() + 40));
        QCOMPARE(inputLineLabel()->text(), QString("2"));  // released outside

        QTest::mouseClick(view, Qt::RightButton, {}, inputEdit()->pointAt(4));
        QTest::mouseClick(view, Qt::MiddleButton, {}, inputEdit()->pointAt(4));
        QCOMPARE(inputLineLabel()->text(), QString("2"));

        inputEdit()->setFocus();
        // Moving the caret by keys and typing do not touch the label; only a click does.
        QTest::keyClick(inputEdit(), Qt::Key_Down);
        QTest::keyClick(inputEdit(), Qt::Key_PageDown);
        QTest::keyClicks(inputEdit(), "x");
        QCOMPARE(inputLineLabel()->text(), QString("2"));

        // Counts the signal itself, since the label would look the same after one click or two.
        QSignalSpy clicks(inputEdit(), &ByteTextEdit::clicked);
        // The event sequence of a real double click.
        const QPoint row5 = inputEdit()->pointAt(4);
        QTest::mouseClick(view, Qt::LeftButton, {}, row5);
        QTest::mousePress(view, Qt::LeftButton, {}, row5);
        QTest::mouseDClick(view, Qt::LeftButton, {}, row5);
        QTest::mouseRelease(view, Qt::LeftButton, {}, row5);
        // The whole sequence gives one clicked(): the second half of a double click is not another
        // click.
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(inputLineLabel()->text(), QString("5"));
    }

    void outputLineKeepsItsNumberWhenACommandRewritesTheOutput() {
        setInput("41\r\n42\r\n43\r\n44");
        click(toTextButton());
        clickRow(outputEdit(), 3);
        QCOMPARE(outputLineLabel()->text(), QString("4"));
        setInput("41");
        click(toTextButton());
        QCOMPARE(output(), "A"s);
        QCOMPARE(outputLineLabel()->text(), QString("4"));
        QCOMPARE(inputLineLabel()->text(), QString(""));
    }

    void lineLabelsGrowToTheLeftKeepingTheirRightEdge() {
        std::string many;
        for (int i = 0; i < 12345; ++i) many += "x\r\n";
        setInput(many);
        inputEdit()->goToLine(12344);
        clickRow(inputEdit(), 12344);
        QCOMPARE(inputLineLabel()->text(), QString("12345"));
        // QRect::right() is one less than the true edge, so the label ends at 130 whatever its
        // width.
        QCOMPARE(inputLineLabel()->geometry().right() + 1, 130);
    }

    void splitterDragResizesTheInputWithinItsLimits() {
        // The input may grow until 33 pixels of the panel are left for the rest.
        const int maxHeight = editorPanel()->height() - 33;
        QCOMPARE(maxHeight, 492);
        struct Case {
            int dy;
            int height;
        };
        // Each drag starts from the height the one before left: 248 + 50 = 298, then 98, then 31.
        // One less than 31 closes the area to 0; 1000 is held at 492, and 492 - 462 = 30 closes it
        // again.
        const Case cases[] = {{50, 298}, {-200, 98}, {-67, 31}, {-1, 0}, {40, 40}, {1000, 492}, {-462, 0}};
        for (const auto& c : cases) {
            const QPoint start(100, 1);
            QTest::mousePress(splitter(), Qt::LeftButton, {}, start);
            QTest::mouseMove(splitter(), start + QPoint(0, c.dy));
            QTest::mouseRelease(splitter(), Qt::LeftButton, {}, start + QPoint(0, c.dy));
            QCOMPARE(inputEdit()->height(), c.height);
            // The panel has a border of one pixel, so the splitter lies at 1 plus the input's
            // height.
            QCOMPARE(splitter()->y(), 1 + c.height);
            // One pixel because bottom() is one less than the true edge, and one for the panel's
            // border.
            QCOMPARE(outputEdit()->geometry().bottom() + 2, editorPanel()->height());
        }
    }

    void longLinesDoNotWrap() {
        setInput(std::string(5000, '7') + "\r\n8");
        inputEdit()->setHorizontalOffset(20000);
        QTest::mouseClick(inputEdit()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
        QCOMPARE(inputLineLabel()->text(), QString("1"));
        QCOMPARE(inputEdit()->cursorLine(), 0);
        QVERIFY(inputEdit()->cursorColumn() > 1000);
        QCOMPARE(splitter()->cursor().shape(), Qt::SizeVerCursor);
    }

    void escapeDuringASplitterDragLeavesTheHeights() {
        const QPoint start(100, 1);
        QTest::mousePress(splitter(), Qt::LeftButton, {}, start);
        QTest::mouseMove(splitter(), start + QPoint(0, 80));
        QCOMPARE(inputEdit()->height(), 248);  // applied only on release
        // Goes to the control with the focus and not to the splitter, as a real key would during
        // the drag.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The button comes up after the drag was cancelled, so this release must not apply the 80
        // pixels.
        QTest::mouseRelease(splitter(), Qt::LeftButton, {}, start + QPoint(0, 80));
        QCOMPARE(inputEdit()->height(), 248);
    }

    void textAreasOfferTheUsualContextMenu() {
        struct Case {
            ByteTextEdit* edit;
            QStringList actions;
        };
        const Case cases[] = {
            {inputEdit(),
             {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "&Delete", "Select &All", "Zoom &In", "&Zoom Out",
              "R&eset Zoom", "&Open File…", "&Find…", "Find Ne&xt", "Find Pre&vious", "&Go to Line…",
              "Scro&ll Together", "Sa&y Caret Details"}},
            {outputEdit(),
             {"&Copy", "Select &All", "Zoom &In", "&Zoom Out", "R&eset Zoom", "&Save Output As…",
              "Line &Breaks", "&Find…", "Find Ne&xt", "Find Pre&vious", "&Go to Line…", "Scro&ll Together",
              "Sa&y Caret Details"}},
        };
        for (const auto& c : cases) {
            // Each letter takes the user to one item, the submenu's too.
            const QStringList clashes = mnemonicClashesInContextMenuOf(c.edit);
            QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join("; ")));
            QCOMPARE(contextMenuOf(c.edit), c.actions);
        }
    }

    void screenReadersSeeTextCaretAndLinesInCharacters() {
        setInput("ab\r\n\xED\x95\x9C\xEA\xB8\x80\r\nz");  // a line of two Hangul syllables
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(inputEdit());
        QVERIFY(accessible != nullptr);
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text != nullptr);
        // Rows joined by "\n", as Qt's editors give them: one unit per break.
        QCOMPARE(text->characterCount(), 7);
        QCOMPARE(accessible->text(QAccessible::Value), QString::fromUtf8("ab\n\xED\x95\x9C\xEA\xB8\x80\nz"));
        QCOMPARE(text->text(3, 5), QString::fromUtf8("\xED\x95\x9C\xEA\xB8\x80"));
        int start = -1, end = -1;
        QCOMPARE(text->textAtOffset(4, QAccessible::LineBoundary, &start, &end),
                 QString::fromUtf8("\xED\x95\x9C\xEA\xB8\x80"));
        QCOMPARE(start, 3);
        QCOMPARE(end, 5);
        text->setCursorPosition(5);
        QCOMPARE(inputEdit()->cursorLine(), 1);
        QCOMPARE(inputEdit()->cursorColumn(), 2);
        QCOMPARE(text->cursorPosition(), 5);
        text->setSelection(0, 1, 4);
        text->selection(0, &start, &end);
        QCOMPARE(start, 1);
        QCOMPARE(end, 4);
        // The input area is editable through the interface too; the output is not.
        QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
        QVERIFY(editable != nullptr);
        editable->replaceText(0, 2, "xyz");
        QCOMPARE(std::string(inputEdit()->bytes()), "xyz\r\n\xED\x95\x9C\xEA\xB8\x80\r\nz"s);
        QVERIFY(QAccessible::queryAccessibleInterface(outputEdit())->editableTextInterface() == nullptr);
        QVERIFY(accessible->state().editable);
        QVERIFY(QAccessible::queryAccessibleInterface(outputEdit())->state().readOnly);
    }

    void screenReadersHearWhatACommandMadeWithoutTheFocusMoving() {
        // A notification shows with what the command made as its name:
        // readers speak a notification as it shows.
        setInput("616263\r\nzz");
        toTextButton()->setFocus();
        QTest::keyClick(toTextButton(), Qt::Key_Space);
        auto* announcer = window_->findChild<Announcer*>("announcer");
        QVERIFY(announcer != nullptr);
        QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(announcer);
#ifdef _WIN32
        QCOMPARE(notice->role(), QAccessible::AlertMessage);  // an alert, which NVDA reads as it shows
#else
        QCOMPARE(notice->role(), QAccessible::Notification);
#endif
        QCOMPARE(notice->text(QAccessible::Name), QString("2 lines, 1 error line"));
        QVERIFY(announcer->isVisible());
        // The same words again show again.
        int shows = 0;
        const AnswerOnShow<Announcer> count([&](Announcer*) { ++shows; });
        QTest::keyClick(toTextButton(), Qt::Key_Space);
        QTRY_COMPARE(shows, 1);
        QCOMPARE(QApplication::focusWidget(), toTextButton());
    }

    void screenReadersTellTheControlsApart() {
        struct Case {
            QWidget* widget;
            QString name;
        };
        const Case cases[] = {
            {inputEdit(), "Input"},
            {outputEdit(), "Output"},
            {startSpinBox(), "Start"},
            {inputLineLabel(), "Input line"},  // no number before the first click
            {outputLineLabel(), "Output line"},
            {toHexButton(), "String -> Hex"},
        };
        for (const auto& c : cases) {
            QCOMPARE(QAccessible::queryAccessibleInterface(c.widget)->text(QAccessible::Name), c.name);
        }
        QCOMPARE(child<QLabel>("Label3")->buddy(), startSpinBox());
        // The panels are panes: as frames (a window's role) a screen reader
        // takes them for inactive windows and ignores the controls inside.
        for (const char* panel : {"Panel1", "Panel2"})
            QCOMPARE(QAccessible::queryAccessibleInterface(child<QWidget>(panel))->role(), QAccessible::Pane);
        // A line label is read with its number (the screen-reader test hears it change).
        setInput("a\r\nb\r\nc\r\nd");
        QTest::mouseClick(inputEdit()->viewport(), Qt::LeftButton, {}, inputEdit()->pointAt(3));
        QCOMPARE(QAccessible::queryAccessibleInterface(inputLineLabel())->text(QAccessible::Name),
                 QString("Input line 4"));
    }

    void plainsErrorLinesThatAnotherFormatReadsAreNamedWithTheWayToUseIt() {
        auto* hint = child<QWidget>("formatHint");
        auto* said = child<QLabel>("formatHintText");
        auto* use = child<QPushButton>("formatHintButton");
        QVERIFY(!hint->isVisible());
        // Spaced and lower-case hex are error lines under Plain; "zz" reads
        // under no format.
        setInput("41 42 43\r\n0a 0b\r\nzz\r\n4142\r\n");
        click(toTextButton());
        QVERIFY(output().starts_with("-- Error --:41 42 43\r\n-- Error --:0a 0b\r\n-- Error --:zz\r\nAB"));
        QVERIFY(hint->isVisible());
        QCOMPARE(said->text(), QString("2 lines read as Spaced"));
        QCOMPARE(use->text(), QString("&Use Spaced"));
        // In the free space below the output line number, whole, moving
        // nothing that was there.
        QVERIFY(hint->geometry().top() > outputLineLabel()->geometry().bottom());
        QVERIFY(child<QWidget>("Panel1")->rect().contains(hint->geometry()));
        QVERIFY(use->geometry().bottom() < hint->height());
        QCOMPARE(lowerCaseBox()->pos(), QPoint(4, 222));
        QVERIFY(child<QWidget>("Panel1")->contentsRect().contains(lowerCaseBox()->geometry()));
        // Screen readers hear it with what the command made.
        auto* announcer = window_->findChild<Announcer*>("announcer");
        QCOMPARE(QAccessible::queryAccessibleInterface(announcer)->text(QAccessible::Name),
                 QString("4 lines, 3 error lines. 2 lines read as Spaced"));
        // The keyboard reaches the action after the format's controls and
        // Convert as you type.
        lowerCaseBox()->setFocus();
        QTest::keyClick(lowerCaseBox(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), liveBox());
        QTest::keyClick(liveBox(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), use);

        // The action chooses the format and reads the input again.
        QTest::keyClick(use, Qt::Key_Space);
        QCOMPARE(formatBox()->currentData().toInt(), static_cast<int>(HexFormat::kSpaced));
        QVERIFY(output().starts_with("ABC\r\n\n\v\r\n-- Error --:zz\r\nAB"));
        QVERIFY(!hint->isVisible());
        QCOMPARE(QApplication::focusWidget(), toTextButton());

        // Under Plain again: one line reads as C bytes; none for lines no
        // format reads, nor for String -> Hex; choosing a format hides it.
        chooseFormat(HexFormat::kPlain);
        setInput("0x41, 0x42\r\nzz\r\n");
        click(toTextButton());
        QCOMPARE(said->text(), QString("1 line reads as C bytes"));
        setInput("zz\r\n");
        click(toTextButton());
        QVERIFY(!hint->isVisible());
        setInput("41:42\r\n");
        click(toTextButton());
        QCOMPARE(said->text(), QString("1 line reads as Colons"));
        click(toHexButton());
        QVERIFY(!hint->isVisible());
        click(toTextButton());
        QVERIFY(hint->isVisible());
        chooseFormat(HexFormat::kEscaped);
        QVERIFY(!hint->isVisible());

        // While a job runs it takes no click, as the panel it lies over.
        chooseFormat(HexFormat::kPlain);
        std::string many;
        for (int i = 0; i < 1000000; ++i) many += "41 42\r\n";
        setInput(many);
        click(toTextButton());
        QVERIFY(use->isVisible() && use->isEnabled());
        bool seenBusy = false;
        QTimer::singleShot(0, window_.get(),
                           [&] { seenBusy = !use->isEnabled() && !toHexButton()->isEnabled(); });
        click(toTextButton());
        QVERIFY(seenBusy);
        QVERIFY(use->isEnabled());
        QCOMPARE(said->text(), QString("1,000,000 lines read as Spaced"));

        // The check box says what it changes: writing only.
        QVERIFY2(lowerCaseBox()->toolTip().startsWith("Writing only"), qPrintable(lowerCaseBox()->toolTip()));
        QCOMPARE(lowerCaseBox()->accessibleDescription(), lowerCaseBox()->toolTip());
    }

    void theCodePageDropDownListsTheSystemsFirstThenTheOthers() {
        // Replaces the shared window by one made without a code page, so that the system's own is
        // the default.
        window_ = std::make_unique<MainWindow>();
        QComboBox* box = codePageBox();
        QCOMPARE(child<QLabel>("codePageLabel")->text(), QString("Code page:"));
        QCOMPARE(child<QLabel>("codePageLabel")->buddy(), box);
        QCOMPARE(box->accessibleName(), QString("Code page"));
        QCOMPARE(box->geometry(), QRect(4, 150, 129, 22));
        QCOMPARE(box->currentIndex(), 0);
        const std::string system = CodePage::ForCurrentLocale().Name();
        QCOMPARE(box->currentData().toString().toStdString(), system);
        QVERIFY(box->currentText().startsWith("System: "));
        // The system's page comes first. The others follow in a fixed order, without the system's
        // own and without those that this system cannot convert.
        QStringList names, expected{QString::fromStdString(system)};
        for (int i = 0; i < box->count(); ++i) names << box->itemData(i).toString();
        for (const char* name : {"UTF-8", "949", "EUC-KR", "932", "936", "950", "1250"}) {
            if (name != system && FindOfferedCodePage(name)) expected << name;
        }
        // Only the head of the list has a fixed order here; the rest is looked up by name below.
        QCOMPARE(names.mid(0, expected.size()), expected);
        QVERIFY(names.contains("ISO-8859-15") && names.contains("KOI8-R") && names.contains("850"));
        // Listed once, even when it is the system's own page.
        QCOMPARE(names.count("UTF-8"), 1);
        QCOMPARE(names.count("949"), 1);
        // Japanese is found by its number, and the text adds the language and the common name.
        QCOMPARE(box->itemText(box->findData("932")), QString("932 (Japanese, Shift_JIS)"));
        // Nothing else moved for it.
        QCOMPARE(inputLineLabel()->y(), 112);
        QCOMPARE(outputLineLabel()->y(), 280);
        QCOMPARE(startSpinBox()->geometry(), QRect(64, 79, 69, 22));
    }

    void theFormatDropDownWritesAndReadsTheHexPeoplePaste() {
        QComboBox* box = formatBox();
        QCOMPARE(child<QLabel>("formatLabel")->text(), QString("Format:"));
        QCOMPARE(child<QLabel>("formatLabel")->buddy(), box);
        QCOMPARE(box->accessibleName(), QString("Format"));
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        QCOMPARE(items, QStringList({"Plain  414243", "Spaced  41 42 43", "Colons  41:42:43",
                                     "C bytes  0x41, 0x42, 0x43", "Escaped  \\x41\\x42\\x43",
                                     "URL  %41%42%43", "Dump  00000000: 41 42 43  ABC"}));
        // The open list shows the longest entry whole.
        QTest::mouseClick(box, Qt::LeftButton);
        QTRY_VERIFY(box->view()->isVisible());
        const int longest = box->view()->fontMetrics().horizontalAdvance(items.last());
        QVERIFY2(box->view()->viewport()->width() > longest, qPrintable(QString::number(longest)));
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(!lowerCaseBox()->isChecked());
        // Under the code page, above the output line number, nothing moved.
        QCOMPARE(codePageBox()->geometry(), QRect(4, 150, 129, 22));
        QVERIFY(box->y() > codePageBox()->geometry().bottom());
        QVERIFY(lowerCaseBox()->geometry().bottom() < outputLineLabel()->y());
        QCOMPARE(outputLineLabel()->y(), 280);

        chooseFormat(HexFormat::kCBytes);
        QTest::mouseClick(lowerCaseBox(), Qt::LeftButton, {}, QPoint(6, lowerCaseBox()->height() / 2));
        QVERIFY(lowerCaseBox()->isChecked());
        QCOMPARE(box->currentText(), QString("C bytes  0x41, 0x42, 0x43"));
        setInput("AB\xAB\r\n\r\nz");
        click(toHexButton());
        QCOMPARE(output(), "0x41, 0x42, 0xab\r\n\r\n0x7a"s);
        setInput(" 0x41, 0x42, 0xab \r\n%7A\r\n41x2");
        click(toTextButton());  // no box for '41x2' here: an error line
        QCOMPARE(output(), "AB\xAB\r\nz\r\n-- Error --:41x2"s);

        // A dump writes and reads dump lines: an xxd line and hexdump's
        // closing offset read, a line that is no dump line is an error line.
        chooseFormat(HexFormat::kDump);
        QCOMPARE(box->currentText(), QString("Dump  00000000: 41 42 43  ABC"));
        setInput("AB\xAB\r\n\r\n1 ");
        click(toHexButton());
        QCOMPARE(output(), "00000000: 41 42 ab  AB.\r\n\r\n00000000: 31 20  1 "s);
        setInput("00000000: 3132 3334 0a                1234.\r\n00000005\r\n41 42");
        click(toTextButton());
        QCOMPARE(output(), "1234\n\r\n\r\n-- Error --:41 42"s);

        // Plain is today's reading, untouched.
        chooseFormat(HexFormat::kPlain);
        setInput("41 42\r\n4142");
        click(toTextButton());
        QCOMPARE(output(), "-- Error --:41 42\r\nAB"s);
    }

    void bothCommandsUseTheChosenCodePageAndTheTextStaysTheSame() {
        const std::string hangul = "\xED\x95\x9C\xEA\xB8\x80";  // 한글 in UTF-8
        typeInto(inputEdit(), hangul);
        click(toHexButton());
        QCOMPARE(output(), "ED959CEAB880"s);

        // Typed text keeps its characters without a question.
        QCOMPARE(chooseCodePageAnswering("949", "readBytesButton").count, 0);
        QCOMPARE(codePageBox()->currentData().toString(), QString("949"));
        QCOMPARE(input(), "\xC7\xD1\xB1\xDB"s);  // the same two syllables, now in 949
        QCOMPARE(inputEdit()->codePage().ToText(inputEdit()->bytes()), hangul);
        click(toHexButton());
        QCOMPARE(output(), "C7D1B1DB"s);

        // The unmapped pair and a lone lead byte are marked byte by byte;
        // nothing after them is lost.
        setInput("C7D1B1DB\r\nA2E841C7\r\n42");
        click(toTextButton());
        QCOMPARE(output(),
                 "\xC7\xD1\xB1\xDB\r\n\xA2\xE8"
                 "A\xC7\r\nB"s);
        outputEdit()->selectAll();
        outputEdit()->copy();
        QCOMPARE(QApplication::clipboard()->text(),
                 clipboardLines(QString::fromUtf8(hangul + "\n\xEF\xBF\xBD\xEF\xBF\xBD"
                                                           "A\xEF\xBF\xBD\nB")));

        // Back to the system's, keeping the characters: the output's marks
        // stay the bytes they were.
        QCOMPARE(chooseCodePageAnswering("UTF-8", "keepCharactersButton").count, 1);
        QCOMPARE(codePageBox()->currentData().toString(), QString("UTF-8"));
        QCOMPARE(output(),
                 "\xED\x95\x9C\xEA\xB8\x80\r\n\xA2\xE8"
                 "A\xC7\r\nB"s);
    }

    void aCaretStaysOnItsCharacterWhenTheCodePageChanges() {
        // 한글 abc, the caret after 글 and "ab" selected in the output.
        typeInto(inputEdit(), "\xED\x95\x9C\xEA\xB8\x80 abc");
        click(toHexButton());
        const auto session = [](ByteTextEdit* area) -> const EditSession& {
            return static_cast<const TextAreaAccess*>(area)->editSession();
        };
        static_cast<TextAreaAccess*>(inputEdit())->selectBytes(6, 6);
        static_cast<TextAreaAccess*>(outputEdit())->selectBytes(2, 6);
        chooseCodePage("949");
        QCOMPARE(input(), "\xC7\xD1\xB1\xDB abc"s);
        QCOMPARE(session(inputEdit()).Cursor(), 4u);  // still after 글
        QCOMPARE(std::pair(session(outputEdit()).Anchor(), session(outputEdit()).Cursor()), ByteRange(2, 6));
        chooseCodePage("UTF-8");
        QCOMPARE(session(inputEdit()).Cursor(), 6u);

        // A character that becomes '?' (one unit for two) moves no caret on
        // a later row.
        setInput("\xF0\x9F\x98\x80\r\n\xED\x95\x9C\xEA\xB8\x80 abc");
        static_cast<TextAreaAccess*>(inputEdit())->selectBytes(12, 12);
        const AnswerOnShow<QMessageBox> agree([](QMessageBox* box) {
            if (box->objectName() != "codePageLossBox") return;
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::AcceptRole) button->click();
            }
        });
        chooseCodePageAnswering("949", "keepCharactersButton");
        QCOMPARE(input(), "?\r\n\xC7\xD1\xB1\xDB abc"s);
        QCOMPARE(session(inputEdit()).Cursor(), 7u);  // still after 글
    }

    void aCodePageThatCannotHoldTheTextIsOnlyTakenWhenTheUserAgrees() {
        typeInto(inputEdit(), "caf\xC3\xA9 \xED\x95\x9C");  // café 한
        for (const bool agree : {false, true}) {
            QString question;
            const AnswerOnShow<QMessageBox> answer([&](QMessageBox* box) {
                question = box->text();
                for (QAbstractButton* button : box->buttons()) {
                    if ((box->buttonRole(button) == QMessageBox::AcceptRole) == agree) button->click();
                }
            });
            chooseCodePage("1252");
            QTRY_VERIFY(!question.isEmpty());
            QCOMPARE(question,
                     QString("The text areas hold a character that 1252 (Western European) cannot hold; it "
                             "would become '?'."));
            if (!agree) {
                QCOMPARE(codePageBox()->currentData().toString(), QString("UTF-8"));
                QCOMPARE(input(), "caf\xC3\xA9 \xED\x95\x9C"s);
            }
        }
        QCOMPARE(codePageBox()->currentData().toString(), QString("1252"));
        QCOMPARE(input(), "caf\xE9 ?"s);
        click(toHexButton());
        QCOMPARE(output(), "636166E9203F"s);
    }

    void aFileJustOpenedIsReadAnewInTheChosenCodePageWithItsBytesAndHistory() {
        // 한글 and 한 in CP949, opened under UTF-8, where they show as marks
        // and a character that is no Hangul.
        const std::string cp949 = "\xC7\xD1\xB1\xDB\r\n\xC7\xD1\r\n";
        writeFile(inFolder("korean.txt"), cp949);
        typeInto(inputEdit(), "typed");
        const auto open = [&] {
            answerFileDialogsDuring(inFolder("korean.txt"),
                                    [&] { child<QAction>("openFileAction")->trigger(); });
        };
        open();
        QCOMPARE(input(), cp949);

        // Cancel (Esc) changes nothing.
        ReadingAsked asked = chooseCodePageAnswering("949", nullptr);
        QCOMPARE(asked.count, 1);
        QCOMPARE(asked.text,
                 QString("The text areas hold bytes from a file, a paste or a command. Read these "
                         "bytes anew as 949, or keep the characters they show and write them in 949?"));
        QVERIFY2(asked.buttons.contains("&Read the Bytes as 949") &&
                     asked.buttons.contains("&Keep the Characters"),
                 qPrintable(asked.buttons.join('|')));
        QCOMPARE(codePageBox()->currentData().toString(), QString("UTF-8"));
        QCOMPARE(input(), cp949);

        // Just after Open File, reading the bytes anew is the default: every
        // byte stays, the text shows Hangul, and the commands read the same bytes.
        asked = chooseCodePageAnswering("949", "readBytesButton");
        QCOMPARE(asked.defaultButton, QString("readBytesButton"));
        QCOMPARE(codePageBox()->currentData().toString(), QString("949"));
        QCOMPARE(input(), cp949);
        QCOMPARE(inputEdit()->codePage().ToText(inputEdit()->bytes()),
                 "\xED\x95\x9C\xEA\xB8\x80\r\n\xED\x95\x9C\r\n"s);
        click(toHexButton());
        QCOMPARE(output(), "C7D1B1DB\r\nC7D1\r\n"s);
        // Still the file as it was opened: reading it as yet another code
        // page is asked with the same default.
        QCOMPARE(chooseCodePageAnswering("932", "readBytesButton").defaultButton, QString("readBytesButton"));
        QCOMPARE(input(), cp949);
        QCOMPARE(chooseCodePageAnswering("949", "readBytesButton").count, 1);

        // The history is the same bytes: undo gives back what was typed, redo the file.
        inputEdit()->setFocus();
        QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(input(), "typed"s);
        QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(input(), cp949);

        // An edited file is the user's text: keeping its characters is the
        // default, and it writes them in the new code page's bytes.
        asked = chooseCodePageAnswering("UTF-8", "keepCharactersButton");
        QCOMPARE(asked.defaultButton, QString("keepCharactersButton"));
        QCOMPARE(input(), "\xED\x95\x9C\xEA\xB8\x80\r\n\xED\x95\x9C\r\n"s);

        // Keeping the characters of the file read as UTF-8 is what the
        // switch did before: the character 949 cannot hold becomes '?' once
        // the user agrees, the bytes that were no character stay.
        open();
        BoxSeen losses;
        const AnswerOnShow<QMessageBox> agree([&](QMessageBox* box) {
            if (box->objectName() != "codePageLossBox") return;
            ++losses.count;
            losses.text = box->text();
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::AcceptRole) button->click();
            }
        });
        chooseCodePageAnswering("949", "keepCharactersButton");
        QCOMPARE(losses.count, 1);
        QCOMPARE(input(), "\xC7?\xDB\r\n\xC7\xD1\r\n"s);
    }

    void aResultIsReadAnewByDefaultAPasteKeepsItsCharactersAndASCIIAsksNothing() {
        // A command's result is bytes nobody typed.
        typeInto(inputEdit(), "C7D1B1DB");
        click(toTextButton());
        // Whether a break ends the result is the input's to say.
        const std::string result = output();
        QVERIFY(result.starts_with("\xC7\xD1\xB1\xDB"));
        ReadingAsked asked = chooseCodePageAnswering("949", "readBytesButton");
        QCOMPARE(asked.defaultButton, QString("readBytesButton"));
        QCOMPARE(output(), result);
        QVERIFY(
            outputEdit()->codePage().ToText(outputEdit()->bytes()).starts_with("\xED\x95\x9C\xEA\xB8\x80"));
        // Save writes the bytes the command made.
        QVERIFY(saveOutputAction()->isEnabled());
        const QString saved = inFolder("result.bin");
        answerFileDialogsDuring(saved, [&] { saveOutputAction()->trigger(); });
        QVERIFY(readFile(saved).starts_with("\xC7\xD1\xB1\xDB"));

        // A paste is text the user has seen: keeping it is the default.
        QApplication::clipboard()->setText(QString::fromUtf8("\xED\x95\x9C"));  // 한
        inputEdit()->clear();
        inputEdit()->setFocus();
        QTest::keyClick(inputEdit(), Qt::Key_V, Qt::ControlModifier);
        outputEdit()->clear();
        asked = chooseCodePageAnswering("UTF-8", "keepCharactersButton");
        QCOMPARE(asked.defaultButton, QString("keepCharactersButton"));
        QCOMPARE(input(), "\xED\x95\x9C"s);
        QApplication::clipboard()->clear();

        // Bytes that read alike in both code pages (a file of ASCII hex, its
        // result) leave nothing to ask.
        writeFile(inFolder("hex.txt"), "414243\r\n");
        answerFileDialogsDuring(inFolder("hex.txt"), [&] { child<QAction>("openFileAction")->trigger(); });
        click(toTextButton());
        const std::string abc = output();
        QCOMPARE(chooseCodePageAnswering("949", "readBytesButton").count, 0);
        QCOMPARE(input(), "414243\r\n"s);
        QCOMPARE(output(), abc);
    }

    void aLargeTextsCodePageIsLookedAtOffTheWindowsThreadAndEscapeChangesNothing() {
        std::string lines;
        for (int i = 0; i < 2000000; ++i) lines += "0123456789abcdef\r\n";
        lines += "\xC7\xD1\r\n";
        setInput(lines);
        bool seenRunning = false;
        QTimer::singleShot(0, window_.get(), [&] {
            seenRunning = !codePageBox()->isEnabled() && inputEdit()->isReadOnly();
            QTest::keyClick(inputEdit(), Qt::Key_Escape);
        });
        QCOMPARE(chooseCodePageAnswering("949", "readBytesButton").count, 0);
        QVERIFY(seenRunning);
        QCOMPARE(codePageBox()->currentData().toString(), QString("UTF-8"));
        QCOMPARE(input(), lines);
        QCOMPARE(chooseCodePageAnswering("949", "readBytesButton").count, 1);
        QCOMPARE(input(), lines);
        QCOMPARE(inputEdit()->codePage().Name(), "949"s);
    }

    void theCodePageCanBeChosenAtStartUp() {
        QCOMPARE(codePageOfArguments({"hexlines"}), ""s);
        QCOMPARE(codePageOfArguments({"hexlines", "--code-page", "cp949"}), "949"s);
        QCOMPARE(codePageOfArguments({"hexlines", "--code-page=shift_jis"}), "932"s);
        for (const QStringList& bad :
             {QStringList{"hexlines", "--code-page"}, {"hexlines", "--code-page", "nope"}}) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, codePageOfArguments(bad));
        }
        try {
            codePageOfArguments({"hexlines", "--code-page", "nope"});
        } catch (const std::invalid_argument& failure) {
            const std::string message = failure.what();
            QVERIFY2(message.starts_with("Unknown code page 'nope'. Known code pages: ") &&
                         message.find("UTF-8") != std::string::npos &&
                         message.find("949") != std::string::npos,
                     message.c_str());
        }
        int exitCode = -1;
        const BoxSeen box =
            answerBoxesDuring([&] { exitCode = reportUsageFailure("Unknown code page 'nope'."); });
        QCOMPARE(exitCode, 2);
        QCOMPARE(box.text, QString("Unknown code page 'nope'."));

        window_ = std::make_unique<MainWindow>("949");
        window_->show();
        QCOMPARE(codePageBox()->currentData().toString(), QString("949"));
        setInput("\xC7\xD1");
        click(toHexButton());
        QCOMPARE(output(), "C7D1"s);
    }

    void savedOutputHoldsTheResultBytesExactly() {
        QVERIFY(!saveOutputAction()->isEnabled());  // nothing to save yet
        QVERIFY(!lineBreaksAction()->isEnabled());
        // Results holding 00, FF, CR LF, a lone CR and a lone LF, of typed
        // lines: the breaks between them in the platform's style, the
        // decoded CR LF as it is, and none behind the last line, which had
        // none.
        setInput("4100FF0D0A42\r\n0D410A\r\n43");
        click(toTextButton());
        QVERIFY(saveOutputAction()->isEnabled());
        const QString path = inFolder("out.bin");
        const FileDialogSeen dialog = answerFileDialogsDuring(path, [&] { pressSaveShortcut(); });
        QCOMPARE(dialog.count, 1);
#ifdef _WIN32
        QCOMPARE(readFile(path), "A\0\xFF\r\nB\r\n\rA\n\r\nC"s);
        QCOMPARE(announced(), "Saved \"" + QDir::toNativeSeparators(path) + "\" with CR LF line breaks.");
#else
        QCOMPARE(readFile(path), "A\0\xFF\r\nB\n\rA\n\nC"s);
        QCOMPARE(announced(), "Saved \"" + path + "\" with LF line breaks.");
#endif
        // In CR LF, the bytes the CLI writes, which keeps the input's breaks.
        QCOMPARE(chooseOutputLineBreaks(Qt::Key_C), QString(lineBreaks(PlatformLineBreakStyle())));

        // The dialog opens where the last file went; the context menu saves too.
        const QString again = inFolder("again.bin");
        const FileDialogSeen second = answerFileDialogsDuring(again, [&] { saveOutputAction()->trigger(); });
        QCOMPARE(second.folder, folderPath());
        QCOMPARE(readFile(again), runCli("from-hex", "4100FF0D0A42\r\n0D410A\r\n43"));
        QCOMPARE(readFile(again), "A\0\xFF\r\nB\r\n\rA\n\r\nC"s);

        setInput("4x");
        answerBoxesDuring([&] { click(toTextButton()); });
        QVERIFY(!saveOutputAction()->isEnabled());  // the run left no output
        QVERIFY(!lineBreaksAction()->isEnabled());
    }

    // Open a text file, String -> Hex, save the hex, open it, Hex -> String
    // and save that: the file comes back byte for byte, its breaks and the
    // break after its last line (or none) included, through the real dialogs.
    void aWindowRoundTripGivesTheFileBackByteForByte_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("style");
        const QString none = lineBreaks(PlatformLineBreakStyle());
        QTest::newRow("LF, the last line ended")
            << bytesOf("ab\rc\n\n\xFF\0 z\t\n") << QByteArray("61620D63\n\nFF00207A09\n") << "LF";
        QTest::newRow("LF, the last line open")
            << bytesOf("ab\rc\n\n\xFF\0 z\t") << QByteArray("61620D63\n\nFF00207A09") << "LF";
        QTest::newRow("CR LF, the last line ended")
            << bytesOf("ab\rc\r\n\r\n\xFF\0 z\t\r\n") << QByteArray("61620D63\r\n\r\nFF00207A09\r\n")
            << "CR LF";
        QTest::newRow("CR LF, the last line open")
            << bytesOf("ab\rc\r\n\r\n\xFF\0 z\t") << QByteArray("61620D63\r\n\r\nFF00207A09") << "CR LF";
        QTest::newRow("empty") << QByteArray() << QByteArray() << none;
        QTest::newRow("one line without a break") << QByteArray("x") << QByteArray("78") << none;
        QTest::newRow("one empty line") << QByteArray("\r\n") << QByteArray("\r\n") << "CR LF";
    }

    void aWindowRoundTripGivesTheFileBackByteForByte() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, hex);
        QFETCH(QString, style);
        const QString original = inFolder("file.txt"), hexFile = inFolder("hex.txt"),
                      back = inFolder("back.txt");
        writeFile(original, file.toStdString());
        openFileInInput(original);
        click(toHexButton());
        QCOMPARE(checkedLineBreaks(), style);
        answerFileDialogsDuring(hexFile, [&] { pressSaveShortcut(); });
        QCOMPARE(QByteArray::fromStdString(readFile(hexFile)), hex);
        QCOMPARE(announced(),
                 "Saved \"" + QDir::toNativeSeparators(hexFile) + "\" with " + style + " line breaks.");
        openFileInInput(hexFile);
        click(toTextButton());
        QCOMPARE(checkedLineBreaks(), style);
        answerFileDialogsDuring(back, [&] { pressSaveShortcut(); });
        QCOMPARE(QByteArray::fromStdString(readFile(back)), file);
    }

    void theOutputsLineBreaksShowInItsContextMenuAndCanBeChanged() {
        // A file mostly of CR LF breaks is saved in CR LF throughout.
        writeFile(inFolder("mixed.txt"), "41\r\n42\n43\r\n");
        openFileInInput(inFolder("mixed.txt"));
        click(toTextButton());
        QVERIFY(lineBreaksAction()->isEnabled());
        QCOMPARE(chooseOutputLineBreaks(Qt::Key_L), QString("CR LF"));
        QCOMPARE(checkedLineBreaks(), QString("LF"));
        answerFileDialogsDuring(inFolder("out.txt"), [&] { pressSaveShortcut(); });
        QCOMPARE(readFile(inFolder("out.txt")), "A\nB\nC\n"s);
        QCOMPARE(chooseOutputLineBreaks(Qt::Key_C), QString("LF"));
        answerFileDialogsDuring(inFolder("out.txt"), [&] { pressSaveShortcut(); });
        QCOMPARE(readFile(inFolder("out.txt")), "A\r\nB\r\nC\r\n"s);
        // The next result takes its input's style again.
        chooseOutputLineBreaks(Qt::Key_L);
        click(toHexButton());
        QCOMPARE(checkedLineBreaks(), QString("CR LF"));
        // Its items: a mnemonic each, one checked.
        QStringList items;
        for (QAction* item : lineBreaksAction()->menu()->actions()) items << item->text();
        QCOMPARE(items, QStringList({"&LF (Linux, macOS)", "&CR LF (Windows)"}));
    }

    // A file that starts with a UTF-8 byte order mark: the mark shows in
    // both areas, before the hex and inside the error line, and its bytes go
    // through both commands and Save as they are.
    void aByteOrderMarkShowsInBothAreasAndKeepsItsBytesThroughTheCommands() {
        const std::string bom = "\xEF\xBB\xBF";
        const QString path = inFolder("marked.txt");
        writeFile(path, bom + "414243");
        answerFileDialogsDuring(path, [&] { child<QAction>("openFileAction")->trigger(); });
        QCOMPARE(input(), bom + "414243");
        // A mark wider than a character, where a face draws nothing.
        const auto columnWidth = [](const ByteTextEdit* edit, long column) {
            return edit->pointAt(0, column + 1).x() - edit->pointAt(0, column).x();
        };
        QVERIFY(columnWidth(inputEdit(), 0) > columnWidth(inputEdit(), 1));
        click(toTextButton());
        const std::string errorLine = "-- Error --:" + bom + "414243";
        QCOMPARE(output().substr(0, errorLine.size()), errorLine);
        QVERIFY(columnWidth(outputEdit(), 12) > columnWidth(outputEdit(), 13));
        click(toHexButton());
        QCOMPARE(output().substr(0, 18), "EFBBBF343134323433"s);
        setInput("EFBBBF414243\r\n41EFBBBF42");
        click(toTextButton());
        const std::string result = bom + "ABC\r\nA" + bom + "B";
        QCOMPARE(output().substr(0, result.size()), result);
        const QString saved = inFolder("saved.bin");
        answerFileDialogsDuring(saved, [&] { pressSaveShortcut(); });
        // Whatever breaks the lines, each line's bytes as they were.
        const std::string file = readFile(saved);
        QCOMPARE(file.substr(0, 6), bom + "ABC");
        QVERIFY(file.find("A" + bom + "B") != std::string::npos);
    }

    void openFilePutsAFilesLinesIntoTheInputAsOneUndoStep() {
        const QString path = inFolder("lines.txt");
        writeFile(path, "41\n4142\r\nab\rc\x00\n"s);
        setInput("old");
        inputEdit()->setFocus();
        const FileDialogSeen dialog = answerFileDialogsDuring(
            path, [&] { QTest::keyClick(inputEdit(), Qt::Key_O, Qt::ControlModifier); });
        QCOMPARE(dialog.count, 1);
        // LF or CR LF ends a line, as the commands read the file; a lone CR
        // is a byte of its line.
        QCOMPARE(input(), "41\r\n4142\r\nab\rc\x00\r\n"s);
        // It opens at its start, as editors open a file.
        QCOMPARE(inputEdit()->cursorLine(), 0);
        QCOMPARE(inputEdit()->cursorColumn(), 0);
        QCOMPARE(inputEdit()->verticalScrollBar()->value(), 0);
        click(toTextButton());
        QCOMPARE(output(), "A\r\nAB\r\n-- Error --:ab\rc\r\n"s);
        QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(input(), "old"s);

        // The input area's context menu opens files too, from the last folder.
        QVERIFY(inputEdit()->actions().contains(child<QAction>("openFileAction")));
        writeFile(inFolder("next.txt"), "42");
        const FileDialogSeen second = answerFileDialogsDuring(
            inFolder("next.txt"), [&] { child<QAction>("openFileAction")->trigger(); });
        QCOMPARE(second.folder, folderPath());
        QCOMPARE(input(), "42"s);
    }

    void theFileDialogsNameTypesByFileNameWithoutReadingTheFiles() {
        // A file whose name says nothing of its type, holding a PNG
        // picture's first bytes: a dialog that read it would call it an
        // image (and one as /proc/kmsg would stop it).
        writeFile(inFolder("picture"), "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s);
        QStringList types;
        // Runs for each file dialog that opens while this object exists, so once for opening and
        // once for saving.
        const AnswerOnShow<QFileDialog> look([&](QFileDialog* dialog) {
            dialog->setDirectory(folderPath());
            // Qt's own dialog lists files through this model; a native dialog would have none.
            const auto* model = dialog->findChild<QFileSystemModel*>();
            QVERIFY(model != nullptr);
            // The model fills its list in the background, so the file shows up only after a while.
            QTRY_VERIFY(model->index(inFolder("picture")).isValid());
            types << model->type(model->index(inFolder("picture")));
            // Closes the dialog without a choice, so nothing is opened or saved.
            dialog->reject();
        });
        setInput("41");
        // Makes an output, without which the save action would stay off and open no dialog.
        click(toTextButton());
        child<QAction>("openFileAction")->trigger();
        saveOutputAction()->trigger();
        // One type per dialog, each the general one that a name without a known ending gets.
        QCOMPARE(types,
                 QStringList(2, QMimeDatabase().mimeTypeForName("application/octet-stream").comment()));
    }

    void aFileDroppedOnTheInputIsOpenedAndOneThatCannotBeReadSaysWhy() {
        const QString path = inFolder("dropped.txt");
        writeFile(path, "4142\n");
        setInput("old");
        // Sends the drop even if the enter was refused and returns whether it was accepted, so a
        // caller can check both the refusal and that the text stayed.
        const auto dropData = [&](ByteTextEdit* area, const QMimeData& data) {
            const QPoint at = area->pointAt(0);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(area->viewport(), &enter);
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(area->viewport(), &dropped);
            return enter.isAccepted();
        };
        const auto drop = [&](ByteTextEdit* area, const QString& file) {
            // The name comes along as text too; the area must open the file and not insert its
            // name.
            QMimeData data;  // a file manager's: the file, and its name as text
            data.setUrls({QUrl::fromLocalFile(file)});
            data.setText(file);
            return dropData(area, data);
        };
        QVERIFY(drop(inputEdit(), path));
        QCOMPARE(input(), "4142\r\n"s);
        QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(input(), "old"s);

        // One path that does not exist and one that is a folder.
        for (const QString& bad : {inFolder("missing.txt"), folderPath()}) {
            const BoxSeen box = answerBoxesDuring([&] { drop(inputEdit(), bad); });
            QCOMPARE(box.count, 1);
            QCOMPARE(box.icon, QMessageBox::Critical);
            // Quotes, words and colon take 16 characters besides the path, so the length check
            // asks for a reason behind them.
            QVERIFY2(box.text.startsWith("Cannot open \"" + QDir::toNativeSeparators(bad) + "\": ") &&
                         box.text.size() > bad.size() + 17,
                     qPrintable(box.text));
            QCOMPARE(input(), "old"s);
        }
        // The output area takes no file.
        QVERIFY(!drop(outputEdit(), path));
        QVERIFY(outputEdit()->isEmpty());

#ifndef _WIN32
        // A name that is not UTF-8 (made under a legacy locale), as a file
        // manager offers it: its bytes percent-encoded.
        const QByteArray legacyName = QFile::encodeName(folderPath()) + "/bad\xff\xfename.txt";
        // Written by its raw bytes, since the name has no exact form as a QString.
        std::ofstream(legacyName.toStdString()) << "4344";
        QMimeData data;
        // The slashes stay as they are and the other special bytes become %XX, so the bytes FF and
        // FE reach the area unharmed.
        data.setData("text/uri-list", "file://" + legacyName.toPercentEncoding("/") + "\r\n");
        // An empty text means that no box came up.
        QCOMPARE(answerBoxesDuring([&] { dropData(inputEdit(), data); }).text, QString());
        QCOMPARE(input(), "4344"s);
#endif
    }

    void aFailedSaveShowsABoxAndLeavesTheOldFile() {
        setInput("4142");
        click(toTextButton());
        const QString target = inFolder("kept.bin");
        writeFile(target, "old");
        const QString missingFolder = inFolder("gone/out.bin");
        // A new file where the folder takes none.
        const QString notMade = inFolder("new.bin");
        const QStringList paths =
            makeReadOnly(folderPath()) ? QStringList{notMade, missingFolder} : QStringList{missingFolder};
        for (const QString& path : paths) {
            BoxSeen box;
            answerFileDialogsDuring(path,
                                    [&] { box = answerBoxesDuring([&] { saveOutputAction()->trigger(); }); });
            QCOMPARE(box.count, 1);
            QCOMPARE(box.icon, QMessageBox::Critical);
            QVERIFY2(box.text.startsWith("Cannot save \"" + QDir::toNativeSeparators(path) + "\": ") &&
                         box.text.size() > path.size() + 17,
                     qPrintable(box.text));
        }
        makeWritable(folderPath());
        QCOMPARE(readFile(target), "old"s);
        QCOMPARE(QDir(folderPath()).entryList(QDir::Files),
                 QStringList{"kept.bin"});  // no temporary file left
    }

    // A file that a new one cannot replace without taking it from its owner,
    // its other names or its mount is written in place; one that a new file
    // can replace gets its owner, mode and attributes.
    void saveKeepsTheFilesOwnerModeAttributesAndLinks() {
#ifdef _WIN32
        QSKIP("owners, modes and links are POSIX here");
#else
        setInput("41\r\n42");
        click(toTextButton());
        const auto save = [&](const QString& path) { return saveOutputAs(path); };
        const auto statusOf = [](const QString& path) {
            struct stat status {};
            ::stat(QFile::encodeName(path).constData(), &status);
            return status;
        };
        // Two names of one file: both give the new bytes.
        const QString linked = inFolder("linked.txt"), other = inFolder("other.txt");
        writeFile(linked, "old");
        QCOMPARE(::link(QFile::encodeName(linked).constData(), QFile::encodeName(other).constData()), 0);
        const ino_t inode = statusOf(linked).st_ino;
        QCOMPARE(save(linked).text, QString());
        QCOMPARE(readFile(other), "A\nB"s);
        QCOMPARE(statusOf(linked).st_ino, inode);
        QCOMPARE(statusOf(other).st_nlink, nlink_t{2});

        // A mode only its owner may read.
        const QString secret = inFolder("secret.txt");
        writeFile(secret, "old");
        QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(save(secret).text, QString());
        QCOMPARE(readFile(secret), "A\nB"s);
        QCOMPARE(statusOf(secret).st_mode & 07777, mode_t{0600});

        // Another user's file, where this one (root) may write it.
        if (::geteuid() == 0) {
            const QString theirs = inFolder("theirs.txt");
            writeFile(theirs, "old");
            QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 4242, 4242), 0);
            QCOMPARE(save(theirs).text, QString());
            QCOMPARE(readFile(theirs), "A\nB"s);
            QCOMPARE(statusOf(theirs).st_uid, uid_t{4242});
            QCOMPARE(statusOf(theirs).st_gid, gid_t{4242});
        }

        // An extended attribute and an ACL that lets user 4242 read: user::rw-
        // user:4242:r-- group::--- mask::r-- other::---, as the kernel keeps it.
        const QString described = inFolder("described.txt");
        writeFile(described, "old");
        const QByteArray name = QFile::encodeName(described);
        const auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
            QByteArray bytes(8, '\0');
            qToLittleEndian(tag, bytes.data());
            qToLittleEndian(permissions, bytes.data() + 2);
            qToLittleEndian(id, bytes.data() + 4);
            return bytes;
        };
        QByteArray acl(4, '\0');
        qToLittleEndian(std::uint32_t{2}, acl.data());
        acl += entry(0x01, 6, 0xFFFFFFFF) + entry(0x02, 4, 4242) + entry(0x04, 0, 0xFFFFFFFF) +
               entry(0x10, 4, 0xFFFFFFFF) + entry(0x20, 0, 0xFFFFFFFF);
        if (::setxattr(name.constData(), "user.origin", "kept", 4, 0) != 0 ||
            ::setxattr(name.constData(), "system.posix_acl_access", acl.constData(),
                       static_cast<std::size_t>(acl.size()), 0) != 0)
            QSKIP("this file system keeps no extended attributes or ACLs");
        const auto attribute = [&](const char* attributeName) {
            QByteArray value(256, '\0');
            const ssize_t size = ::getxattr(name.constData(), attributeName, value.data(),
                                            static_cast<std::size_t>(value.size()));
            return size < 0 ? QByteArray("<none>") : value.left(size);
        };
        const QByteArray aclBefore = attribute("system.posix_acl_access");
        const mode_t modeBefore = statusOf(described).st_mode;
        QCOMPARE(save(described).text, QString());
        QCOMPARE(readFile(described), "A\nB"s);
        QCOMPARE(attribute("user.origin"), QByteArray("kept"));
        QCOMPARE(attribute("system.posix_acl_access"), aclBefore);
        QCOMPARE(statusOf(described).st_mode, modeBefore);
        // Nothing left beside them.
        QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden).size(), ::geteuid() == 0 ? 5 : 4);
#endif
    }

    // In a folder that takes no new files the file is written in place: its
    // old bytes kept aside in the user's cache meanwhile and put back when
    // the write fails; without room for them, nothing is written.
    void aFileInAFolderThatTakesNoNewFilesIsWrittenInPlace() {
#ifdef _WIN32
        QSKIP("Windows folders take new files whatever their read-only attribute");
#else
        std::string hex;
        for (int i = 0; i < 4096; ++i) hex += "41";
        setInput(hex);
        click(toTextButton());
        const QString target = inFolder("kept.bin");
        writeFile(target, "old");
        const QTemporaryDir cache;
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        QVERIFY(makeReadOnly(folderPath()));
        const auto save = [&] { return saveOutputAs(target); };
        const auto cacheFiles = [&] {
            return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                .entryList(QDir::Files | QDir::Hidden);
        };

        // The write stops part way, as on a disk that fills.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit small{1024, limit.rlim_max};
        platform::ReportFileSizeLimitAsWriteFailure();
        setrlimit(RLIMIT_FSIZE, &small);
        const BoxSeen failed = save();
        setrlimit(RLIMIT_FSIZE, &limit);
        QCOMPARE(failed.text, "Cannot save \"" + QDir::toNativeSeparators(target) + "\": File too large");
        QCOMPARE(readFile(target), "old"s);
        QCOMPARE(cacheFiles(), QStringList());

        // No folder to keep the old bytes in.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(inFolder("cache")));
        QCOMPARE(save().text, "Cannot save \"" + QDir::toNativeSeparators(target) +
                                  "\": it is written in place, and no folder has room for a copy of its old "
                                  "content (3 bytes) to keep meanwhile");
        QCOMPARE(readFile(target), "old"s);

        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        QCOMPARE(save().text, QString());
        qputenv("XDG_CACHE_HOME", cacheBefore);
        QCOMPARE(readFile(target), std::string(4096, 'A'));
        QCOMPARE(cacheFiles(), QStringList());
        QCOMPARE(QDir(folderPath()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bin"});
#endif
    }

    // A file mounted on its own (a bind mount) cannot be renamed over:
    // written in place, the file it shows gets the bytes.
    void aBindMountedFileIsWrittenInPlace() {
#ifdef _WIN32
        QSKIP("bind mounts are Linux's");
#else
        setInput("41\r\n42");
        click(toTextButton());
        const QTemporaryDir elsewhere;
        const QString source = elsewhere.filePath("source.txt"), target = inFolder("mounted.txt");
        writeFile(source, "old");
        writeFile(target, "");
        if (::geteuid() != 0 || QProcess::execute("mount", {"--bind", source, target}) != 0)
            QSKIP("this user may not mount a file here");
        const BoxSeen box = answerBoxesDuring(
            [&] { answerFileDialogsDuring(target, [&] { saveOutputAction()->trigger(); }); });
        const std::string shown = readFile(target);
        QProcess::execute("umount", {target});
        QCOMPARE(box.text, QString());
        QCOMPARE(shown, "A\nB"s);
        QCOMPARE(readFile(source), "A\nB"s);
#endif
    }

    void aDiskThatFillsDuringTheSaveGivesTheSystemsReason() {
#ifdef _WIN32
        QSKIP("file size limits are POSIX");
#else
        std::string hex;
        // 4096 bytes of "A" and a line end, well over the 1024 that the limit below allows.
        for (int i = 0; i < 4096; ++i) hex += "41";
        setInput(hex);
        click(toTextButton());
        const QString target = inFolder("kept.bin");
        writeFile(target, "old");
        // The file may grow to 1 KiB: the write stops part way, as on a disk
        // that fills, and the next write says why.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Lowers only the soft limit. The hard limit stays, so the soft one can be raised again
        // afterwards.
        const rlimit small{1024, limit.rlim_max};
        // By default the system ends a process that writes past the limit with a signal; this has
        // to be in place before the limit is.
        platform::ReportFileSizeLimitAsWriteFailure();  // as the program does first
        setrlimit(RLIMIT_FSIZE, &small);
        BoxSeen box;
        answerFileDialogsDuring(target,
                                [&] { box = answerBoxesDuring([&] { saveOutputAction()->trigger(); }); });
        // Put back before the checks, because a failing check leaves the function and the limit
        // would then hold for the rest of the run.
        setrlimit(RLIMIT_FSIZE, &limit);
        QCOMPARE(box.text, "Cannot save \"" + QDir::toNativeSeparators(target) + "\": File too large");
        // The part written before the limit was reached must not have gone into the old file.
        QCOMPARE(readFile(target), "old"s);
        QCOMPARE(QDir(folderPath()).entryList(QDir::Files), QStringList{"kept.bin"});
#endif
    }

    void saveWritesIntoDevicesFifosAndLinkTargetsWithoutReplacingThem() {
#ifdef _WIN32
        QSKIP("devices, FIFOs and links are POSIX here");
#else
        setInput("41\r\n42");
        click(toTextButton());
        const auto save = [&](const QString& path) { return saveOutputAs(path); };
        const auto kindOf = [](const QString& path) {
            struct stat status {};
            ::lstat(QFile::encodeName(path).constData(), &status);
            return status.st_mode & S_IFMT;
        };
        // A FIFO whose reader comes while the save waits for one, and reads
        // it all.
        const QString fifo = inFolder("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        std::string drained;
        std::thread reader;
        const AnswerOnShow<QProgressDialog> startReader(
            [&](QProgressDialog*) { reader = std::thread([&] { drained = readFile(fifo); }); });
        QCOMPARE(save(fifo).count, 0);
        reader.join();
        QCOMPARE(drained, "A\nB"s);  // typed lines: the platform's breaks
        QCOMPARE(kindOf(fifo), S_IFIFO);

        // A link stays a link; the file it points to is written.
        const QString target = inFolder("target.bin"), link = inFolder("link.bin");
        writeFile(target, "old");
        QVERIFY(QFile::link(target, link));
        QCOMPARE(save(link).count, 0);
        QCOMPARE(kindOf(link), S_IFLNK);
        QCOMPARE(readFile(target), "A\nB"s);

        // Devices, where this user may make them (root, a folder that allows
        // them): the twins of /dev/null and /dev/full.
        const QString null = inFolder("null"), full = inFolder("full");
        if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
            ::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0 ||
            ::access(QFile::encodeName(full).constData(), W_OK) != 0 ||
            std::ofstream(QFile::encodeName(null).toStdString()).fail())
            QSKIP("devices cannot be made or used here");
        QCOMPARE(save(null).count, 0);
        QCOMPARE(save(full).text,
                 "Cannot save \"" + QDir::toNativeSeparators(full) + "\": No space left on device");
        QCOMPARE(kindOf(null), S_IFCHR);
        QCOMPARE(kindOf(full), S_IFCHR);
#endif
    }

    void findSelectsMatchesWrapsAndSaysWhenThereIsNone() {
        setInput("one two\r\nTwo three two");
        inputEdit()->setFocus();
        inputEdit()->goToLine(0);
        const auto selection = [](ByteTextEdit* area) {
            const EditSession& session = static_cast<const TextAreaAccess*>(area)->editSession();
            return std::pair(session.SelectionStart(), session.SelectionEnd());
        };
        QTest::keyClick(inputEdit(), Qt::Key_F, Qt::ControlModifier);
        auto* dialog = window_->findChild<FindDialog*>("findDialog");
        QVERIFY(dialog != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        auto* what = dialog->findChild<QLineEdit*>("findWhat");
        QTRY_COMPARE(QApplication::focusWidget(), what);
        QTest::keyClicks(what, "two");
        QTest::keyClick(what, Qt::Key_Return);  // Find Next, the default button
        QCOMPARE(selection(inputEdit()), ByteRange(4, 7));
        QTest::keyClick(what, Qt::Key_Return);
        QCOMPARE(selection(inputEdit()), ByteRange(9, 12));
        // F3 and Shift+F3 go on from the Find window too, which keeps the focus.
        QTest::keyClick(what, Qt::Key_F3);
        QCOMPARE(selection(inputEdit()), ByteRange(19, 22));
        QTest::keyClick(what, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(selection(inputEdit()), ByteRange(9, 12));
        QCOMPARE(QApplication::focusWidget(), what);
        QTest::keyClick(dialog->findChild<QCheckBox*>("matchCase"), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(selection(inputEdit()), ByteRange(4, 7));
        QTest::keyClick(what, Qt::Key_F3);
        QCOMPARE(selection(inputEdit()), ByteRange(9, 12));
        // Esc closes it; the area has the focus again, and F3 goes on,
        // round to the start with a word that it went round.
        QTest::keyClick(what, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), inputEdit());
        QTest::keyClick(inputEdit(), Qt::Key_F3);
        QCOMPARE(selection(inputEdit()), ByteRange(19, 22));
        QTest::keyClick(inputEdit(), Qt::Key_F3);
        QCOMPARE(selection(inputEdit()), ByteRange(4, 7));
        QCOMPARE(dialog->findChild<QLabel*>("findStatus")->text(), "Found from the start again.");
        QTest::keyClick(inputEdit(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(selection(inputEdit()), ByteRange(19, 22));
        // Match case, in the output area: a miss says so and changes nothing.
        click(toTextButton());
        outputEdit()->setFocus();
        what->setText("TWO");
        dialog->findChild<QCheckBox*>("matchCase")->setChecked(true);
        const auto before = selection(outputEdit());
        const BoxSeen box = answerBoxesDuring([&] { QTest::keyClick(outputEdit(), Qt::Key_F3); });
        QCOMPARE(box.text, "Cannot find \"TWO\"");
        QCOMPARE(selection(outputEdit()), before);
    }

    void findInALargeTextRunsOffTheWindowsThreadShowsItsProgressAndCanBeCancelled() {
        // The slowest text for the search: a match inside a character at
        // every second byte (갂 is 81 41 in 949), none that counts but an
        // 'A' of its own at the end.
        window_ = std::make_unique<MainWindow>("949");
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        std::string text;
        text.reserve(120'000'004);
        while (text.size() < 120'000'000) text += "\x81\x41";
        text += " A";
        setInput(text);
        inputEdit()->setFocus();
        inputEdit()->goToLine(0);
        const auto selection = [this] {
            const EditSession& session = static_cast<const TextAreaAccess*>(inputEdit())->editSession();
            return std::pair(session.SelectionStart(), session.SelectionEnd());
        };
        QTest::keyClick(inputEdit(), Qt::Key_F, Qt::ControlModifier);
        auto* dialog = window_->findChild<FindDialog*>("findDialog");
        QVERIFY(dialog != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        auto* what = dialog->findChild<QLineEdit*>("findWhat");
        auto* status = dialog->findChild<QLabel*>("findStatus");
        dialog->findChild<QCheckBox*>("matchCase")->setChecked(true);

        // The window's event loop goes on while the search runs: a timer of
        // it sees the progress and presses Cancel. Nothing changes.
        QString progressText;
        bool seenRunning = false;
        bool byEscape = false;  // in the Find window, else Cancel
        QElapsedTimer sinceTick;
        qint64 longestWait = 0;
        QTimer watcher;
        watcher.setInterval(5);
        connect(&watcher, &QTimer::timeout, this, [&] {
            longestWait = std::max(longestWait, sinceTick.restart());
            seenRunning = seenRunning || !toTextButton()->isEnabled();
            auto* progress = window_->findChild<QProgressDialog*>("progressDialog");
            if (progressText.isEmpty() && progress != nullptr && progress->isVisible()) {
                progressText = progress->labelText();
                if (byEscape) {
                    QTest::keyClick(what, Qt::Key_Escape);
                } else {
                    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                }
            }
        });
        const auto findWatched = [&](const QString& needle, bool cancel) {
            what->setText(needle);
            progressText = cancel ? QString() : QString("not to be cancelled");
            seenRunning = false;
            sinceTick.start();
            watcher.start();
            const BoxSeen box = answerBoxesDuring([&] { QTest::keyClick(what, Qt::Key_Return); });
            watcher.stop();
            return box;
        };
        // "A갂" stands only inside characters, and is found nowhere.
        BoxSeen box = findWatched(QString("A") + QChar(0xAC02), true);
        QVERIFY(seenRunning);
        QVERIFY2(progressText.startsWith("Finding\u2026\n"), qPrintable(progressText));
        // Of the text's size: it is searched once, round to where it began.
        QVERIFY2(progressText.endsWith(" of " + sizeText(text.size())), qPrintable(progressText));
        QCOMPARE(box.count, 0);
        QCOMPARE(selection(), ByteRange(0, 0));
        QCOMPARE(status->text(), QString());
        QVERIFY(toTextButton()->isEnabled() && !inputEdit()->isReadOnly());

        // Esc in the Find window stops it as Esc in the main window does,
        // the Find window staying open.
        byEscape = true;
        box = findWatched(QString("A") + QChar(0xAC02), true);
        byEscape = false;
        QVERIFY(!progressText.isEmpty());
        QCOMPARE(box.count, 0);
        QCOMPARE(selection(), ByteRange(0, 0));
        QCOMPARE(status->text(), QString());
        QVERIFY(dialog->isVisible());
        QVERIFY(toTextButton()->isEnabled() && !inputEdit()->isReadOnly());

        // Not cancelled, it finds the match the search on the window's
        // thread found, past every one inside a character.
        box = findWatched("A", false);
        QCOMPARE(box.count, 0);
        QCOMPARE(selection(), ByteRange(text.size() - 1, text.size()));
        QCOMPARE(status->text(), QString());
        qInfo("longest wait of the window's event loop: %lld ms", static_cast<long long>(longestWait));
    }

    // A selection stays drawn, in the inactive highlight, while the focus is
    // elsewhere: a match found in the output while the Find window has the
    // focus, and the output's selection while the input has it.
    void aSelectionWithoutTheFocusStaysDrawnInTheInactiveHighlight() {
        QPalette colours = window_->palette();
        colours.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 200));
        colours.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));
        window_->setPalette(colours);
        setInput("6F6E65\r\n74776F2074776F");  // one, two two
        click(toTextButton());
        const auto highlightAt = [](ByteTextEdit* area, long line, long column) {
            const QPoint point = area->pointAt(line, column) + QPoint(0, area->lineHeight() / 2 - 1);
            return area->viewport()->grab().toImage().pixelColor(point);
        };
        clickRow(outputEdit(), 0);
        QTest::keyClick(outputEdit(), Qt::Key_F, Qt::ControlModifier);
        auto* what = window_->findChild<FindDialog*>("findDialog")->findChild<QLineEdit*>("findWhat");
        QTRY_COMPARE(QApplication::focusWidget(), what);
        QTest::keyClicks(what, "two");
        QTest::keyClick(what, Qt::Key_Return);
        QCOMPARE(outputEdit()->selectionStartLine(), 1);
        QCOMPARE(highlightAt(outputEdit(), 1, 1), QColor(200, 200, 200));
        QTest::keyClick(what, Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), outputEdit());
        QCOMPARE(highlightAt(outputEdit(), 1, 1), QColor(0, 0, 200));
        clickRow(inputEdit(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), inputEdit());
        QCOMPARE(highlightAt(outputEdit(), 1, 1), QColor(200, 200, 200));
        QCOMPARE(highlightAt(outputEdit(), 1, 3), colours.color(QPalette::Base));  // behind the match
    }

    void theLineThatBelongsToTheCaretsLineIsMarkedAndScrollsTogether() {
        // The second result holds a CR LF: two rows of one line. The last
        // line has no break, as its input line has none.
        setInput("41\r\n410D0A42\r\n43");
        click(toTextButton());
        QCOMPARE(output(), "A\r\nA\r\nB\r\nC"s);
        using Rows = ByteTextEdit::RowRange;
        inputEdit()->goToLine(1);
        QCOMPARE(outputEdit()->linkedRows(), Rows(1, 2));
        inputEdit()->goToLine(2);
        QCOMPARE(outputEdit()->linkedRows(), Rows(3, 3));
        outputEdit()->goToLine(2);  // the decoded line's second row
        QCOMPARE(inputEdit()->linkedRows(), Rows(1, 1));
        outputEdit()->goToLine(3);
        QCOMPARE(inputEdit()->linkedRows(), Rows(2, 2));
        // Behind a last break, in either area: no line.
        setInput("41\r\n410D0A42\r\n43\r\n");
        click(toTextButton());
        outputEdit()->goToLine(4);
        QCOMPARE(inputEdit()->linkedRows(), std::nullopt);
        inputEdit()->goToLine(3);
        QCOMPARE(outputEdit()->linkedRows(), std::nullopt);
        // After an edit the link follows line numbers.
        inputEdit()->goToLine(0);
        QTest::keyClick(inputEdit(), Qt::Key_Return);
        QCOMPARE(outputEdit()->linkedRows(), Rows(1, 2));

        // Scroll Together keeps the linked line at the caret line's height.
        std::string lines;
        for (int i = 0; i < 300; ++i) lines += i % 3 == 0 ? "410D0A42\r\n" : "41\r\n";
        setInput(lines);
        click(toTextButton());
        auto* together = child<QAction>("scrollTogetherAction");
        QVERIFY(!together->isChecked());
        QVERIFY(contextMenuOf(inputEdit()).contains("Scro&ll Together"));
        together->setChecked(true);
        inputEdit()->setFocus();
        inputEdit()->showLine(150);  // line 150 is rows 200-201 of the output
        const int height = 150 - inputEdit()->verticalScrollBar()->value();
        QCOMPARE(outputEdit()->linkedRows(), Rows(200, 201));
        QCOMPARE(200 - outputEdit()->verticalScrollBar()->value(), height);
        outputEdit()->verticalScrollBar()->setValue(outputEdit()->verticalScrollBar()->value() + 10);
        QCOMPARE(inputEdit()->verticalScrollBar()->value(), 150 - (height - 10));
        together->setChecked(false);
    }

    // Each character linked to its digits: the caret or a selection in one
    // area frames, on the same line of the other, what stands for it.
    void eachCharacterMarksItsDigitsAndTheDigitsTheirCharacters() {
        using Bytes = ByteTextEdit::ByteRange;
        setInput("abc\r\n\xED\x95\x9Cz");
        click(toHexButton());
        QCOMPARE(output(), "616263\r\nED959C7A"s);
        inputEdit()->setFocus();
        inputEdit()->goToLine(0);
        QTest::keyClick(inputEdit(), Qt::Key_Right);  // on b
        QCOMPARE(outputEdit()->markedBytes(), Bytes(2, 4));
        QTest::keyClick(inputEdit(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(inputEdit(), Qt::Key_Right, Qt::ShiftModifier);  // bc selected
        QCOMPARE(outputEdit()->markedBytes(), Bytes(2, 6));
        QTest::keyClick(inputEdit(), Qt::Key_End);  // behind c: the character before
        QCOMPARE(outputEdit()->markedBytes(), Bytes(4, 6));
        inputEdit()->goToLine(1);  // on 한, three bytes in UTF-8
        QCOMPARE(outputEdit()->markedBytes(), Bytes(8, 14));
        QCOMPARE(inputEdit()->markedBytes(), std::nullopt);
        // The other way: a digit of 한's second byte marks the whole character.
        outputEdit()->setFocus();
        outputEdit()->goToLine(1);
        for (int i = 0; i < 3; ++i) QTest::keyClick(outputEdit(), Qt::Key_Right);
        QCOMPARE(inputEdit()->markedBytes(), Bytes(5, 8));
        QCOMPARE(outputEdit()->markedBytes(), std::nullopt);
        // A click marks as a key does.
        QTest::mouseClick(outputEdit()->viewport(), Qt::LeftButton, {}, outputEdit()->pointAt(0, 0));
        QCOMPARE(inputEdit()->markedBytes(), Bytes(0, 1));

        // Hex -> String: after trimming and the start cut; an error line and
        // the bytes cut off mark nothing.
        setInput("  41424344\r\nzz\r\n41");
        startSpinBox()->setValue(3);
        click(toTextButton());
        QCOMPARE(output(), "BCD\r\n-- Error --:zz\r\nA"s);
        inputEdit()->setFocus();
        inputEdit()->selectBytes(4, 6);  // 42
        QCOMPARE(outputEdit()->markedBytes(), Bytes(0, 1));
        inputEdit()->selectBytes(2, 4);  // 41, cut off
        QCOMPARE(outputEdit()->markedBytes(), std::nullopt);
        inputEdit()->goToLine(1);
        QCOMPARE(outputEdit()->markedBytes(), std::nullopt);
        outputEdit()->setFocus();
        outputEdit()->goToLine(2);
        QTest::keyClick(outputEdit(), Qt::Key_Right, Qt::ShiftModifier);  // A
        // Line 2 ("41") is no longer than the start: whole.
        QCOMPARE(inputEdit()->markedBytes(), Bytes(16, 18));
        // An edited line's result is stale; lines behind an added line too.
        inputEdit()->setFocus();
        inputEdit()->goToLine(2);
        QCOMPARE(outputEdit()->markedBytes(), Bytes(21, 22));
        inputEdit()->goToLine(0);
        QTest::keyClick(inputEdit(), Qt::Key_End);
        QTest::keyClicks(inputEdit(), "4");
        QCOMPARE(outputEdit()->markedBytes(), std::nullopt);
        inputEdit()->goToLine(2);
        QCOMPARE(outputEdit()->markedBytes(), Bytes(21, 22));
        QTest::keyClick(inputEdit(), Qt::Key_Return);
        inputEdit()->goToLine(3);
        QCOMPARE(outputEdit()->markedBytes(), std::nullopt);
        startSpinBox()->setValue(1);

        // Spaced hex read back: the separators mark nothing.
        chooseFormat(HexFormat::kSpaced);
        setInput("41  42");
        click(toTextButton());
        QCOMPARE(output(), "AB"s);
        inputEdit()->setFocus();
        inputEdit()->selectBytes(2, 4);
        QCOMPARE(outputEdit()->markedBytes(), std::nullopt);
        inputEdit()->selectBytes(3, 5);
        QCOMPARE(outputEdit()->markedBytes(), Bytes(1, 2));
    }

    // A double-byte character of code page 949 marks its four digits, and
    // either pair of them the whole character.
    void aDoubleByteCharacterMarksItsFourDigits() {
        window_ = std::make_unique<MainWindow>("949");
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        typeInto(inputEdit(), "x\xED\x95\x9C");  // x한
        click(toHexButton());
        QCOMPARE(output(), "78C7D1"s);
        inputEdit()->setFocus();
        inputEdit()->selectBytes(1, 1);
        QCOMPARE(outputEdit()->markedBytes(), ByteTextEdit::ByteRange(2, 6));
        outputEdit()->setFocus();
        outputEdit()->selectBytes(5, 5);
        QCOMPARE(inputEdit()->markedBytes(), ByteTextEdit::ByteRange(1, 3));
    }

    // The frame stands out from the background 3:1 or more in light and dark
    // palettes, and shows where the mark is.
    void theMarkStandsOutInLightAndDarkPalettes() {
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const auto contrast = [&](const QColor& a, const QColor& b) {
            const double x = luminance(a), y = luminance(b);
            return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
        };
        QPalette light = QApplication::style()->standardPalette();
        QPalette dark = light;
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
        dark.setColor(QPalette::Highlight, QColor(0x1d, 0x54, 0x5c));  // too dark to stand out
        QPalette pale = light;
        pale.setColor(QPalette::Highlight, QColor(0xcc, 0xe4, 0xf7));
        for (const QPalette& palette : {light, dark, pale}) {
            QVERIFY(contrast(ByteTextEdit::markColour(palette), palette.color(QPalette::Base)) >= 3.0);
        }
        QCOMPARE(ByteTextEdit::markColour(light), light.color(QPalette::Highlight));

        setInput("abc");
        click(toHexButton());
        inputEdit()->setFocus();
        inputEdit()->selectBytes(1, 2);
        QCOMPARE(outputEdit()->markedBytes(), ByteTextEdit::ByteRange(2, 4));
        const QColor frame = ByteTextEdit::markColour(outputEdit()->palette());
        const auto framePixels = [&] {
            const QImage image = outputEdit()->viewport()->grab().toImage();
            int count = 0;
            const int top = outputEdit()->pointAt(0, 0).y() - outputEdit()->lineHeight() / 2;
            for (int y = std::max(0, top); y < top + outputEdit()->lineHeight(); ++y)
                for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == frame;
            return count;
        };
        QVERIFY(framePixels() > 0);
        click(toTextButton());  // a result of no hex: an error line
        QCOMPARE(outputEdit()->markedBytes(), std::nullopt);
        QCOMPARE(framePixels(), 0);
    }

    // Beside the areas: what the caret is on, in both areas, told to
    // screen readers by its name and on request.
    void theInspectorTellsWhatTheCaretIsOn() {
        auto* inspector = child<QLabel>("caretInspector");
        QVERIFY(inspector->isVisible());
        QVERIFY(inspector->geometry().top() >= child<QWidget>("Label2")->geometry().bottom());
        setInput("\t\x01\xFF");  // a tab, a control byte, a byte that is no UTF-8
        inputEdit()->setFocus();
        const QStringList characters{"U+0009", "U+0001", "no character"};
        for (const QString& character : characters) {
            QTRY_VERIFY2(inspector->text().endsWith(character), qPrintable(inspector->text()));
            QTest::keyClick(inputEdit(), Qt::Key_Right);
        }
        setInput("a\xED\x95\x9C\r\nxyz");
        inputEdit()->setFocus();
        inputEdit()->goToLine(0);
        QTest::keyClick(inputEdit(), Qt::Key_Right);  // on 한
        QTRY_COMPARE(inspector->text(),
                     QString("Ln 1, Col 2\nByte 1\nHex ED 95 9C\nDec 237 149 156\nU+D55C"));
        QTRY_COMPARE(
            inspector->accessibleName(),
            QString("Line 1, column 2, byte 1. Bytes ED 95 9C, decimal 237 149 156. Character U+D55C."));
        QTest::keyClick(inputEdit(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(inputEdit(), Qt::Key_Down, Qt::ShiftModifier);  // 한, the break and xyz
        QTRY_COMPARE(inspector->text(),
                     QString("Ln 2, Col 4\nByte 3\nHex ED 95 9C 0D …\nDec 237 149 156 13 …\nSel 8 B, 5 ch"));
        QTRY_VERIFY(inspector->accessibleName().endsWith(QString("Selection 8 bytes, 5 characters.")));
        QTRY_VERIFY(inspector->accessibleName().contains(QString("Bytes ED 95 9C 0D 0A 78 79 7A, decimal")));
        QTest::keyClick(inputEdit(), Qt::Key_End);
        QTRY_COMPARE(inspector->accessibleName(), QString("Line 2, column 4, byte 3. End of line."));
        QTest::keyClick(inputEdit(), Qt::Key_I, Qt::ControlModifier);
        QTRY_COMPARE(announced(), inspector->accessibleName());
        // The output's caret once the focus is there.
        click(toHexButton());
        outputEdit()->setFocus();
        QTRY_COMPARE(inspector->accessibleName(),
                     QString("Line 1, column 1, byte 0. Bytes 36, decimal 54. Character U+0036."));
        QVERIFY(QAccessible::queryAccessibleInterface(inspector)->text(QAccessible::Name) ==
                inspector->accessibleName());
    }

    void goToLineMovesTheCaretToTheLinesStart() {
        std::string lines;
        for (int i = 1; i <= 1000; ++i) lines += std::to_string(i) + "\r\n";
        setInput(lines);
        inputEdit()->setFocus();
        const AnswerOnShow<QInputDialog> answer([](QInputDialog* dialog) {
            // A thousand lines and the empty one behind the last break.
            QCOMPARE(dialog->intMaximum(), 1001);
            dialog->setIntValue(1000);
            dialog->accept();
        });
        QTest::keyClick(inputEdit(), Qt::Key_G, Qt::ControlModifier);
        // The dialog counts lines from 1, the area from 0.
        QCOMPARE(inputEdit()->cursorLine(), 999L);
        // "1000" and its CR LF are the last 6 bytes, so the caret is at the start of that line.
        QCOMPARE(static_cast<const TextAreaAccess*>(inputEdit())->editSession().Cursor(), lines.size() - 6);
        QTRY_COMPARE(QApplication::focusWidget(), inputEdit());
    }

    void aConversionRunsOffTheWindowsThreadAndEscapeCancelsItWithNothingChanged() {
        std::string lines;
        // So many lines that the job is still running when the timer below fires.
        for (int i = 0; i < 3000000; ++i) lines += "616263\r\n";
        setInput(lines);
        click(toHexButton());
        // A copy, so that it can be compared after the cancelled run.
        const std::string firstResult = output();
        QCOMPARE(firstResult.substr(0, 14), "363136323633\r\n"s);
        inputEdit()->setFocus();
        // Changes the text by hand, to show at the end that a cancelled job leaves the undo steps
        // alone.
        QTest::keyClick(inputEdit(), Qt::Key_X);  // an undo step to keep
        const std::string typed = input();

        // The event loop goes on while the job runs: what it reads cannot
        // change, and Esc stops it.
        bool seenRunning = false;
        // Set before the click and due at once, so it fires in the event loop that runs while the
        // job works; the click itself returns only when the job has ended.
        QTimer::singleShot(0, window_.get(), [&] {
            // Everything that could change what the job reads, or save a result not yet complete,
            // has to be off.
            seenRunning = !toTextButton()->isEnabled() && !codePageBox()->isEnabled() &&
                          inputEdit()->isReadOnly() && !saveOutputAction()->isEnabled();
            QTest::keyClick(inputEdit(), Qt::Key_Escape);
        });
        click(toTextButton());
        QVERIFY(seenRunning);
        // The cancelled job must not leave a partial result or an empty output.
        QCOMPARE(output(), firstResult);
        QCOMPARE(input(), typed);
        QVERIFY(saveOutputAction()->isEnabled());
        // The controls turned off for the job are back on.
        QVERIFY(toTextButton()->isEnabled() && !inputEdit()->isReadOnly());
        // The focus is back in the window, where it was (the button the
        // click focused, or the area when the window was not yet active).
        QTRY_VERIFY(window_->isActiveWindow());
        QVERIFY(QApplication::focusWidget() == toTextButton() || QApplication::focusWidget() == inputEdit());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Takes back the typed "x" and nothing else.
        QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(input(), lines);
    }

    void aLargePasteIsMadeReadyOffTheWindowsThreadAndCanBeCancelled() {
        std::string lines, expected;
        // A million lines keep the paste at work long enough to be cancelled; expected is the same
        // text with CR LF line ends.
        for (int i = 0; i < 1000000; ++i) {
            lines += "a line of forty bytes, pasted at once\n";
            expected += "a line of forty bytes, pasted at once\r\n";
        }
        QApplication::clipboard()->setText(QString::fromLatin1(lines));
        setInput("[]");
        inputEdit()->setFocus();
        // With the caret between the brackets, the result shows that the paste went in at the
        // caret.
        QTest::keyClick(inputEdit(), Qt::Key_Right);  // between the brackets
        bool seenRunning = false;
        QTimer::singleShot(0, window_.get(), [&] {
            // The area must not be edited while the text for it is being prepared.
            seenRunning = inputEdit()->isReadOnly();
            QTest::keyClick(inputEdit(), Qt::Key_Escape);
        });
        QTest::keyClick(inputEdit(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(seenRunning);
        // Cancelled: neither a part of the text nor a lost bracket.
        QCOMPARE(input(), "[]"s);
        QVERIFY(!inputEdit()->isReadOnly());

        // The timer fires once only, so nothing cancels this second paste.
        QTest::keyClick(inputEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input(), "[" + expected + "]");
        // A paste of any size is one undo step.
        QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(input(), "[]"s);
        // Keeps the large text from staying in the clipboard for the tests that follow.
        QApplication::clipboard()->clear();
    }

    void aFifoOpensWithoutWaitingShowsItsProgressAndCanBeCancelled() {
#ifdef _WIN32
        QSKIP("FIFOs are POSIX");
#else
        const QString fifo = inFolder("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        setInput("old");
        // Returns when the dialog has been answered and the opening has ended, by success or by
        // cancelling.
        const auto openFifo = [&] {
            answerFileDialogsDuring(fifo, [&] { child<QAction>("openFileAction")->trigger(); });
        };
        {
            // The progress shows while no writer has come; then one writes.
            QString label;
            const AnswerOnShow<QProgressDialog> write([&](QProgressDialog* dialog) {
                label = dialog->labelText();
                // Opened this way a FIFO without a reader is refused at once, so success shows
                // that the program already has it open for reading.
                const int descriptor = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                QVERIFY(descriptor >= 0);
                // Closing right after the write is the end of the data for the reader, which lets
                // the opening finish.
                QCOMPARE(::write(descriptor, "61\n62", 5), 5);
                ::close(descriptor);
            });
            openFifo();
            QVERIFY2(label.startsWith("Opening \"" + QDir::toNativeSeparators(fifo) + "\"…\n"),
                     qPrintable(label));
            // LF became CR LF, and the last line, which had no end, got none.
            QCOMPARE(input(), "61\r\n62"s);
        }
        {
            // Esc in the progress dialog: nothing changes.
            bool accessible = false;
            const AnswerOnShow<QProgressDialog> cancel([&](QProgressDialog* dialog) {
                // Read while the dialog is up, since it may be gone once the opening has ended.
                accessible = dialog->accessibleName().startsWith("Opening");
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            openFifo();
            QVERIFY(accessible);
            QCOMPARE(input(), "61\r\n62"s);
            QVERIFY(!inputEdit()->isReadOnly());
            // The undo goes straight back to "old", so the cancelled opening left no step of its
            // own.
            QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(input(), "old"s);
        }
        {
            // Closing the window while it waits: the job stops, then the
            // window closes.
            const AnswerOnShow<QProgressDialog> close([&](QProgressDialog*) { window_->close(); });
            openFifo();
            // The window closes only after the job has stopped, hence the wait.
            QTRY_VERIFY(!window_->isVisible());
            QCOMPARE(input(), "old"s);
        }
#endif
    }

    void theMemoryBudgetRefusesBeforeAllocatingWithNothingChanged() {
        setInput("4142");
        click(toTextButton());
        // 100 MiB available leaves 36 MiB to take.
        platform::FixAvailableMemory(std::uint64_t{100} << 20);
        BoxSeen box;
#ifndef _WIN32
        // A device without an end stops there.
        box = answerBoxesDuring([&] {
            answerFileDialogsDuring("/dev/zero", [&] { child<QAction>("openFileAction")->trigger(); });
        });
        QCOMPARE(box.text, "Not enough memory to open \"/dev/zero\" (33.6 MB).");
        QCOMPARE(input(), "4142"s);
#endif
        // A result larger than what is left is not begun.
        setInput(std::string(std::size_t{20} << 20, 'a'));
        box = answerBoxesDuring([&] { click(toHexButton()); });
        platform::FixAvailableMemory(std::nullopt);
        QCOMPARE(box.text, "Not enough memory to convert 1 lines (21.0 MB).");
        QCOMPARE(output(), "AB"s);
    }

    void enlargingTheWindowGivesTheHeightToTheOutput() {
        window_->resize(window_->width() + 100, window_->height() + 100);
        QCOMPARE(inputEdit()->height(), 248);
        QCOMPARE(outputEdit()->height(), 372);
        QCOMPARE(outputEdit()->width(), 1033 - columnWidening());
        QCOMPARE(child<QWidget>("Panel1")->width(), 137 + columnWidening());
        QCOMPARE(toHexButton()->geometry(), QRect(4, 16, 129, 25));
    }
};

// Start-up and exit, without the shared window.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // runMainWindow() gets a factory that throws; the error has to end in a box and an exit code
    // rather than leave the function.
    void aFailureWhileCreatingTheWindowReportsAndExitsWithOne() {
        struct Case {
            std::function<void()> fail;
            QString text;
        };
        // A conversion error is named EConvertError, other exceptions just Exception. The address
        // is always zeros, and a full stop is added to the message.
        const Case cases[] = {
            {[] { throw std::runtime_error("no memory"); },
             "Exception Exception in module " + moduleName() + " at 0000000000000000.\nno memory.\n"},
            {[] { throw ConversionError("'$x2' is not a valid integer value"); },
             "Exception EConvertError in module " + moduleName() +
                 " at 0000000000000000.\n"
                 "'$x2' is not a valid integer value.\n"},
        };
        for (const auto& c : cases) {
            int exitCode = -1;
            const BoxSeen box = answerBoxesDuring([&] {
                exitCode = runMainWindow([&]() -> std::unique_ptr<QWidget> {
                    c.fail();
                    // Not reached, as fail() throws; the lambda needs it for its return type.
                    return nullptr;
                });
            });
            QCOMPARE(exitCode, 1);
            QCOMPARE(box.count, 1);
            QCOMPARE(box.title, QString("Application Error"));
            QCOMPARE(box.text, c.text);
            QCOMPARE(box.icon, QMessageBox::Critical);
            // The message part keeps its own line ends in the copy, so only the frame around it
            // goes through clipboardLines().
            QCOMPARE(
                box.copied,
                clipboardLines(
                    "---------------------------\nApplication Error\n---------------------------\n") +
                    c.text +
                    clipboardLines("\n---------------------------\nOK   \n---------------------------\n"));
        }
    }

    void closingTheWindowEndsTheRunWithZero() {
        // Closes the window as soon as it shows, which ends the event loop that runMainWindow()
        // would otherwise stay in.
        const AnswerOnShow<MainWindow> closeWhenShown([](MainWindow* window) { window->close(); });
        QCOMPARE(runMainWindow([] { return std::make_unique<MainWindow>(); }), 0);
    }

    void codePageCp949ConvertsHangulBothWays() {
        if (std::setlocale(LC_ALL, "ko_KR.CP949") == nullptr)
            QSKIP("the ko_KR.CP949 locale is not generated");
        MainWindow window;
        window.show();
        auto* input = window.findChild<ByteTextEdit*>("Memo1");
        auto* output = window.findChild<ByteTextEdit*>("Memo2");
        auto* toHex = window.findChild<QPushButton*>("Button1");
        auto* toText = window.findChild<QPushButton*>("Button2");
        input->setBytes("\xC7\xD1\xB1\xDB");  // two Hangul syllables in CP949
        QTest::mouseClick(toHex, Qt::LeftButton);
        QCOMPARE(std::string(output->bytes()), "C7D1B1DB"s);
        input->setBytes("C7D1B1DB\r\nC7");
        QTest::mouseClick(toText, Qt::LeftButton);
        QCOMPARE(std::string(output->bytes()), "\xC7\xD1\xB1\xDB\r\n\xC7"s);  // the lone lead byte kept
        input->setBytes("41\xC7\xD1");
        QTest::mouseClick(toText, Qt::LeftButton);
        QCOMPARE(std::string(output->bytes()), "-- Error --:41\xC7\xD1"s);
        std::setlocale(LC_ALL, "C.UTF-8");
    }
};

// Both test classes run even if the first has failures. Each object lives in its own block, so it
// is gone before the next starts and before the application ends.
int main(int argc, char** argv) {
    // Every result line reaches a redirected log even if the process dies.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setlocale(LC_ALL, "C.UTF-8");
    // The tests answer Qt's own file dialog; Windows would show its native one.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(argc, argv);
    int failures = 0;
    {
        MainWindowTest windowTest;
        failures += QTest::qExec(&windowTest, argc, argv);
    }
    {
        StartupTest startupTest;
        failures += QTest::qExec(&startupTest, argc, argv);
    }
    // Not the count itself: POSIX keeps just 8 bits of an exit code, so 256 failures would look
    // like success.
    return failures == 0 ? 0 : 1;
}

#include "main_window_test.moc"
