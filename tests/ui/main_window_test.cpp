#include <QApplication>
#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <clocale>
#include <memory>
#include <stdexcept>
#include <string>

#include "ui/application.h"
#include "ui/main_window.h"

using namespace hexlines;
using namespace std::string_literals;

namespace {

const std::string kNulPicture = "\xE2\x90\x80";

struct BoxSeen {
    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttons = 0;
    bool applicationModal = false;
};

// Closes every message box that opens while `action` runs, noting the last.
BoxSeen AnswerBoxesDuring(const std::function<void()>& action) {
    BoxSeen seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        ++seen.count;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->buttons().size();
        seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
        box->accept();
    });
    poll.start(10);
    action();
    return seen;
}

QPoint PointOfRow(const Memo* memo, long row, long column = 0) {
    const long position = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(row)) + column;
    const long lineHeight = memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    const long x = memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position);
    const long y = memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position);
    return {static_cast<int>(x) + 1, static_cast<int>(y + lineHeight / 2)};
}

// A point on row `row` (from 0) even where the text has fewer lines.
QPoint PointBelowText(const Memo* memo, long row) {
    const long lineHeight = memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    return {20, static_cast<int>(row * lineHeight + lineHeight / 2)};
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Application> app_;
    std::unique_ptr<TForm1> form_;

    void SetInput(const std::string& text) { form_->Memo1->SetUtf8Text(text); }
    std::string Output() const { return std::string(form_->Memo2->Utf8Text()); }
    void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    void ClickRow(Memo* memo, long row) { QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, PointOfRow(memo, row)); }

