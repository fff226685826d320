// The text area with a real input method: ibus-daemon with ibus-hangul,
// keys sent through the X server as a keyboard sends them, beside
// QPlainTextEdit given the same keys. Run by ibus_hangul_test.sh, which
// starts the X server, the bus and the input method.
#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextBlock>
#include <QtTest>
#include <clocale>
#include <cstdio>
#include <memory>

#include "encoding/code_page.h"
#include "ui/byte_text_edit.h"

using namespace hexlines;

namespace {

// Keys through the X server, to the window that has the focus.
void pressKeys(const QStringList& keys) {
    QProcess xdotool;
    xdotool.start("xdotool", QStringList{"key", "--delay", "30"} + keys);
    QVERIFY(xdotool.waitForFinished(10000));
    QCOMPARE(xdotool.exitCode(), 0);
}

QString lineOf(QWidget* widget, int line) {
    if (auto* qt = qobject_cast<QPlainTextEdit*>(widget))
        return qt->document()->findBlockByNumber(line).text();
    return QString::fromUtf8(static_cast<ByteTextEdit*>(widget)->lineBytes(static_cast<std::size_t>(line)));
}

}  // namespace

class IbusHangulTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ByteTextEdit> area_;
    std::unique_ptr<QPlainTextEdit> qt_;

    // Each widget on its own, in a window of its own with the focus.
    void focus(QWidget* widget) {
        widget->show();
        widget->activateWindow();
        QApplication::setActiveWindow(widget);
        QVERIFY(QTest::qWaitForWindowActive(widget));
        widget->setFocus();
        QTRY_VERIFY(widget->hasFocus());
    }
    QList<QWidget*> widgets() const { return {area_.get(), qt_.get()}; }

private slots:
    void initTestCase() {
        if (qEnvironmentVariable("QT_IM_MODULE") != "ibus") QSKIP("needs ibus-daemon with ibus-hangul");
    }
    void init() {
        const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        area_ = std::make_unique<ByteTextEdit>(std::make_shared<const CodePage>("UTF-8"), font);
        qt_ = std::make_unique<QPlainTextEdit>();
        qt_->setFont(font);
        for (QWidget* widget : widgets()) widget->resize(400, 200);
    }
    void cleanup() {
        area_.reset();
        qt_.reset();
    }

    // 한 committed and 글 composing, then a click on the second line: 한글
    // stays where it was typed.
    void aClickCommitsWhereTyped() {
        QStringList lines;
        area_->setBytes("first\r\nsecond");
        qt_->setPlainText("first\nsecond");
        for (QWidget* widget : widgets()) {
            focus(widget);
            QTest::keyClick(widget, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(widget, Qt::Key_End);
            pressKeys({"g", "k", "s", "r", "m", "f"});
            QTRY_COMPARE(lineOf(widget, 0), u"first\uD55C"_qs);
            QWidget* view = widget == area_.get() ? area_->viewport() : qt_->viewport();
            const QPoint second =
                widget == area_.get()
                    ? area_->pointAt(1, 3)
                    : qt_->cursorRect(QTextCursor(qt_->document()->findBlockByNumber(1))).center() +
                          QPoint(20, 0);
            const QPoint global = view->mapToGlobal(second);
            QProcess xdotool;
            xdotool.start("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()),
                                      "click", "1"});
            QVERIFY(xdotool.waitForFinished(10000));
            QTRY_COMPARE(lineOf(widget, 0), u"first\uD55C\uAE00"_qs);
            QTest::qWait(200);  // ibus-hangul commits 글 again, reset after the commit
            lines.append(lineOf(widget, 0) + '\n' + lineOf(widget, 1));
            widget->hide();
        }
        QCOMPARE(lines.value(0), u"first\uD55C\uAE00\nsecond"_qs);
        // Qt 6.4's own editor puts that second 글 where the caret went.
        if (lines.value(1) != lines.value(0)) qInfo() << "QPlainTextEdit:" << lines.value(1);
    }

    // 한국, Space, BackSpace, F9 for Hanja, 1 for the first: 寒國 in place
    // of 한국.
    void hanjaReplacesWhatItConverts() {
        // ibus-hangul's first F9 after it starts brings up no candidates: one
        // goes to a scratch editor first.
        QPlainTextEdit scratch;
        scratch.resize(400, 200);
        for (QWidget* widget : QList<QWidget*>{&scratch} + widgets()) {
            focus(widget);
            pressKeys({"g", "k", "s", "r", "n", "r", "space", "BackSpace"});
            QTRY_COMPARE(lineOf(widget, 0), u"\uD55C\uAD6D"_qs);
            pressKeys({"F9"});
            QTest::qWait(1500);  // the candidates to come up (the table is read the first time)
            pressKeys({"1"});
            QTRY_VERIFY(lineOf(widget, 0) != u"\uD55C\uAD6D"_qs);
            QTest::qWait(200);
            widget->hide();
        }
        QCOMPARE(lineOf(area_.get(), 0), lineOf(qt_.get(), 0));
        QCOMPARE(lineOf(area_.get(), 0), u"\u5BD2\u570B"_qs);
    }
};

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setlocale(LC_ALL, "C.UTF-8");
    QApplication application(argc, argv);
    IbusHangulTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ibus_hangul_test.moc"
