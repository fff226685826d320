// The text area on its own, driven as a user drives it: keys, mouse, the
// clipboard, input methods, drops, long rows and the colours it paints.
#include "ui/byte_text_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "encoding/code_page.h"
#include "text_view/edit_session.h"
#include "ui/contrast.h"

using namespace hexlines;
using namespace std::string_literals;

class ByteTextEditTest : public QObject {
    Q_OBJECT

private:
    // Has no parent widget, so this pointer alone owns it; it is null between cleanup() and the
    // next init().
    std::unique_ptr<ByteTextEdit> edit_;

    // Copies the bytes out, so a result kept by a test does not change with later edits.
    std::string text() const { return std::string(edit_->bytes()); }
    // Sends press and release straight to the widget and returns when both are handled, so the
    // next line can check the result at once.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(edit_.get(), key, modifiers);
    }
    void type(const char* text) { QTest::keyClicks(edit_.get(), text); }
    // The horizontal distance, in pixels, between two columns of a line.
    int distance(long line, long fromColumn, long toColumn) const {
        // Both points are relative to the viewport, so a scroll offset cancels out in the
        // difference.
        return edit_->pointAt(line, toColumn).x() - edit_->pointAt(line, fromColumn).x();
    }

private slots:
    void init() {
        // The cell tests need a fixed pitch. The system's fixed font will do where the Korean face
        // is not installed; the one test that depends on that face skips itself.
        QFont font = QFontDatabase::families().contains("NanumGothicCoding")
                         ? QFont("NanumGothicCoding")
                         : QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // A size in pixels, not points, keeps the rows and cells the same at every screen
        // resolution.
        font.setPixelSize(13);
        edit_ = std::make_unique<ByteTextEdit>(std::make_shared<const CodePage>("UTF-8"), font);
        edit_->resize(600, 300);
        edit_->show();
        QApplication::setActiveWindow(edit_.get());
        // The focus set below takes effect only in an active window, so the wait has to come
        // first.
        QVERIFY(QTest::qWaitForWindowActive(edit_.get()));
        edit_->setFocus();
    }
    void cleanup() { edit_.reset(); }

    void keysTypeMoveSelectAndDelete() {
        type("abc def");
        key(Qt::Key_Left);
        // The caret stands before "f", so Backspace takes the "e".
        key(Qt::Key_Backspace);
        QCOMPARE(text(), "abc df"s);
        key(Qt::Key_Home);
        key(Qt::Key_Delete);
        QCOMPARE(text(), "bc df"s);
        key(Qt::Key_Right, Qt::ControlModifier);  // to the start of "df"
        // The caret is at column 3 of "bc df", so this selects the blank before it and the "X"
        // typed next replaces it.
        key(Qt::Key_Left, Qt::ShiftModifier);
        type("X");
        QCOMPARE(text(), "bcXdf"s);
        key(Qt::Key_End);
        key(Qt::Key_Return);
        type("gh");
        QCOMPARE(text(), "bcXdf\r\ngh"s);
        // From column 2 behind "gh" the caret goes to column 2 of "bcXdf", which is long enough to
        // keep it.
        key(Qt::Key_Up);  // keeps the column as far as the row allows
        QCOMPARE(edit_->cursorLine(), 0);
        QCOMPARE(edit_->cursorColumn(), 2);
        // Selects from column 2 of the first row to the end of the text, row break included, so
        // that Delete leaves just "bc".
        key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        key(Qt::Key_Delete);
        QCOMPARE(text(), "bc"s);
        key(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(edit_->cursorColumn(), 0);
    }

    // The same keys on QPlainTextEdit and on the area, from the same text:
    // the text, the caret and the selection end up the same.
    void keysEditAsInQtsOwnEditor_data() {
        // QtTest runs the test of the same name without "_data" once per row below; the two
        // columns reach it through QFETCH.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        // Keys: a letter types itself; R L U D right/left/up/down, H E
        // home/end, B backspace, X delete, Z undo, Y redo; ^ adds Ctrl and
        // + adds Shift to the next key.
        QTest::newRow("Ctrl+Right goes to the next word's start") << "abc def  ghi"
                                                                  << "^R^R^R";
        QTest::newRow("separators are words of their own") << "a.b, c--d(e)"
                                                           << "^R^R^R^R^R^R^R";
        QTest::newRow("Ctrl+Left from the end") << "abc, def ghi"
                                                << "^E^L^L^L^L";
        QTest::newRow("Shift+Ctrl+Right then typing") << "one two three"
                                                      << "^+R^+Rx";
        QTest::newRow("Ctrl+Backspace and Ctrl+Delete") << "one two three"
                                                        << "^E^B^H^X";
        QTest::newRow("words across rows") << "ab\ncd"
                                           << "^R^R^R^L^L";
        // Traced: caret at 2, selection 2-4, Left puts the caret at 2; selection 2-5, Right puts
        // it at 5; selection back to 3-5, Right puts it at 5 again.
        QTest::newRow("Left and Right end a selection at its ends") << "abcdef"
                                                                    << "RR+R+RL+R+R+RR+L+LR";
        QTest::newRow("Shift+Up on the first row selects to its start") << "abc\ndef"
                                                                        << "^HRR+U";
        QTest::newRow("Shift+Down on the last row selects to its end") << "abc\ndef"
                                                                       << "^ERDL+D";
        // Three Backspaces leave "abc", and the one undo has to bring back all three letters.
        QTest::newRow("a run of deletes is one undo step") << "abcdef"
                                                           << "^EBBBZ";
        QTest::newRow("forward deletes too, undone and redone") << "abcdef"
                                                                << "^HXXXZY";
        // Two Backspaces leave "a"; the undo restores "abc" and not the empty start, because the
        // typing is a step of its own.
        QTest::newRow("typing then deleting are two steps") << ""
                                                            << "abcBBZ";
        // "^a" is Ctrl+A, as "a" is not a named key; the letters "new" then replace the selection,
        // and one undo gives "old text" back.
        QTest::newRow("typing over a selection and on is one step") << "old text"
                                                                    << "^anewZ";
        QTest::newRow("... and comes back with redo") << "old text"
                                                      << "^anewZY";
        // The caret goes behind the first syllable, then to the start of the second word, where
        // Backspace takes the blank between the words.
        QTest::newRow("Hangul by characters and words") << "\uD55C\uAE00 \uD55C"
                                                        << "^HR^RB";
    }
    void keysEditAsInQtsOwnEditor() {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QPlainTextEdit qt;
        qt.setFont(edit_->font());
        qt.resize(edit_->size());
        qt.show();
        qt.setPlainText(start);
        // The area takes only CR LF as a row break, while QPlainTextEdit takes "\n", so the same
        // start text is given to each in its own form.
        edit_->setBytes(start.toUtf8().replace("\n", "\r\n").toStdString());
        // The whole key string runs on one editor and then on the other; each is made the active
        // window first, since only one can have the focus.
        for (QWidget* widget : {static_cast<QWidget*>(&qt), static_cast<QWidget*>(edit_.get())}) {
            QApplication::setActiveWindow(widget);
            widget->setFocus();
            Qt::KeyboardModifiers modifiers;
            for (const QChar c : keys) {
                // "Y" stands for the Z key as well: redo is sent as Ctrl+Shift+Z, with the
                // modifiers added below.
                const std::map<QChar, Qt::Key> named = {{'R', Qt::Key_Right},     {'L', Qt::Key_Left},
                                                        {'U', Qt::Key_Up},        {'D', Qt::Key_Down},
                                                        {'H', Qt::Key_Home},      {'E', Qt::Key_End},
                                                        {'B', Qt::Key_Backspace}, {'X', Qt::Key_Delete},
                                                        {'Z', Qt::Key_Z},         {'Y', Qt::Key_Z}};
                // Modifiers gather until a key uses them and are then cleared: "^+Rx" is
                // Ctrl+Shift+Right followed by a plain "x".
                if (c == '^') {
                    modifiers |= Qt::ControlModifier;
                } else if (c == '+') {
                    modifiers |= Qt::ShiftModifier;
                } else if (named.count(c) > 0) {
                    if (c == 'Z') modifiers |= Qt::ControlModifier;
                    if (c == 'Y') modifiers |= Qt::ControlModifier | Qt::ShiftModifier;
                    QTest::keyClick(widget, named.at(c), modifiers);
                    modifiers = {};
                } else {
                    QTest::keyClicks(widget, QString(c), modifiers);
                    modifiers = {};
                }
            }
        }
        // The accessible interface counts in characters with one unit per row break, as
        // QTextCursor does. The area's own byte offsets would differ at each CR LF and each Hangul
        // syllable.
        QAccessibleTextInterface* ours = QAccessible::queryAccessibleInterface(edit_.get())->textInterface();
        QCOMPARE(ours->text(0, ours->characterCount()), qt.toPlainText());
        QCOMPARE(ours->cursorPosition(), qt.textCursor().position());
        // Without a selection both ends are the caret, which is also what QTextCursor reports for
        // its selection start and end.
        int from = ours->cursorPosition(), to = from;
        if (ours->selectionCount() > 0) ours->selection(0, &from, &to);
        QCOMPARE(from, qt.textCursor().selectionStart());
        QCOMPARE(to, qt.textCursor().selectionEnd());
    }

    // A chord types what it types in QPlainTextEdit, but for Alt and Meta
    // (as in KDE's and GTK's editors, nothing): with Ctrl (and Shift)
    // nothing, although the platform gives most of them a printable text;
    // AltGr's characters, with Ctrl and Alt or with no modifier (as X11
    // sends them, by keyboard), type. The texts are those X11 gives.
    void chordsTypeWhatTheyTypeInQtsOwnEditor_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("typed");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                                    alt = Qt::AltModifier, meta = Qt::MetaModifier;
        QTest::newRow("Ctrl+;") << int(Qt::Key_Semicolon) << ctrl << ";"
                                << "";
        QTest::newRow("Ctrl+[ (ESC)") << int(Qt::Key_BracketLeft) << ctrl << "\x1b"
                                      << "";
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << ctrl << "9"
                                << "";
        QTest::newRow("Ctrl+.") << int(Qt::Key_Period) << ctrl << "."
                                << "";
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl << "="
                                << "";
        QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << ctrl << "-"
                                << "";
        QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << (ctrl | shift) << "+"
                                << "";
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << "0"
                                << "";
        QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << (ctrl | shift) << "A"
                                      << "";
        QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << ctrl << " "
                                    << "";
        QTest::newRow("Ctrl+keypad 5") << int(Qt::Key_5) << (ctrl | Qt::KeypadModifier) << "5"
                                       << "5";
        // Qt's editor types these; KDE's and GTK's do not, nor do we.
        QTest::newRow("Alt+x") << int(Qt::Key_X) << alt << "x"
                               << "";
        QTest::newRow("Meta+x") << int(Qt::Key_X) << meta << "x"
                                << "";
        QTest::newRow("Alt+Shift+X") << int(Qt::Key_X) << (alt | shift) << "X"
                                     << "";
        QTest::newRow("AltGr+q as Ctrl+Alt") << int(Qt::Key_At) << (ctrl | alt) << "@"
                                             << "@";
        QTest::newRow("AltGr+e with no modifier")
            << int(Qt::Key_unknown) << Qt::KeyboardModifiers() << "\u20AC"
            << "\u20AC";
        QTest::newRow("ZWNJ with Ctrl+Shift") << int(Qt::Key_unknown) << (ctrl | shift) << "\u200C"
                                              << "\u200C";
        QTest::newRow("an emoji key") << int(Qt::Key_unknown) << Qt::KeyboardModifiers() << "\U0001F600"
                                      << "\U0001F600";
        QTest::newRow("a private-use character")
            << int(Qt::Key_unknown) << Qt::KeyboardModifiers() << "\uE000"
            << "\uE000";
    }
    void chordsTypeWhatTheyTypeInQtsOwnEditor() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, keyText);
        QFETCH(QString, typed);
        QPlainTextEdit qt;
        qt.resize(edit_->size());
        qt.show();
        qt.setPlainText("abc");
        qt.moveCursor(QTextCursor::End);
        edit_->setBytes("abc");
        edit_->moveCursorToEnd();
        for (QWidget* widget : {static_cast<QWidget*>(&qt), static_cast<QWidget*>(edit_.get())}) {
            QApplication::setActiveWindow(widget);
            widget->setFocus();
            QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(key), keyText, modifiers);
        }
        if (!(modifiers & (Qt::AltModifier | Qt::MetaModifier)) || (modifiers & Qt::ControlModifier))
            QCOMPARE(qt.toPlainText(), "abc" + typed);
        QCOMPARE(QString::fromStdString(text()), "abc" + typed);
    }

    void screenReadersGetCharactersWordsSentencesAndLinesAsFromQtsEditor() {
        // Rows, Hangul, punctuation, empty lines, a word longer than the
        // stretch first read around an offset, and no text at all.
        const QString texts[] = {"abc\nhello world. Next one!\n\nz",
                                 QString::fromUtf8("\xED\x95\x9C\xEA\xB8\x80 ab-c\n  x"),
                                 QString(700, 'a') + " b " + QString(300, 'c') + "\nd", ""};
        QPlainTextEdit qtEdit;
        qtEdit.setLineWrapMode(QPlainTextEdit::NoWrap);
        qtEdit.resize(600, 300);
        qtEdit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&qtEdit));
        for (const QString& text : texts) {
            QString bytes = text;
            edit_->setBytes(bytes.replace("\n", "\r\n").toStdString());
            qtEdit.setPlainText(text);
            QAccessibleTextInterface* ours =
                QAccessible::queryAccessibleInterface(edit_.get())->textInterface();
            QAccessibleTextInterface* qt = QAccessible::queryAccessibleInterface(&qtEdit)->textInterface();
            QCOMPARE(ours->characterCount(), qt->characterCount());
            const int count = qt->characterCount();
            const auto same = [](const QString& got, int start, int end, const QString& qtText, int qtStart,
                                 int qtEnd) { return got == qtText && start == qtStart && end == qtEnd; };
            for (int offset = 0; offset <= count; ++offset) {
                // Far from the edges of the long text, every 37th offset will do.
                if (count > 100 && offset > 20 && offset < count - 20 && offset % 37 != 0) continue;
                const QByteArray where = QString("at %1 of \"%2\"").arg(offset).arg(text.left(20)).toUtf8();
                int start = 0, end = 0, qtStart = 0, qtEnd = 0;
                for (const auto boundary :
                     {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary}) {
                    const QByteArray what = where + ", boundary " + QByteArray::number(boundary);
                    QString ourText = ours->textAtOffset(offset, boundary, &start, &end);
                    QString qtText = qt->textAtOffset(offset, boundary, &qtStart, &qtEnd);
                    QVERIFY2(same(ourText, start, end, qtText, qtStart, qtEnd), what + " at");
                    ourText = ours->textBeforeOffset(offset, boundary, &start, &end);
                    qtText = qt->textBeforeOffset(offset, boundary, &qtStart, &qtEnd);
                    QVERIFY2(same(ourText, start, end, qtText, qtStart, qtEnd), what + " before");
                    ourText = ours->textAfterOffset(offset, boundary, &start, &end);
                    qtText = qt->textAfterOffset(offset, boundary, &qtStart, &qtEnd);
                    QVERIFY2(same(ourText, start, end, qtText, qtStart, qtEnd), what + " after");
                }
                // A line as Qt's editor gives it; the lines before and after
                // are the neighbouring lines (Qt's editor gives its own line
                // again for the line after).
                int lineStart = 0, lineEnd = 0;
                const QString line =
                    ours->textAtOffset(offset, QAccessible::LineBoundary, &lineStart, &lineEnd);
                const QString qtLine = qt->textAtOffset(offset, QAccessible::LineBoundary, &qtStart, &qtEnd);
                QVERIFY2(same(line, lineStart, lineEnd, qtLine, qtStart, qtEnd), where + " line");
                QString expected = lineStart == 0 ? QString()
                                                  : qt->textAtOffset(lineStart - 1, QAccessible::LineBoundary,
                                                                     &qtStart, &qtEnd);
                if (lineStart == 0) qtStart = qtEnd = -1;
                QString ourLine = ours->textBeforeOffset(offset, QAccessible::LineBoundary, &start, &end);
                QVERIFY2(same(ourLine, start, end, expected, qtStart, qtEnd), where + " line before");
                expected = lineEnd == count
                               ? QString()
                               : qt->textAtOffset(lineEnd + 1, QAccessible::LineBoundary, &qtStart, &qtEnd);
                if (lineEnd == count) qtStart = qtEnd = -1;
                ourLine = ours->textAfterOffset(offset, QAccessible::LineBoundary, &start, &end);
                QVERIFY2(same(ourLine, start, end, expected, qtStart, qtEnd), where + " line after");
                // One font for all: a run is a whole line with its break, so
                // a reader takes a line in one piece.
                if (offset < count) {
                    ours->attributes(offset, &start, &end);
                    QVERIFY2(start == lineStart && (end == lineEnd + 1 || end == count), where + " run");
                }
            }
        }
        // A row longer than any reader reads at once is answered with the
        // stretch of it around the offset: no answer copies megabytes.
        edit_->setBytes(std::string(200'000, 'a') + "\r\nb");
        QAccessibleTextInterface* ours = QAccessible::queryAccessibleInterface(edit_.get())->textInterface();
        int start = 0, end = 0;
        QCOMPARE(ours->textAtOffset(150'000, QAccessible::LineBoundary, &start, &end).size(), 1 << 16);
        QVERIFY(start < 150'000 && 150'000 < end);
        ours->attributes(150'000, &start, &end);
        QVERIFY(start < 150'000 && 150'000 < end && end - start == 1 << 16);
        QCOMPARE(ours->textBeforeOffset(200'001, QAccessible::LineBoundary, &start, &end).size(), 1 << 16);
        QCOMPARE(end, 200'000);
        // Nor does a question for all of a large text: its first Mi characters.
        std::string lines;
        for (int i = 0; i < 300'000; ++i) lines += "line\r\n";
        edit_->setBytes(lines);
        QCOMPARE(ours->text(0, ours->characterCount()).size(), 1 << 20);
        QCOMPARE(ours->text(5, 10), QString("line\n"));
    }

    void undoAndRedoTakeTypedTextAsAWhole() {
        type("hello");
        key(Qt::Key_Return);
        type("world");
        // Three undo steps exist here: "hello", the break and "world". The first undo takes
        // "world", the next two take the break and "hello".
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), "hello\r\n"s);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), ""s);
        // Redo is tried by both of its shortcuts, Ctrl+Shift+Z here and Ctrl+Y below; each brings
        // back one step.
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(text(), "hello"s);
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(text(), "hello\r\n"s);
    }

    void everyByteIsHeldExactlyAndOnlyCrLfEndsALine() {
        std::string all;
        // In rising order 0A comes before 0D with two bytes between them, so this run holds no CR
        // LF pair of its own.
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
        // The middle reads as CR LF, CR, CR LF, LF: two breaks and two single bytes, hence three
        // lines.
        const std::string bytes = all + "\r\n\r\r\n\n" + all;
        edit_->setBytes(bytes);
        QCOMPARE(text(), bytes);
        QCOMPARE(edit_->lineCount(), 3);  // the CR LF pairs; the lone CR and LF are content
        edit_->selectAll();
        // Copying has to turn bytes into characters, so unlike text() it cannot give back each
        // byte as it was.
        edit_->copy();
        const QString copied = QApplication::clipboard()->text();
        // Marks copy as pictures (U+2400 + byte) or U+FFFD, never vanishing.
        QVERIFY(copied.startsWith(QString(QChar(0x2400)) + QChar(0x2401)));
        // The bytes 80 to FF in rising order form no UTF-8 character, so they can only appear as
        // replacement characters.
        QVERIFY(copied.contains(QChar::ReplacementCharacter));
        // Just the two CR LF pairs give a newline; a lone LF is copied as its picture and does not
        // count.
        QCOMPARE(copied.count('\n'), 2);
    }

    void pasteMakesEveryBreakCrLfAndAReadOnlyAreaTakesNoText() {
        // Copied lines end as the system's text does: CR LF on Windows.
#ifdef _WIN32
        const QString kCopiedLines = "a\r\nb\r\nc\r\nd";
#else
        const QString kCopiedLines = "a\nb\nc\nd";
#endif
        // Holds each kind of break once: LF, CR LF and CR. In pasted text a lone CR ends a line,
        // whereas setBytes() keeps it as content.
        QApplication::clipboard()->setText("a\nb\r\nc\rd");
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(), "a\r\nb\r\nc\r\nd"s);
        edit_->selectAll();
        key(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(text(), ""s);
        QCOMPARE(QApplication::clipboard()->text(), kCopiedLines);
        edit_->setBytes("kept");
        // From here typing, pasting, deleting and cutting must all leave "kept" alone, and the
        // clipboard must keep what the earlier cut put there.
        edit_->setReadOnly(true);
        type("x");
        key(Qt::Key_V, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        edit_->selectAll();
        key(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(text(), "kept"s);
        QCOMPARE(QApplication::clipboard()->text(), kCopiedLines);  // cut did not copy
        key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("kept"));  // copying still works
    }

    void doubleClickSelectsAWord() {
        edit_->setBytes("one two three");
        // Column 5 is the "w" of "two", so the selection has to grow to both sides of the click.
        QTest::mouseDClick(edit_->viewport(), Qt::LeftButton, {}, edit_->pointAt(0, 5));
        edit_->copy();
        QCOMPARE(QApplication::clipboard()->text(), QString("two"));
    }

    void dragOutsideScrollsAndSelects() {
        std::string rows;
        // Far more rows than a viewport 300 pixels high can show, so there is room to scroll.
        for (int i = 0; i < 200; ++i) rows += "row\r\n";
        edit_->setBytes(rows);
        QWidget* view = edit_->viewport();
        QTest::mousePress(view, Qt::LeftButton, {}, edit_->pointAt(1));
        // One move event with the left button held, 30 pixels below the viewport. No other move
        // follows, so the scrolling has to go on by itself.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, view->height() + 30),
                         view->mapToGlobal(QPointF(20, view->height() + 30)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(view, &move);
        // Waits with the event loop running, which timers need to fire.
        QTRY_VERIFY(edit_->verticalScrollBar()->value() > 3);  // auto-scroll while the pointer stays below
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(20, view->height() + 30));
        QVERIFY(edit_->cursorLine() > 10);
        // The row of the press stays the fixed end of the selection although it has scrolled out
        // of view.
        QCOMPARE(edit_->selectionStartLine(), 1);
    }

    void inputMethodsComposeInPlaceAndCommitCharacters() {
        type("a");
        // Carries pre-edit text and no commit string, so the held bytes must not change.
        QInputMethodEvent compose("\xE3\x85\x8E", {});  // a jamo while composing
        QApplication::sendEvent(edit_.get(), &compose);
        QCOMPARE(text(), "a"s);  // the pre-edit text is shown, not held
        // Its pre-edit text is empty, which ends the composition as the syllable is committed.
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("\xED\x95\x9C"));
        QApplication::sendEvent(edit_.get(), &commit);
        QCOMPARE(text(), "a\xED\x95\x9C"s);
        QVERIFY(edit_->inputMethodQuery(Qt::ImEnabled).toBool());
        // An input method reads the text around the caret this way; it gets characters, not the
        // bytes of the code page.
        QCOMPARE(edit_->inputMethodQuery(Qt::ImSurroundingText).toString(),
                 QString::fromUtf8("a\xED\x95\x9C"));
    }

    // 한 committed and 글 being composed at the end of the first line, then
    // the caret moved or the focus taken away: 글 goes in where it was typed,
    // as an input method that commits on request has it go in QPlainTextEdit,
    // never where the caret went. With no input method to commit it, Qt's
    // editor drops it; the area keeps it.
    void inputMethodsCommitWhereTypedBeforeTheCaretMoves_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("a click on another line") << "click";
        QTest::newRow("a key that moves the caret") << "down";
        QTest::newRow("the focus going elsewhere") << "focus";
        QTest::newRow("a command") << "select all";
    }
    void inputMethodsCommitWhereTypedBeforeTheCaretMoves() {
        QFETCH(QString, action);
        const QString han = QString::fromUtf8("\xED\x95\x9C"), geul = QString::fromUtf8("\xEA\xB8\x80");
        QPlainTextEdit qt;
        qt.setPlainText("first\nsecond");
        qt.resize(edit_->size());
        qt.show();
        edit_->setBytes("first\r\nsecond");
        const auto compose = [&](QWidget* widget, QWidget* view, QPoint other) {
            QApplication::setActiveWindow(widget);
            widget->setFocus();
            QTRY_VERIFY(widget->hasFocus());
            QTest::keyClick(widget, Qt::Key_End);
            QInputMethodEvent commit;
            commit.setCommitString(han);
            QApplication::sendEvent(widget, &commit);
            QInputMethodEvent preedit(geul, {});
            QApplication::sendEvent(widget, &preedit);
            if (action == "click") {
                QTest::mouseClick(view, Qt::LeftButton, {}, other);
            } else if (action == "down") {
                QTest::keyClick(widget, Qt::Key_Down);
            } else if (action == "focus") {
                widget->clearFocus();
                QTRY_VERIFY(!widget->hasFocus());
            } else {
                QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
            }
        };
        compose(&qt, qt.viewport(), qt.cursorRect(QTextCursor(qt.document()->findBlockByNumber(1))).center());
        compose(edit_.get(), edit_->viewport(), edit_->pointAt(1, 0));
        const QStringList qtLines = qt.toPlainText().split('\n');
        QCOMPARE(qtLines.value(0), "first" + han);  // 글, uncommitted, is dropped
        QCOMPARE(qtLines.value(1), QString("second"));
        QCOMPARE(QString::fromUtf8(edit_->lineBytes(0)), "first" + han + geul);
        QCOMPARE(QString::fromUtf8(edit_->lineBytes(1)), qtLines.value(1));
        // An input method that commits what it composed when reset (as
        // ibus-hangul does) sends 글 once more: it stays where it was typed.
        const auto commit = [&](const QString& text) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(edit_.get(), &event);
        };
        const std::string before = text();
        QInputMethodEvent nothing;  // its pre-edit emptied first
        QApplication::sendEvent(edit_.get(), &nothing);
        commit(geul);
        QCOMPARE(text(), before);
        // Typed again, it goes in.
        edit_->moveCursorToEnd();
        QInputMethodEvent preedit(geul, {});
        QApplication::sendEvent(edit_.get(), &preedit);
        commit(geul);
        QCOMPARE(text().size(), before.size() + 3);
    }

    // Hangul converted to Hanja: the input method commits 寒國 with the two
    // characters before the caret to be replaced (ibus-hangul's "delete
    // surrounding text"). As in QPlainTextEdit, they are replaced, in one
    // undo step that gives them back.
    void inputMethodsReplaceTheCharactersTheyName_data() {
        QTest::addColumn<QString>("start");  // | marks the caret
        QTest::addColumn<int>("from");       // the replacement, from the caret
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("expected");  // none: as in QPlainTextEdit
        QTest::newRow("the two before the caret")
            << u"\uD55C\uAD6D|"_qs << -2 << 2 << u"\u5BD2\u570B"_qs << QString();
        QTest::newRow("amid a line") << u"ab\uD55C\uAD6D|cd"_qs << -2 << 2 << u"\u5BD2\u570B"_qs << QString();
        QTest::newRow("after the caret") << u"a|bcd"_qs << 1 << 2 << u"X"_qs << QString();
        QTest::newRow("an insertion before the caret") << u"abc|"_qs << -1 << 0 << u"X"_qs << QString();
        QTest::newRow("on a later line") << u"one\ntwo|three"_qs << -3 << 3 << u"2"_qs << QString();
        // Qt's reaches into the line before; an input method is given one line.
        QTest::newRow("beyond the line, kept to it") << u"one\ntw|o"_qs << -5 << 4 << u"X"_qs << u"one\nX"_qs;
    }
    void inputMethodsReplaceTheCharactersTheyName() {
        QFETCH(QString, start);
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(QString, commit);
        QFETCH(QString, expected);
        const qsizetype caret = start.indexOf('|');
        const QString text = QString(start).remove(caret, 1);
        QPlainTextEdit qt;
        qt.setPlainText(text);
        QTextCursor cursor = qt.textCursor();
        cursor.setPosition(static_cast<int>(caret));
        qt.setTextCursor(cursor);
        edit_->setBytes(text.toUtf8().replace("\n", "\r\n").toStdString());
        edit_->selectBytes(0, 0);
        for (qsizetype i = 0; i < caret; ++i) key(Qt::Key_Right);
        // The input method sees the same around the caret in both.
        QCOMPARE(edit_->inputMethodQuery(Qt::ImSurroundingText), qt.inputMethodQuery(Qt::ImSurroundingText));
        QCOMPARE(edit_->inputMethodQuery(Qt::ImCursorPosition), qt.inputMethodQuery(Qt::ImCursorPosition));
        QInputMethodEvent event;
        event.setCommitString(commit, from, length);
        QApplication::sendEvent(&qt, &event);
        QApplication::sendEvent(edit_.get(), &event);
        const auto areaText = [&] { return QString::fromUtf8(edit_->bytes()).replace("\r\n", "\n"); };
        if (expected.isNull()) {
            QCOMPARE(areaText(), qt.toPlainText());
            QCOMPARE(edit_->inputMethodQuery(Qt::ImCursorPosition),
                     qt.inputMethodQuery(Qt::ImCursorPosition));
        } else {
            QCOMPARE(areaText(), expected);
        }
        qt.undo();
        edit_->undo();
        QCOMPARE(qt.toPlainText(), text);
        QCOMPARE(areaText(), text);
    }

    // Typed, then converted: undo takes back the conversion, then the typing.
    void inputMethodsConversionIsAnUndoStepOfItsOwn() {
        for (const QString& typed : {u"\uD55C"_qs, u"\uAD6D"_qs}) {
            QInputMethodEvent commit;
            commit.setCommitString(typed);
            QApplication::sendEvent(edit_.get(), &commit);
        }
        QInputMethodEvent hanja;
        hanja.setCommitString(u"\u5BD2\u570B"_qs, -2, 2);
        QApplication::sendEvent(edit_.get(), &hanja);
        QCOMPARE(QString::fromUtf8(edit_->bytes()), u"\u5BD2\u570B"_qs);
        edit_->undo();
        QCOMPARE(QString::fromUtf8(edit_->bytes()), u"\uD55C\uAD6D"_qs);
        edit_->undo();
        QCOMPARE(text(), ""s);
    }

    // The text being composed takes its cells in the row, as in Qt's and
    // GTK's editors: the text after the caret moves aside for it, drawn as
    // it is once the composed text is in.
    void inputMethodsComposeInTheirOwnCells() {
        const auto rowImage = [&] {
            const QRect row(0, edit_->pointAt(0, 0).y() - edit_->lineHeight() / 2, edit_->viewport()->width(),
                            edit_->lineHeight());
            return edit_->viewport()->grab().toImage().copy(row);
        };
        edit_->setBytes("aXYbc");
        const QImage committed = rowImage();
        const int bFrom = edit_->pointAt(0, 3).x() - 1, bTo = edit_->pointAt(0, 5).x() - 1;
        edit_->setBytes("abc");
        key(Qt::Key_Right);
        // Its caret hidden, as the input method may ask, so as not to blink.
        QInputMethodEvent compose("XY", {{QInputMethodEvent::Cursor, 2, 0, {}}});
        QApplication::sendEvent(edit_.get(), &compose);
        const QImage composing = rowImage();
        // Above the line the composed text is underlined with.
        const QRect after(bFrom, 0, bTo - bFrom, composing.height() - 3);
        QCOMPARE(composing.copy(after), committed.copy(after));
        QInputMethodEvent done;
        done.setCommitString("XY");
        QApplication::sendEvent(edit_.get(), &done);
        QCOMPARE(text(), "aXYbc"s);
    }

    // The parts of it drawn as the input method asks: a highlight, an
    // underline, and its caret where the input method has it.
    void inputMethodsFormatTheirParts() {
        QPlainTextEdit qt;
        qt.setFont(edit_->font());
        qt.show();
        edit_->setBytes("ab");
        key(Qt::Key_Right);
        QTextCharFormat highlight;
        highlight.setBackground(Qt::red);
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        const QList<QInputMethodEvent::Attribute> attributes{
            {QInputMethodEvent::TextFormat, 0, 1, highlight},
            {QInputMethodEvent::TextFormat, 1, 1, underlined},
            {QInputMethodEvent::Cursor, 1, 1, {}},
        };
        const QRect caretBefore = edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QRect qtCaretBefore = qt.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QInputMethodEvent compose("XY", attributes);
        QApplication::sendEvent(edit_.get(), &compose);
        QApplication::sendEvent(&qt, &compose);
        const QImage image = edit_->viewport()->grab().toImage();
        const int top = edit_->pointAt(0, 1).y() - edit_->lineHeight() / 2;
        const int bottom = top + edit_->lineHeight() - 1;
        const QColor base = edit_->palette().color(QPalette::Base);
        QCOMPARE(image.pixelColor(edit_->pointAt(0, 1).x() + 1, top + 1), QColor(Qt::red));  // X highlighted
        QCOMPARE(image.pixelColor(edit_->pointAt(0, 2).x() + 1, top + 1), base);             // Y is not
        QVERIFY(image.pixelColor(edit_->pointAt(0, 2).x() + 1, bottom) != base);             // but underlined
        // The caret after X, one character in, as in QPlainTextEdit.
        const QRect caret = edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QRect qtCaret = qt.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QCOMPARE(caret.x() - caretBefore.x(), distance(0, 1, 2));
        QCOMPARE(qtCaret.x() - qtCaretBefore.x() > 0, caret.x() - caretBefore.x() > 0);
        // On-screen keyboards are told what kind of text it takes.
        QCOMPARE(edit_->inputMethodQuery(Qt::ImHints), qt.inputMethodQuery(Qt::ImHints));
    }

    void droppedTextGoesWhereItIsDropped() {
        edit_->setBytes("ab");
        QMimeData data;
        data.setText("x\ny");
        const QPoint at = edit_->pointAt(0, 1);
        // Drag events go to the viewport, in whose coordinates pointAt() answers. The enter event
        // must be accepted, or a real drag would send no drop.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(edit_->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(edit_->viewport(), &drop);
        QCOMPARE(text(), "ax\r\nyb"s);
        // As in QPlainTextEdit: the caret behind the dropped text, nothing selected.
        QVERIFY(!edit_->editSession().HasSelection());
        // Counted in bytes: "a", "x", CR, LF and "y" lie before the caret.
        QCOMPARE(edit_->editSession().Cursor(), std::size_t{5});
    }

    // A byte order mark, which no face draws, shows as a blob as a control
    // byte does, at the start of a line or inside it; the caret steps over
    // it as one character, and its bytes stay through copy and paste.
    void aByteOrderMarkIsABlobOfItsOwnThatTheCaretStepsOver() {
        const std::string bom = "\xEF\xBB\xBF";
        const std::string bytes = bom + "ABC\r\n"s + '\0' + "ABC\r\nA" + bom + "B";
        edit_->setBytes(bytes);
        QPalette plain = edit_->palette();
        plain.setColor(QPalette::Base, Qt::white);
        plain.setColor(QPalette::Text, Qt::black);
        edit_->setPalette(plain);
        // About as wide as NUL's blob (both are as wide as their names of
        // three letters, which a face may draw a pixel or two apart: Windows'
        // does), more than a character, and the same wherever it stands.
        QVERIFY(distance(0, 0, 1) > distance(0, 1, 2));
        QVERIFY2(std::abs(distance(0, 0, 1) - distance(1, 0, 1)) <= 2,
                 qPrintable(QString("%1 against NUL's %2").arg(distance(0, 0, 1)).arg(distance(1, 0, 1))));
        QCOMPARE(distance(2, 1, 2), distance(0, 0, 1));
        // Drawn as NUL's is: a dark box with its name in the light colour.
        const QImage image = edit_->viewport()->grab().toImage();
        const auto darkShare = [&](long line, long column) {
            const QPoint from = edit_->pointAt(line, column);
            const QPoint to = edit_->pointAt(line, column + 1);
            const int top = from.y() - edit_->lineHeight() / 2;
            int dark = 0;
            int all = 0;
            for (int y = top + 2; y < top + edit_->lineHeight() - 2; ++y) {
                for (int x = from.x() + 2; x < to.x() - 2; ++x) {
                    ++all;
                    dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
                }
            }
            return all == 0 ? 0.0 : static_cast<double>(dark) / all;
        };
        const double nul = darkShare(1, 0);
        QVERIFY2(nul > 0.5, qPrintable(QString::number(nul)));
        for (const auto& [line, column] : {std::pair(0L, 0L), std::pair(2L, 1L)}) {
            const double mark = darkShare(line, column);
            QVERIFY2(std::abs(mark - nul) < 0.15,
                     qPrintable(QString("%1 against NUL's %2").arg(mark).arg(nul)));
        }
        // One step over it each way; selected, copied and pasted back as its
        // bytes (U+FEFF), as a character is.
        key(Qt::Key_Home, Qt::ControlModifier);
        key(Qt::Key_Right);
        QCOMPARE(edit_->editSession().Cursor(), std::size_t{3});
        QCOMPARE(edit_->cursorColumn(), 1L);
        key(Qt::Key_Left);
        QCOMPARE(edit_->editSession().Cursor(), std::size_t{0});
        key(Qt::Key_Right, Qt::ShiftModifier);
        edit_->copy();
        QCOMPARE(QApplication::clipboard()->text(), QString(QChar(0xFEFF)));
        key(Qt::Key_Delete);
        QCOMPARE(text(), bytes.substr(3));
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(), bytes);
        key(Qt::Key_Backspace);  // the whole mark
        QCOMPARE(text(), bytes.substr(3));
        key(Qt::Key_Z, Qt::ControlModifier);
        edit_->selectAll();
        edit_->copy();
        // Its lines end as the system's text does: CR LF on Windows.
#ifdef _WIN32
        const QString kBreak = "\r\n";
#else
        const QString kBreak = "\n";
#endif
        QCOMPARE(QApplication::clipboard()->text(), QString(QChar(0xFEFF)) + "ABC" + kBreak + QChar(0x2400) +
                                                        "ABC" + kBreak + "A" + QChar(0xFEFF) + "B");
        // Screen readers get it as the character it is, one offset, as they
        // get a control byte's blob as its picture.
        QAccessibleTextInterface* reader =
            QAccessible::queryAccessibleInterface(edit_.get())->textInterface();
        int start = 0;
        int end = 0;
        QCOMPARE(reader->textAtOffset(0, QAccessible::CharBoundary, &start, &end), QString(QChar(0xFEFF)));
        QCOMPARE(std::pair(start, end), std::pair(0, 1));
        QCOMPARE(reader->textAtOffset(11, QAccessible::CharBoundary, &start, &end), QString(QChar(0xFEFF)));
        QCOMPARE(std::pair(start, end), std::pair(11, 12));
        QCOMPARE(reader->textAtOffset(5, QAccessible::CharBoundary, &start, &end), QString(QChar(0x2400)));
        QCOMPARE(reader->textAtOffset(1, QAccessible::LineBoundary, &start, &end),
                 QString(QChar(0xFEFF)) + "ABC");
    }

    void charactersTakeOneOrTwoCellsAndTabsAlignToEight() {
        edit_->setBytes("aaaaaaaaaa\r\n\xED\x95\x9C\xEA\xB8\x80x\r\n\tz\r\nab\tz");
        const int eightCells = distance(0, 0, 8);  // pixels are whole, cells need not be
        QVERIFY(eightCells > 8);
        // distance() takes columns, which count characters: one syllable fills two cells, a
        // quarter of the eight. The one pixel of slack is for rounding each point.
        QVERIFY(std::abs(distance(1, 0, 1) - eightCells / 4) <= 1);  // Hangul is two cells
        QVERIFY(std::abs(distance(1, 0, 2) - eightCells / 2) <= 1);
        QVERIFY(std::abs(distance(2, 0, 1) - eightCells) <= 1);  // a tab at column 0
        // Three columns, "a", "b" and the tab, take 1 + 1 + 6 cells.
        QVERIFY(std::abs(distance(3, 0, 3) - eightCells) <= 1);  // a tab at column 2 ends at 8 too
    }

    // The face decides the cells of the characters it has glyphs for;
    // Unicode decides for those a fallback face draws, which are narrowed
    // to fit their cells.
    void aFallbackFacesCharacterTakesUnicodesCellsAndStaysInThem() {
        // QFontInfo tells which face is really in use; the font itself would only repeat the name
        // that was asked for.
        if (QFontInfo(edit_->font()).family() != "NanumGothicCoding")
            QSKIP("needs the NanumGothicCoding face");
        // Greek Delta: one cell by Unicode, two in this Korean face. Syriac
        // Alaph: not in the face; one cell by Unicode, whatever draws it.
        edit_->setBytes("aa\r\n\xCE\x94\xCE\x94\r\n\xDC\x90\xDC\x90");
        const int cell = distance(0, 0, 1);
        QVERIFY(std::abs(distance(1, 0, 1) - 2 * cell) <= 1);
        QVERIFY(std::abs(distance(2, 0, 1) - cell) <= 1);
        const QFontMetricsF metrics(edit_->font());
        // Narrowing shows only when the glyph is naturally much wider than its one cell, so a slim
        // fallback glyph proves nothing here.
        if (metrics.horizontalAdvance(QString(QChar(0x710))) < 1.5 * cell) QSKIP("no face draws Syriac wide");
        QPalette plain = edit_->palette();
        // Black on white lets the scan below tell ink from background by lightness alone.
        plain.setColor(QPalette::Base, Qt::white);
        plain.setColor(QPalette::Text, Qt::black);
        edit_->setPalette(plain);
        const QImage image = edit_->viewport()->grab().toImage();
        // The limits lie half a cell outside the points of the two Syriac columns.
        const int left = edit_->pointAt(2, 0).x() - cell / 2;
        const int right = edit_->pointAt(2, 1).x() + cell / 2;
        const int middle = edit_->pointAt(2, 0).y();
        int inkFrom = image.width();
        int inkTo = -1;
        // Looks at the height of this one row, so ink of the rows above does not count, but at the
        // full width, so ink that runs out of the cells is found.
        for (int y = middle - edit_->lineHeight() / 2; y < middle + edit_->lineHeight() / 2; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).lightness() > 128) continue;
                inkFrom = std::min(inkFrom, x);
                inkTo = std::max(inkTo, x);
            }
        }
        // inkTo is still -1 if no dark pixel was met; without this check an undrawn row would pass
        // the next one.
        QVERIFY(inkTo >= 0);  // drawn
        QVERIFY2(inkFrom >= left - 1 && inkTo <= right + 1,
                 qPrintable(QString("ink %1-%2, cells %3-%4").arg(inkFrom).arg(inkTo).arg(left).arg(right)));
    }

    void aLongRowIsReachedAnywhereWithoutLayingItOutWhole() {
        const std::size_t length = 10 << 20;
        std::string row(length, 'q');
        row[5'000'000] = '\x01';  // a mark far out along the row
        edit_->setBytes(row + "\r\nnext");
        edit_->moveCursorToEnd();
        edit_->goToLine(0);
        QCOMPARE(edit_->cursorLine(), 0);
        key(Qt::Key_End);
        QCOMPARE(edit_->cursorColumn(), static_cast<long>(length));
        QVERIFY(edit_->horizontalOffset() > 1'000'000);
        for (const long column : {4'999'990L, 5'000'010L, 10'485'000L}) {
            const int cell = std::max(1, distance(0, 0, 1));
            edit_->setHorizontalOffset(edit_->pointAt(0, column).x() + edit_->horizontalOffset() - 50);
            QTest::mouseClick(edit_->viewport(), Qt::LeftButton, {}, edit_->pointAt(0, column));
            QCOMPARE(edit_->cursorColumn(), column);
            QVERIFY(cell > 0);
        }
    }

    // Rows wider than a scroll bar's int reaches: 40 M tabs are over 2^31
    // pixels, 200 M digits (the hex of a 100 MB line) over 2^30.
    void theEndOfARowWiderThanTheBarsIntIsShown_data() {
        QTest::addColumn<char>("byte");
        QTest::addColumn<int>("megabytes");
        QTest::newRow("tabs") << '\t' << 40;
        QTest::newRow("digits") << '7' << 200;
    }
    void theEndOfARowWiderThanTheBarsIntIsShown() {
        QFETCH(char, byte);
        QFETCH(int, megabytes);
        const auto length = static_cast<long>(megabytes) << 20;
        edit_->setBytes(std::string(static_cast<std::size_t>(length), byte) + "\r\nnext");
        // The bar dragged to its end, and again as it reaches on (a row of
        // tabs is wider than its bytes gave the bar), shows the row's end.
        QScrollBar* bar = edit_->horizontalScrollBar();
        for (int drag = 0; drag < 3; ++drag) {
            bar->setSliderDown(true);
            bar->setSliderPosition(bar->maximum());
            bar->setSliderDown(false);
            edit_->viewport()->repaint();
        }
        QTest::mouseClick(edit_->viewport(), Qt::LeftButton, {}, QPoint(edit_->viewport()->width() - 2, 5));
        QCOMPARE(edit_->cursorColumn(), length);
        edit_->setFocus();
        key(Qt::Key_Home);
        const auto shown = [&] {
            return edit_->viewport()->rect().contains(
                edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
        };
        key(Qt::Key_End);
        QCOMPARE(edit_->cursorColumn(), length);
        QVERIFY(edit_->horizontalOffset() > std::int64_t{1} << 30);
        QVERIFY(shown());
        key(Qt::Key_Left);
        QVERIFY(shown());
        key(Qt::Key_Home);
        QVERIFY(shown());
        // Halfway along the bar is halfway along the row.
        bar->setValue(bar->maximum() / 2);
        QTest::mouseClick(edit_->viewport(), Qt::LeftButton, {}, QPoint(edit_->viewport()->width() / 2, 5));
        QVERIFY2(std::abs(edit_->cursorColumn() - length / 2) < length / 100,
                 qPrintable(QString::number(edit_->cursorColumn())));
        edit_->setBytes("");
    }

    // Accents piled on one letter are drawn as their first 16, as terminals
    // draw a few: thousands of them took seconds a paint. The bytes stay,
    // and what follows a pile is drawn where it belongs.
    void aPileOfJoinedMarksIsDrawnAsItsFirstFew() {
        const auto rowWith = [](std::size_t marks) {
            std::string pile = "xe";
            for (std::size_t i = 0; i < marks; ++i) pile += "\xCC\x81";
            return pile + "yz" + pile + "w";
        };
        const auto picture = [&](std::size_t marks) {
            edit_->setBytes(rowWith(marks));
            return edit_->viewport()->grab().toImage();
        };
        const QImage few = picture(16);
        QVERIFY(picture(0) != few);
        QCOMPARE(picture(10'000), few);
        QCOMPARE(edit_->bytes(), rowWith(10'000));
        edit_->setFocus();
        key(Qt::Key_Home);
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        QCOMPARE(edit_->cursorColumn(), 3);  // x, e and the first accent
    }

    void coloursComeFromThePaletteAndStayWhenReadOnly() {
        QPalette dark = edit_->palette();
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(220, 220, 220));
        edit_->setPalette(dark);
        edit_->setBytes("text");
        // Ten pixels in from the lower right corner, where the one short row does not reach, so
        // just the background is sampled.
        const QPoint empty(edit_->viewport()->width() - 10, edit_->viewport()->height() - 10);
        QCOMPARE(edit_->viewport()->grab().toImage().pixelColor(empty), QColor(30, 30, 30));
        edit_->setReadOnly(true);
        QCOMPARE(edit_->viewport()->grab().toImage().pixelColor(empty), QColor(30, 30, 30));
    }

    // The linked line's band and the marks stand out from the base by at
    // least 3:1 (WCAG's relative luminance) in light and dark palettes.
    void theLinkedBandAndTheMarksAreSeenInLightAndDarkPalettes() {
        struct Colours {
            const char* name;
            QColor base, highlight, text;
        };
        const Colours palettes[] = {
            {"light", QColor("#ffffff"), QColor("#308cc6"), QColor("#000000")},
            {"qt6ct dark", QColor("#2e2e2e"), QColor("#308cc6"), QColor("#ffffff")},
            {"dark with a dark highlight", QColor("#202020"), QColor("#1d3a5a"), QColor("#d0d0d0")},
        };
        // The most any pixel of `area` stands out from the base.
        const auto strongest = [&](const QImage& image, QRect area, QColor base) {
            double most = 1;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    most = std::max(most, contrastRatio(image.pixelColor(x, y), base));
            return most;
        };
        edit_->setBytes("ab\r\ncd\r\n"s + '\0' + "\xFF");
        edit_->setLinkedRows(ByteTextEdit::RowRange(1, 1));
        edit_->clearFocus();
        for (const Colours& c : palettes) {
            QPalette palette = edit_->palette();
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, QPalette::Base, c.base);
                palette.setColor(group, QPalette::Highlight, c.highlight);
                palette.setColor(group, QPalette::Text, c.text);
            }
            edit_->setPalette(palette);
            const QImage image = edit_->viewport()->grab().toImage();
            const int row = edit_->lineHeight();
            const int right = edit_->viewport()->width() - 10;  // the band where no text is
            QVERIFY2(strongest(image, QRect(right, row, 1, row), c.base) >= 3.0, c.name);
            QVERIFY2(strongest(image, QRect(right, 2 * row, 1, row), c.base) == 1.0, c.name);  // no band
            for (const long column : {0, 1}) {                                                 // NUL, xFF
                const QPoint mark = edit_->pointAt(2, column);
                QVERIFY2(strongest(image, QRect(mark.x() - 1, mark.y() - 1, 3, 3), c.base) >= 3.0, c.name);
            }
        }
    }

    void theWheelScrollsAndTheCaretBlinks() {
        std::string rows;
        for (int i = 0; i < 200; ++i) rows += "row\r\n";
        edit_->setBytes(rows);
        QWidget* view = edit_->viewport();
        const QPointF middle(view->width() / 2.0, view->height() / 2.0);
        // An angle of -120 is one notch of the wheel towards the user, which scrolls down.
        QWheelEvent wheel(middle, view->mapToGlobal(middle), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QVERIFY(edit_->verticalScrollBar()->value() > 0);

        // The wheel left the caret's row above the view, so the caret is put on the first row
        // shown before its pixel is sampled.
        edit_->goToLine(edit_->verticalScrollBar()->value());
        const QPoint caret = edit_->pointAt(edit_->cursorLine(), 0) - QPoint(1, 0);
        // Paints the viewport anew on each call, so each sample shows the caret's state at that
        // moment.
        const auto caretPixel = [&] { return view->grab().toImage().pixelColor(caret); };
        const QColor first = caretPixel();
        QTRY_VERIFY(caretPixel() != first);  // shown, then hidden, or the other way round
    }

    // As in QPlainTextEdit: without the focus a selection stays drawn, in
    // the palette's inactive highlight, marks included.
    void aSelectionStaysDrawnWithoutTheFocusInTheInactiveHighlight() {
        QPalette colours = edit_->palette();
        colours.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 200));
        colours.setColor(QPalette::Active, QPalette::HighlightedText, QColor(255, 255, 255));
        colours.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));
        colours.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0, 0, 0));
        QPlainTextEdit qt;
        qt.setPalette(colours);
        qt.setFont(edit_->font());
        qt.setPlainText("selected");
        qt.selectAll();
        qt.show();
        edit_->setPalette(colours);
        edit_->setBytes("selected"s + '\0');
        edit_->selectAll();
        const QPoint inSelection = edit_->pointAt(0, 3) + QPoint(0, edit_->lineHeight() / 2 - 1);
        const auto colourAt = [](QWidget* view, QPoint point) {
            return view->grab().toImage().pixelColor(point);
        };
        const auto markColours = [&] {
            // The NUL mark's box: its cell's middle row holds its colour
            // and its letters' colour only.
            const QImage image = edit_->viewport()->grab().toImage();
            const QPoint middle = edit_->pointAt(0, 8);
            QSet<QRgb> seen;
            for (int x = middle.x() - 2; x <= middle.x() + 2; ++x) seen.insert(image.pixel(x, middle.y()));
            return seen;
        };
        QApplication::setActiveWindow(edit_.get());
        edit_->setFocus();
        QTRY_VERIFY(edit_->hasFocus());
        QCOMPARE(colourAt(edit_->viewport(), inSelection), QColor(0, 0, 200));
        QVERIFY(markColours().contains(QColor(255, 255, 255).rgb()));
        // The focus in another window, then in another widget of its own.
        QApplication::setActiveWindow(&qt);
        qt.setFocus();
        QTRY_VERIFY(!edit_->hasFocus());
        QCOMPARE(colourAt(edit_->viewport(), inSelection), QColor(200, 200, 200));
        QVERIFY(markColours().contains(QColor(0, 0, 0).rgb()));
        QVERIFY(!markColours().contains(QColor(255, 255, 255).rgb()));
        QApplication::setActiveWindow(edit_.get());
        edit_->setFocus();
        QTRY_VERIFY(edit_->hasFocus());
        auto* other = new QLineEdit(edit_.get());
        other->show();
        other->setFocus();
        QTRY_VERIFY(!edit_->hasFocus());
        QCOMPARE(colourAt(edit_->viewport(), inSelection), QColor(200, 200, 200));
        // Qt's own, without the focus, draws it the same.
        const QRect qtsLine = qt.cursorRect(qt.textCursor()).adjusted(-20, 0, -2, 0);
        const QImage qts = qt.viewport()->grab().toImage();
        int inactive = 0;
        for (int x = qtsLine.left(); x <= qtsLine.right(); ++x)
            inactive += qts.pixelColor(x, qtsLine.top() + 1) == QColor(200, 200, 200) ? 1 : 0;
        QVERIFY(inactive > 10);
    }
};

// Prepares stdout and the locale before QApplication exists, which QTEST_MAIN leaves no place for.
// The number of failed tests becomes the exit code.
int main(int argc, char** argv) {
    // Every result line reaches a redirected log even if the process dies.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setlocale(LC_ALL, "C.UTF-8");
    QApplication application(argc, argv);
    // Declared after the application, so it is destroyed first, as an owner of widgets has to be.
    ByteTextEditTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "byte_text_edit_test.moc"
