// The window in Korean, as a user with LANG=ko_KR.UTF-8 starts it: the
// program's own texts and Qt's translated, the design's fixed texts as they
// are in every language.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <string>

#include "encoding/code_page.h"
#include "ui/byte_text_edit.h"
#include "ui/main_window.h"
#include "ui/startup.h"
#include "window_test_support.h"

namespace hexlines {

// Checks the Korean texts of one real main window by driving it as a user would, through menus,
// file dialogs, message boxes and the accessibility interface. The window is made once, before the
// tests, and they share it in the order they are declared, so text, code page and output carry
// over from one to the next. A test therefore sets the input it needs, and the one that switches
// the code page switches it back. Dialogs are answered by helpers that stay in force around the
// action that opens them.
class KoreanTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window_;

    template <typename T>
    T* child(const char* name) const {
        return namedChild<T>(window_.get(), name);
    }

private slots:
    // Qt Test runs this once before the tests and runs none of them if a check here fails, so a
    // wrong locale stops the run at once.
    void initTestCase() {
        QVERIFY2(QLocale().language() == QLocale::Korean, "run with LANG=ko_KR.UTF-8");
        // Comes before the window is made: tr() translates at the moment it is called, so a text
        // fetched earlier would stay in the source language.
        installTranslations({HEXLINES_TRANSLATIONS});
        setApplicationIdentity("/usr/bin/hexlines");
        window_ = std::make_unique<MainWindow>("UTF-8");
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void theProgramsOwnTextsAreKorean() {
        QCOMPARE(contextMenuOf(child<ByteTextEdit>("Memo1")),
                 QStringList({"실행 취소(&U)", "다시 실행(&R)", "잘라내기(&T)", "복사(&C)", "붙여넣기(&P)",
                              "삭제(&D)", "모두 선택(&A)", "확대(&I)", "축소(&Z)", "원래 크기(&E)",
                              "파일 열기(&O)…", "찾기(&F)…", "다음 찾기(&X)", "이전 찾기(&V)", "줄 이동(&G)…",
                              "함께 스크롤(&L)", "캐럿 정보 읽기(&Y)"}));
        // Polled, because the label may be filled in only after the event loop has run. Only the
        // start is compared, which holds for a caret at the very beginning.
        QTRY_VERIFY(child<QLabel>("caretInspector")->text().startsWith(QString("줄 1, 열 1\n바이트 0")));
        QCOMPARE(child<QLabel>("codePageLabel")->text(), QString("코드 페이지:"));
        QCOMPARE(child<QLabel>("formatLabel")->text(), QString("형식:"));
        // Entry 1 is the spaced format and entry 6 the dump; the sample bytes after the name are
        // the same in every language.
        QCOMPARE(child<QComboBox>("formatBox")->itemText(1), QString("공백 구분  41 42 43"));
        QCOMPARE(child<QComboBox>("formatBox")->itemText(6), QString("덤프  00000000: 41 42 43  ABC"));
        QCOMPARE(child<QCheckBox>("lowerCaseBox")->text(), QString("소문자 16진수"));
        QCOMPARE(child<QCheckBox>("liveBox")->text(), QString("입력하는 대로\n변환"));
        QCOMPARE(child<ByteTextEdit>("Memo1")->accessibleName(), QString("입력"));
    }

    void eachLetterOfAMenuTakesTheUserToOneItem() {
        for (const char* area : {"Memo1", "Memo2"}) {
            const QStringList clashes = mnemonicClashesInContextMenuOf(child<ByteTextEdit>(area));
            QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join("; ")));
        }
    }

    void aSaveFailureSaysWhyInKoreanWithQtsOwnButton() {
        auto* input = child<ByteTextEdit>("Memo1");
        input->setBytes("4142");
        // Converts 4142 to AB first, since Save Output As is disabled while there is no output.
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
        const QTemporaryDir folder;
        // The folder "missing" is never created, so the save must fail.
        const QString path = folder.filePath("missing/out.bin");
        BoxSeen box;
        // The error box opens while the action is still running, so its answerer is nested inside
        // the one for the file dialog.
        answerFileDialogsDuring(
            path, [&] { box = answerBoxesDuring([&] { child<QAction>("saveOutputAction")->trigger(); }); });
        QCOMPARE(box.count, 1);
        // The temporary path and the system's reason vary, so only the fixed parts around them are
        // compared.
        QVERIFY2(box.text.startsWith("\"") && box.text.contains("out.bin\"을(를) 저장할 수 없습니다: "),
                 qPrintable(box.text));
        QVERIFY2(box.copied.contains("확인"), qPrintable(box.copied));  // Qt's OK, from qtbase_ko
    }

    void aCp949FileIsReadAnewAsHangulAskedInKoreanWithMnemonicsOfItsOwn() {
        const QTemporaryDir folder;
        const QString path = folder.filePath("korean.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xC7\xD1\xB1\xDB");  // 한글 in CP949
        file.close();
        auto* input = child<ByteTextEdit>("Memo1");
        // Bytes that come from a file make the code-page switch ask its question; typed text would
        // be converted without one.
        answerFileDialogsDuring(path, [&] { child<QAction>("openFileAction")->trigger(); });
        QStringList buttons;
        QString question;
        // Text and buttons are copied before the click, because the box closes with it.
        const AnswerOnShow<QMessageBox> answer([&](QMessageBox* box) {
            question = box->text();
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            box->findChild<QAbstractButton*>("readBytesButton")->click();
        });
        auto* codePages = child<QComboBox>("codePageBox");
        codePages->setCurrentIndex(codePages->findData("949"));
        QTRY_VERIFY(!question.isEmpty());
        QVERIFY2(question.startsWith("텍스트 영역에 파일, 붙여넣기 또는 명령에서 온 바이트가 있습니다."),
                 qPrintable(question));
        QVERIFY2(buttons.contains("바이트를 949(으)로 다시 읽기(&R)") && buttons.contains("문자 유지(&K)"),
                 qPrintable(buttons.join('|')));
        // Each button its own mnemonic (Qt's Cancel may have none).
        QSet<QChar> mnemonics;
        for (const QString& text : buttons) {
            // For "문자 유지(&K)" the ampersand is at index 6, so the letter at 7 is taken and stored
            // as k; lower case makes &K and &k count as a clash.
            const qsizetype amp = text.indexOf('&');
            if (amp < 0) continue;
            QVERIFY2(!mnemonics.contains(text.at(amp + 1).toLower()), qPrintable(buttons.join('|')));
            mnemonics.insert(text.at(amp + 1).toLower());
        }
        // Reading anew leaves the four bytes alone; only their meaning changes, to two syllables
        // that take six bytes in UTF-8.
        QCOMPARE(std::string(input->bytes()), std::string("\xC7\xD1\xB1\xDB"));
        QCOMPARE(input->codePage().ToText(input->bytes()), std::string("\xED\x95\x9C\xEA\xB8\x80"));  // 한글
        // Puts the shared window back to the code page it started with. The answerer above is
        // still alive, so a question asked here is answered the same way.
        codePages->setCurrentIndex(codePages->findData("UTF-8"));
        QTRY_COMPARE(input->codePage().Name(), std::string("UTF-8"));
    }

    void theOutputsLineBreaksAreKoreanWithMnemonicsOfTheirOwn() {
        QCOMPARE(contextMenuOf(child<ByteTextEdit>("Memo2")),
                 QStringList({"복사(&C)", "모두 선택(&A)", "확대(&I)", "축소(&Z)", "원래 크기(&E)",
                              "출력을 다른 이름으로 저장(&S)…", "줄 바꿈(&B)", "찾기(&F)…", "다음 찾기(&X)",
                              "이전 찾기(&V)", "줄 이동(&G)…", "함께 스크롤(&L)", "캐럿 정보 읽기(&Y)"}));
        QStringList items;
        for (QAction* item : child<QAction>("lineBreaksAction")->menu()->actions()) items << item->text();
        QCOMPARE(items, QStringList({"LF - Linux, macOS(&L)", "CR LF - Windows(&C)"}));
        // What Save says names the style as the menu does.
        child<ByteTextEdit>("Memo1")->setBytes("4142");
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
        // Chosen after the conversion, because a new result takes its line-break style from its
        // input again.
        child<QAction>("crLfAction")->trigger();
        const QTemporaryDir folder;
        const QString path = folder.filePath("out.txt");
        answerFileDialogsDuring(path, [&] { child<QAction>("saveOutputAction")->trigger(); });
        auto* announcer = window_->findChild<QWidget*>("announcer");
        QVERIFY(announcer != nullptr);
        // Read through the accessibility interface, as a screen reader gets it.
        QCOMPARE(QAccessible::queryAccessibleInterface(announcer)->text(QAccessible::Name),
                 "\"" + QDir::toNativeSeparators(path) + "\"을(를) CR LF 줄 바꿈으로 저장했습니다.");
    }

    void plainsErrorLinesThatSpacedReadsAreNamedInKorean() {
        // Plain reads no spaces, so this becomes an error line, while the spaced format reads it
        // as two bytes: hence the count of 1 in the hint.
        child<ByteTextEdit>("Memo1")->setBytes("41 42\r\n");
        QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton);
        QCOMPARE(child<QLabel>("formatHintText")->text(), QString("1줄을 공백 구분(으)로 읽을 수 있습니다"));
        QCOMPARE(child<QPushButton>("formatHintButton")->text(), QString("공백 구분 사용(&U)"));
        QVERIFY(child<QCheckBox>("lowerCaseBox")->toolTip().startsWith("쓰기에만 쓰입니다"));
    }

    void theDesignsFixedTextsStayAsTheyAre() {
        QCOMPARE(window_->windowTitle(), QString("Form1"));
        QCOMPARE(child<QPushButton>("Button1")->text(), QString("String -> Hex"));
        QCOMPARE(child<QPushButton>("Button2")->text(), QString("Hex -> String"));
        QCOMPARE(child<QLabel>("Label3")->text(), QString("Start:"));
        auto* input = child<ByteTextEdit>("Memo1");
        auto* output = child<ByteTextEdit>("Memo2");
        input->setBytes("zz\r\n41x2");
        // The modal box would block the click until closed, so it is answered meanwhile.
        const BoxSeen box =
            answerBoxesDuring([&] { QTest::mouseClick(child<QPushButton>("Button2"), Qt::LeftButton); });
        QCOMPARE(box.text, QString("'$x2' is not a valid integer value."));
        // The first line became an error line and stays; the second stopped the run at x2, so not
        // even its valid 41 reaches the output.
        QCOMPARE(std::string(output->bytes()), std::string("-- Error --:zz\r\n"));
    }
};

}  // namespace hexlines

int main(int argc, char** argv) {
    // The test answers Qt's own file dialog; Windows would show its native one.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(argc, argv);
    // Declared after the application, so it is destroyed first, and its window with it: widgets
    // must not outlive the QApplication.
    hexlines::KoreanTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "korean_test.moc"
