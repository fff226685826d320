// The window when memory runs out: every action that needs memory in
// proportion to the text is run with each of its large allocations failing
// in turn. Then a box says in plain words what could not be done, and both
// areas, their undo history, the code page and Save are exactly as before.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/line_break_style.h"
#include "encoding/code_page.h"
#include "failing_allocations.h"
#include "text_view/edit_session.h"
#include "ui/byte_text_edit.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "window_test_support.h"

using namespace hexlines;

namespace {

// Allocations of this size and more fail in turn: the texts' own memory,
// well above what Qt and the widgets allocate for themselves.
constexpr std::size_t kLarge = 256 * 1024;

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// 40,000 lines of hex (720,000 bytes), 40,000 lines of text to paste.
const std::string kInput = repeated("4142434445464748\r\n", 40000);
const QString kPasted = QString::fromStdString(repeated("pasted\n", 40000));

// What a user can see of the window and get back from it.
struct WindowState {
    std::string input;
    std::string output;
    bool canUndo = false;
    bool canRedo = false;
    std::string afterUndo;  // the input after Ctrl+Z
    bool saveEnabled = false;
    QString codePage;

    bool operator==(const WindowState&) const = default;
};

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window_;
    QTemporaryDir folder_;

    template <typename T>
    T* child(const char* name) const {
        return namedChild<T>(window_.get(), name);
    }
    ByteTextEdit* inputEdit() const { return child<ByteTextEdit>("Memo1"); }
    ByteTextEdit* outputEdit() const { return child<ByteTextEdit>("Memo2"); }
    QComboBox* codePageBox() const { return child<QComboBox>("codePageBox"); }
    QAction* saveOutputAction() const { return child<QAction>("saveOutputAction"); }

    // A window with a result and an input with history: both areas full,
    // Save on, one paste to undo.
    void openWindow() {
        window_ = std::make_unique<MainWindow>("UTF-8");
        window_->show();
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        inputEdit()->setBytes(kInput);
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
        QVERIFY(!outputEdit()->isEmpty());
        inputEdit()->setFocus();
        QTest::keyClick(inputEdit(), Qt::Key_End, Qt::ControlModifier);
        QApplication::clipboard()->setText(kPasted);
        QTest::keyClick(inputEdit(), Qt::Key_V, Qt::ControlModifier);
    }

    // The state, and what undo would give, without changing the window.
    WindowState state() {
        WindowState seen{std::string(inputEdit()->bytes()),
                         std::string(outputEdit()->bytes()),
                         inputEdit()->editSession().CanUndo(),
                         inputEdit()->editSession().CanRedo(),
                         {},
                         saveOutputAction()->isEnabled(),
                         codePageBox()->currentData().toString()};
        if (seen.canUndo) {
            const EditSession& session = inputEdit()->editSession();
            const std::size_t anchor = session.Anchor(), cursor = session.Cursor();
            inputEdit()->undo();
            seen.afterUndo = inputEdit()->bytes();
            inputEdit()->redo();
            inputEdit()->selectBytes(anchor, cursor);
        }
        return seen;
    }