private slots:
    void init() {
        app_ = std::make_unique<Application>("/usr/bin/hexlines");
        form_ = std::make_unique<TForm1>(*app_);
        form_->show();
        QApplication::setActiveWindow(form_.get());
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() {
        form_.reset();
        app_.reset();
    }

    void showsTheDesignedWindowInItsInitialState() {
        QCOMPARE(form_->windowTitle(), QString("Form1"));
        QCOMPARE(form_->pos(), QPoint(192, 124));
        QCOMPARE(form_->Panel1->width(), 137);
        QCOMPARE(form_->Memo1->geometry(), QRect(1, 1, 933, 248));
        QCOMPARE(form_->Splitter1->geometry(), QRect(1, 249, 933, 3));
        QCOMPARE(form_->Memo2->geometry(), QRect(1, 252, 933, 272));
        QCOMPARE(form_->Button1->text(), QString("String -> Hex"));
        QCOMPARE(form_->Button2->text(), QString("Hex -> String"));
        QCOMPARE(form_->Label3->text(), QString("Start:"));
        QVERIFY(form_->Memo1->Utf8Text().empty());
        QVERIFY(form_->Memo2->Utf8Text().empty());
        QVERIFY(form_->Memo2->IsReadOnly());
        QVERIFY(!form_->Memo1->IsReadOnly());
        QVERIFY(form_->Label1->text().isEmpty());
        QVERIFY(form_->Label2->text().isEmpty());
        QCOMPARE(form_->SpinEdit1->value(), 1);
        QCOMPARE(QApplication::focusWidget(), form_->Button1);
        QCOMPARE(QCoreApplication::applicationName(), QString("hexlines"));

        QTest::keyClicks(form_->Memo2, "typed");
        QVERIFY(form_->Memo2->Utf8Text().empty());
    }

    void tabMovesTheFocusThroughTheControlsInDesignOrder() {
        QWidget* expected[] = {form_->Button2, form_->SpinEdit1, form_->Memo1, form_->Memo2, form_->Button1};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus == next || focus->parentWidget() == next, qPrintable(focus->metaObject()->className()));
        }
        QVERIFY(form_->Memo1->Utf8Text().empty());  // Tab typed no tab
    }

    void commandsConvertMemo1IntoMemo2() {
        struct Case { QPushButton* button; std::string input; int start; std::string output; };
        const Case cases[] = {
            {form_->Button1, "abc\r\na\r\n\r\n a", 1, "616263\r\n\r\n\r\n2061\r\n"},
            {form_->Button2, "  616263  \r\n6a\r\n0x4142", 1, "abc\r\n-- Error --:6a\r\nAB\r\n"},
            {form_->Button2, "41424344\r\n  41424344", 3, "BCD\r\nBCD\r\n"},
            {form_->Button2, "410042\r\n4\r\n42", 1, "A" + kNulPicture + "B\r\n\r\nB\r\n"},
            {form_->Button2, "410D0A42", 1, "A\r\nB\r\n"},
            {form_->Button1, "", 1, ""},
        };
        for (const auto& c : cases) {
            form_->SpinEdit1->setValue(c.start);
            SetInput(c.input);
            Click(c.button);
            QCOMPARE(Output(), c.output);
            QCOMPARE(std::string(form_->Memo1->Utf8Text()), c.input);
        }
    }

    void typedAndPastedLineBreaksBecomeCrLf() {
        form_->Memo1->setFocus();
        QTest::keyClicks(form_->Memo1, "41");
        QTest::keyClick(form_->Memo1, Qt::Key_Return);
        QTest::keyClicks(form_->Memo1, "42");
        QCOMPARE(std::string(form_->Memo1->Utf8Text()), "41\r\n42"s);
        QApplication::clipboard()->setText("43\n44\r45");
        QTest::keyClick(form_->Memo1, Qt::Key_V, Qt::ControlModifier);
        Click(form_->Button2);
        QCOMPARE(Output(), "A\r\nBC\r\nD\r\nE\r\n"s);
        // Pasting replaces the selection and is undone in one step.
        form_->Memo1->SendScintilla(QsciScintillaBase::SCI_SELECTALL);
        QTest::keyClick(form_->Memo1, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(std::string(form_->Memo1->Utf8Text()), "43\r\n44\r\n45"s);
        QTest::keyClick(form_->Memo1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(std::string(form_->Memo1->Utf8Text()), "41\r\n4243\r\n44\r\n45"s);
        QTest::keyClicks(form_->Memo2, "x");
        QTest::keyClick(form_->Memo2, Qt::Key_V, Qt::ControlModifier);  // read-only: nothing pasted
        QCOMPARE(Output(), "A\r\nBC\r\nD\r\nE\r\n"s);
    }

    void conversionFailureShowsOneBoxPerPressAndKeepsEarlierLines() {
        SetInput("41\r\n4x\r\n42");
        for (int press = 0; press < 2; ++press) {
            const BoxSeen box = AnswerBoxesDuring([&] { Click(form_->Button2); });
            QCOMPARE(box.count, 1);
            QCOMPARE(box.title, QString("hexlines"));
            QCOMPARE(box.text, QString("'$4x' is not a valid integer value."));
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.buttons, 1);
            QVERIFY(box.applicationModal);
            QCOMPARE(Output(), "A\r\n"s);
        }
        SetInput("4142");
        Click(form_->Button2);
        QCOMPARE(Output(), "AB\r\n"s);
    }

    void startFieldHoldsItsBoundsAndCountsUnreadableTextAsOne() {
        struct Case { const char* typed; int read; const char* shownAfterFocusLeaves; };
        const Case cases[] = {{"5", 5, "5"}, {"2000", 1024, "1024"}, {"0", 1, "1"}, {"-", 1, "1"}, {"", 1, "1"}};
        for (const auto& c : cases) {
            form_->SpinEdit1->setFocus();
            form_->SpinEdit1->selectAll();
            QTest::keyClick(form_->SpinEdit1, Qt::Key_Delete);
            QTest::keyClicks(form_->SpinEdit1, c.typed);
            QCOMPARE(form_->SpinEdit1->ReadValue(), c.read);
            form_->Button1->setFocus();
            QCOMPARE(form_->SpinEdit1->text(), QString(c.shownAfterFocusLeaves));
        }
        QCOMPARE(form_->SpinEdit1->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold), 400);
        QCOMPARE(form_->SpinEdit1->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate), 100);
        form_->SpinEdit1->setValue(1024);
        QTest::keyClick(form_->SpinEdit1, Qt::Key_Up);
        QCOMPARE(form_->SpinEdit1->value(), 1024);
        form_->SpinEdit1->setValue(1);
        QTest::keyClick(form_->SpinEdit1, Qt::Key_Down);
        QCOMPARE(form_->SpinEdit1->value(), 1);
    }

    void startValueCutsEachTrimmedLine() {
        SetInput("0x4142\r\n410x42\r\n41424344");
        form_->SpinEdit1->setValue(3);
        Click(form_->Button2);
        QCOMPARE(Output(), "AB\r\nB\r\nBCD\r\n"s);
    }

    void leftClickShowsTheLineOfTheSelectionStart() {
        ClickRow(form_->Memo1, 0);
        QCOMPARE(form_->Label1->text(), QString("1"));  // an empty memo

        SetInput("ab\r\n");
        QTest::mouseClick(form_->Memo1->viewport(), Qt::LeftButton, {}, PointBelowText(form_->Memo1, 3));
        QCOMPARE(form_->Label1->text(), QString("2"));

        SetInput("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
        ClickRow(form_->Memo1, 2);
        QCOMPARE(form_->Label1->text(), QString("3"));
        QCOMPARE(form_->Label2->text(), QString(""));

        // A selection dragged upwards starts at its upper end.
        QWidget* view = form_->Memo1->viewport();
        QTest::mousePress(view, Qt::LeftButton, {}, PointOfRow(form_->Memo1, 4));
        QTest::mouseMove(view, PointOfRow(form_->Memo1, 1));
        QTest::mouseRelease(view, Qt::LeftButton, {}, PointOfRow(form_->Memo1, 1));
        QCOMPARE(form_->Label1->text(), QString("2"));

        // Shift-click extends the selection from the caret.
        ClickRow(form_->Memo1, 4);
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, PointOfRow(form_->Memo1, 7));
        QCOMPARE(form_->Label1->text(), QString("5"));
    }

    void onlyALeftClickReleasedInsideTheTextAreaCounts() {
        SetInput("1\r\n2\r\n3\r\n4\r\n5");
        ClickRow(form_->Memo1, 1);
        QCOMPARE(form_->Label1->text(), QString("2"));
        QWidget* view = form_->Memo1->viewport();

        QTest::mousePress(view, Qt::LeftButton, {}, PointOfRow(form_->Memo1, 3));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() + 40, view->height() + 40));
        QCOMPARE(form_->Label1->text(), QString("2"));  // released outside

        QTest::mouseClick(view, Qt::RightButton, {}, PointOfRow(form_->Memo1, 4));
        QTest::mouseClick(view, Qt::MiddleButton, {}, PointOfRow(form_->Memo1, 4));
        QCOMPARE(form_->Label1->text(), QString("2"));

        form_->Memo1->setFocus();
        QTest::keyClick(form_->Memo1, Qt::Key_Down);
        QTest::keyClick(form_->Memo1, Qt::Key_PageDown);
        QTest::keyClicks(form_->Memo1, "x");
        QCOMPARE(form_->Label1->text(), QString("2"));

        QSignalSpy clicks(form_->Memo1, &Memo::Click);
        // The event sequence of a real double click.
        const QPoint row5 = PointOfRow(form_->Memo1, 4);
        QTest::mouseClick(view, Qt::LeftButton, {}, row5);
        QTest::mousePress(view, Qt::LeftButton, {}, row5);
        QTest::mouseDClick(view, Qt::LeftButton, {}, row5);
        QTest::mouseRelease(view, Qt::LeftButton, {}, row5);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(form_->Label1->text(), QString("5"));
    }

    void outputIndicatorKeepsItsNumberWhenACommandRewritesMemo2() {
        SetInput("41\r\n42\r\n43\r\n44");
        Click(form_->Button2);
        ClickRow(form_->Memo2, 3);
        QCOMPARE(form_->Label2->text(), QString("4"));
        SetInput("41");
        Click(form_->Button2);
        QCOMPARE(Output(), "A\r\n"s);
        QCOMPARE(form_->Label2->text(), QString("4"));
        QCOMPARE(form_->Label1->text(), QString(""));
    }

    void indicatorsGrowToTheLeftKeepingTheirRightEdge() {
        std::string many;
        for (int i = 0; i < 12345; ++i) many += "x\r\n";
        SetInput(many);
        form_->Memo1->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 12344UL);
        ClickRow(form_->Memo1, 12344);
        QCOMPARE(form_->Label1->text(), QString("12345"));
        QCOMPARE(form_->Label1->geometry().right() + 1, 130);
    }

    void splitterDragResizesMemo1WithinItsLimits() {
        const int maxHeight = form_->Panel2->height() - 33;
        QCOMPARE(maxHeight, 492);
        struct Case { int dy; int height; };
        const Case cases[] = {{50, 298}, {-200, 98}, {-67, 31}, {-1, 0}, {40, 40}, {1000, 492}, {-462, 0}};
        for (const auto& c : cases) {
            const QPoint start(100, 1);
            QTest::mousePress(form_->Splitter1, Qt::LeftButton, {}, start);
            QTest::mouseMove(form_->Splitter1, start + QPoint(0, c.dy));
            QTest::mouseRelease(form_->Splitter1, Qt::LeftButton, {}, start + QPoint(0, c.dy));
            QCOMPARE(form_->Memo1->height(), c.height);
            QCOMPARE(form_->Splitter1->y(), 1 + c.height);
            QCOMPARE(form_->Memo2->geometry().bottom() + 2, form_->Panel2->height());
        }
    }

    void longLinesDoNotWrap() {
        SetInput(std::string(5000, '7') + "\r\n8");
        form_->Memo1->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 20000UL);
        QTest::mouseClick(form_->Memo1->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
        QCOMPARE(form_->Label1->text(), QString("1"));
        QVERIFY(form_->Memo1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) > 1000);
        QCOMPARE(form_->Splitter1->cursor().shape(), Qt::SizeVerCursor);
    }

    void escapeDuringASplitterDragLeavesTheHeights() {
        const QPoint start(100, 1);
        QTest::mousePress(form_->Splitter1, Qt::LeftButton, {}, start);
        QTest::mouseMove(form_->Splitter1, start + QPoint(0, 80));
        QCOMPARE(form_->Memo1->height(), 248);  // applied only on release
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::mouseRelease(form_->Splitter1, Qt::LeftButton, {}, start + QPoint(0, 80));
        QCOMPARE(form_->Memo1->height(), 248);
    }

    void memosOfferTheUsualContextMenu() {
        struct Case { Memo* memo; QStringList actions; };
        const Case cases[] = {
            {form_->Memo1, {"&Undo", "Cu&t", "&Copy", "&Paste", "&Delete", "Select &All"}},
            {form_->Memo2, {"&Copy", "Select &All"}},
        };
        for (const auto& c : cases) {
            QStringList seen;
            QTimer::singleShot(50, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu == nullptr) return;
                for (QAction* action : menu->actions()) {
                    if (!action->isSeparator()) seen << action->text();
                }
                menu->close();
            });
            const QPoint point(10, 10);
            QContextMenuEvent event(QContextMenuEvent::Mouse, point, c.memo->viewport()->mapToGlobal(point));
            QApplication::sendEvent(c.memo->viewport(), &event);
            QCOMPARE(seen, c.actions);
        }
    }

    void screenReadersSeeTextCaretAndLinesInCharacters() {
        SetInput("ab\r\n\xED\x95\x9C\xEA\xB8\x80\r\nz");  // a line of two Hangul syllables
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(form_->Memo1);
        QVERIFY(accessible != nullptr);
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->characterCount(), 9);
        QCOMPARE(text->text(4, 6), QString::fromUtf8("\xED\x95\x9C\xEA\xB8\x80"));
        int start = -1, end = -1;
        QCOMPARE(text->textAtOffset(5, QAccessible::LineBoundary, &start, &end),
                 QString::fromUtf8("\xED\x95\x9C\xEA\xB8\x80\r\n"));
        QCOMPARE(start, 4);
        QCOMPARE(end, 8);
        text->setCursorPosition(6);
        QCOMPARE(form_->Memo1->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 10L);
        QCOMPARE(text->cursorPosition(), 6);
        text->setSelection(0, 1, 5);
        text->selection(0, &start, &end);
        QCOMPARE(start, 1);
        QCOMPARE(end, 5);
        QVERIFY(accessible->state().editable);
        QVERIFY(QAccessible::queryAccessibleInterface(form_->Memo2)->state().readOnly);
    }

    void enlargingTheWindowGivesTheHeightToMemo2() {
        form_->resize(form_->width() + 100, form_->height() + 100);
        QCOMPARE(form_->Memo1->height(), 248);
        QCOMPARE(form_->Memo2->height(), 372);
        QCOMPARE(form_->Memo2->width(), 1033);
        QCOMPARE(form_->Panel1->width(), 137);
        QCOMPARE(form_->Button1->geometry(), QRect(4, 16, 129, 25));
    }
};