    // Drops `text` at the point found beforehand (finding it takes memory).
    QPoint dropPoint_;
    void dropText(const QString& text) {
        QMimeData data;
        data.setText(text);
        const QPoint at = dropPoint_;
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(inputEdit()->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(inputEdit()->viewport(), &drop);
    }

    // Drops the file at `path`, as a file manager does.
    void dropFile(const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = dropPoint_;
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(inputEdit()->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(inputEdit()->viewport(), &drop);
    }

    void chooseCodePage(const QString& name) {
        codePageBox()->setCurrentIndex(codePageBox()->findData(name));
    }

private slots:
    void anActionThatRunsOutOfMemoryChangesNothingAndSaysSo() {
        struct Case {
            const char* name;
            std::function<void()> prepare;  // on the opened window, before the action
            std::function<void()> action;
            QString box;
        };
        const auto nothing = [] {};
        const QTemporaryDir folder;
        const QString file = folder.filePath("lines.txt");
        {
            QFile lines(file);
            QVERIFY(lines.open(QIODevice::WriteOnly));
            lines.write((kPasted + kPasted).toUtf8());
        }
        const Case cases[] = {
            {"String -> Hex", nothing,
             [&] { QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton); },
             "Not enough memory to convert 80,000 lines (1.0 MB)."},
            {"Hex -> String", nothing,
             [&] { QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton); },
             "Not enough memory to convert 80,000 lines (1.0 MB)."},
            {"paste", [] { QApplication::clipboard()->setText(kPasted + kPasted); },
             [&] { QTest::keyClick(inputEdit(), Qt::Key_V, Qt::ControlModifier); },
             "Not enough memory to paste 560.0 kB."},
            {"drop", [&] { dropPoint_ = inputEdit()->pointAt(0, 2); }, [&] { dropText(kPasted + kPasted); },
             "Not enough memory to drop 560.0 kB."},
            {"delete everything", [&] { QTest::keyClick(inputEdit(), Qt::Key_A, Qt::ControlModifier); },
             [&] { QTest::keyClick(inputEdit(), Qt::Key_Delete); }, "Not enough memory to delete 1.0 MB."},
            {"undo", nothing, [&] { QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier); },
             "Not enough memory to undo."},
            {"redo",  // of a deletion, which takes the deleted bytes back into its step
             [&] {
                 inputEdit()->selectAll();
                 inputEdit()->deleteSelection();
                 inputEdit()->undo();
             },
             [&] { QTest::keyClick(inputEdit(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
             "Not enough memory to redo."},
            {"open a file", [&] { dropPoint_ = inputEdit()->pointAt(0); }, [&] { dropFile(file); },
             "Not enough memory to open \"" + QDir::toNativeSeparators(file) + "\" (560.0 kB)."},
            {"code page", nothing, [&] { chooseCodePage("1252"); },
             "Not enough memory to change the code page of 1.4 MB."},
        };
        for (const Case& c : cases) {
            openWindow();
            c.prepare();
            const WindowState before = state();
            std::size_t allocations = 0;
            BoxSeen box;
            {
                const testing::FailingAllocations counting(0, kLarge);
                box = answerBoxesDuring(c.action);
                allocations = counting.Count();
            }
            QVERIFY2(box.count == 0, c.name);
            const WindowState done = state();
            QVERIFY2(!(done == before), c.name);  // the action works when memory suffices
            QVERIFY2(allocations > 0, c.name);
            for (std::size_t failAt = 1; failAt <= allocations; ++failAt) {
                const QByteArray where = QByteArray(c.name) + ", allocation " + QByteArray::number(failAt);
                openWindow();
                c.prepare();
                {
                    const testing::FailingAllocations failing(failAt, kLarge);
                    box = answerBoxesDuring(c.action);
                }
                if (box.count == 0) {  // an allocation that no longer decides anything
                    QVERIFY2(state() == done, where);
                    continue;
                }
                QCOMPARE(box.count, 1);
                QVERIFY2(box.text == c.box, qPrintable(where + ": " + box.text.toUtf8()));
                QCOMPARE(box.icon, QMessageBox::Critical);
                QVERIFY2(state() == before, where);
            }
        }
    }

    // Saving writes the result as it is; it needs no memory of the text's size.
    void saveNeedsNoMemoryOfTheTextsSize() {
        openWindow();
        const QString path = folder_.filePath("out.bin");
        BoxSeen box;
        bool failed = true;
        {
            const testing::FailingAllocations failing(1, kLarge);
            box = answerBoxesDuring(
                [&] { answerFileDialogsDuring(path, [&] { saveOutputAction()->trigger(); }); });
            failed = failing.Failed();
        }
        QVERIFY(!failed);
        QCOMPARE(box.count, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The output's bytes, its breaks in the platform's style (typed lines).
        QByteArray expected(outputEdit()->bytes().data(),
                            static_cast<qsizetype>(outputEdit()->bytes().size()));
        if (PlatformLineBreakStyle() == LineBreakStyle::kLf) expected.replace("\r\n", "\n");
        QVERIFY(file.readAll() == expected);
    }

    void aSaveWithoutMemoryForItsPieceSaysSoAndLeavesTheFile() {
        openWindow();
        child<QAction>("lfAction")->trigger();
        const QDir saved(folder_.filePath("piece"));
        QVERIFY(saved.mkpath("."));
        const QString path = saved.filePath("kept.bin");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        BoxSeen box;
        {
            // The buffer that LF's pieces are written from is the save's
            // one allocation of its size.
            const testing::FailingAllocations failing(1, std::size_t{128} << 10);
            box = answerBoxesDuring(
                [&] { answerFileDialogsDuring(path, [&] { saveOutputAction()->trigger(); }); });
            QVERIFY(failing.Failed());
        }
        QCOMPARE(box.text,
                 "Cannot save \"" + QDir::toNativeSeparators(path) + "\": " + qt_error_string(ENOMEM));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        QCOMPARE(saved.entryList(QDir::Files), QStringList{"kept.bin"});  // no temporary left
    }

    void cleanup() { window_.reset(); }
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setlocale(LC_ALL, "C.UTF-8");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(argc, argv);
    setApplicationIdentity("/usr/bin/hexlines");
    OutOfMemoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "out_of_memory_test.moc"