// Start-up and exit, without the shared window.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void aFailureWhileCreatingTheWindowReportsAndExitsWithOne() {
        Application app("/usr/bin/hexlines");
        app.Initialize();
        app.CreateForm([](Application&) -> std::unique_ptr<QWidget> { throw std::runtime_error("no memory"); });
        int exitCode = -1;
        const BoxSeen box = AnswerBoxesDuring([&] { exitCode = app.Run(); });
        QCOMPARE(exitCode, 1);
        QCOMPARE(box.count, 1);
        QCOMPARE(box.title, QString("Application Error"));
        QCOMPARE(box.text, QString("Exception std::runtime_error in module hexlines at 0000000000000000.\nno memory.\n"));
    }

    void closingTheWindowEndsTheRunWithZero() {
        Application app("/usr/bin/hexlines");
        app.CreateForm([](Application& a) { return std::make_unique<TForm1>(a); });
        QTimer::singleShot(200, [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->windowTitle() == "Form1") window->close();
            }
        });
        QCOMPARE(app.Run(), 0);
    }

    void codePageCp949ConvertsHangulBothWays() {
        if (std::setlocale(LC_ALL, "ko_KR.CP949") == nullptr) QSKIP("the ko_KR.CP949 locale is not generated");
        Application app("/usr/bin/hexlines");
        TForm1 form(app);
        form.show();
        form.Memo1->SetUtf8Text("\xED\x95\x9C\xEA\xB8\x80");  // two Hangul syllables
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(std::string(form.Memo2->Utf8Text()), "C7D1B1DB\r\n"s);
        form.Memo1->SetUtf8Text("C7D1B1DB\r\nC7");
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        // a lone lead byte shows as a mark of its own
        QCOMPARE(std::string(form.Memo2->Utf8Text()), "\xED\x95\x9C\xEA\xB8\x80\r\n\xEF\xBF\xBD\r\n"s);
        form.Memo1->SetUtf8Text("41\xED\x95\x9C");
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QCOMPARE(std::string(form.Memo2->Utf8Text()), "-- Error --:41\xED\x95\x9C\r\n"s);
        std::setlocale(LC_ALL, "C.UTF-8");
    }
};

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    QApplication application(argc, argv);
    int failures = 0;
    {
        MainWindowTest windowTest;
        failures += QTest::qExec(&windowTest, argc, argv);
    }
    {
        ApplicationTest applicationTest;
        failures += QTest::qExec(&applicationTest, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

#include "main_window_test.moc"
