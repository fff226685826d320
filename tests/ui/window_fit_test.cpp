// The window on screens of every size and at large fonts: where it goes,
// how small it gets, and text that can be enlarged and is never cut.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "ui/byte_text_edit.h"
#include "ui/eliding_combo_box.h"
#include "ui/main_window.h"
#include "window_test_support.h"

using namespace hexlines;

namespace {

// An offset from the top left of the screen's available area, not from the screen itself, so a
// panel at the top or left shifts the expected place by its thickness.
constexpr QPoint kDesignPosition(192, 124);
// The size without the window frame, to be compared with size() and never with frameGeometry().
constexpr QSize kDesignClientSize(1072, 525);

// Never returns null: an unknown name ends the whole test program through qFatal, so callers use
// the result unchecked.
QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    qFatal("no screen %s", qPrintable(name));
}

// What a check box needs for its label: its box and the text.
int neededWidth(const QCheckBox* box) {
    // The style is asked where the contents start in a box of its hinted size, not its present
    // one, so a box squeezed by the layout still reports its full need. The left edge of the
    // contents covers the indicator and its spacing, and the text's advance is added to that.
    QStyleOptionButton option;
    option.initFrom(box);
    option.rect = QRect(QPoint(), box->sizeHint());
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left() +
           box->fontMetrics().horizontalAdvance(box->text());
}

}  // namespace

// Each test shows a fresh MainWindow on a screen picked by name, then measures it from outside
// through its geometry, its named children and simulated input. The screens must exist under the
// names used here, and sizes are in device independent pixels. Results that depend on the window
// manager are polled with the QTRY macros, since frames and window states arrive after the call
// that asks for them.
class WindowFitTest : public QObject {
    Q_OBJECT

private:
    // Holds the one window under test; showOn fills it and cleanup empties it.
    std::unique_ptr<MainWindow> window_;

    // May be called again within a test: the new window is built first, and the assignment then
    // destroys the previous one.
    void showOn(const QString& screen, bool maximized = false) {
        window_ = std::make_unique<MainWindow>("UTF-8");
        // The state first: it makes the system window's handle, which
        // takes the screen from then on.
        if (maximized) window_->setWindowState(Qt::WindowMaximized);
        window_->setScreen(screenNamed(screen));
        window_->show();
        // Widgets get keyboard focus only in the active window, which the zoom test waits for with
        // hasFocus.
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    ByteTextEdit* area(const char* name) const { return namedChild<ByteTextEdit>(window_.get(), name); }

private slots:
    // Qt Test calls this after every test function and every data row, also after a failed one, so
    // no window reaches the next test or outlives the application.
    void cleanup() { window_.reset(); }

    void takesTheDesignsPlaceWhereItFitsElseMovesInThenShrinks_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("1920 x 1080") << "desktop";
        QTest::newRow("1024 x 600") << "netbook";
        QTest::newRow("1920 x 1080 at scale 2") << "scale2";
        QTest::newRow("smaller than the window can be") << "tiny";
    }
    void takesTheDesignsPlaceWhereItFitsElseMovesInThenShrinks() {
        QFETCH(QString, screen);
        showOn(screen);
        const QRect available = screenNamed(screen)->availableGeometry();
        const QRect design(available.topLeft() + kDesignPosition, kDesignClientSize);
        const QSize minimum = window_->minimumSize();
        // The bound also settles the branches below: with a minimum width under 640, minimum plus
        // 100 stays under 740, so widths of 1024 and of 960 (1920 at scale 2) take the middle one.
        QVERIFY(minimum.width() < 640 && minimum.height() < 480);
        if (available.width() >= 1200) {
            // pos() is the corner of the frame while size() leaves the frame out, so the design's
            // position counts with the frame and its size without it.
            QCOMPARE(window_->pos(), design.topLeft());
            QCOMPARE(window_->size(), kDesignClientSize);
        } else if (available.width() >= minimum.width() + 100) {
            // Moved in and shrunk to the screen: its whole frame on it.
            QTRY_VERIFY2(available.contains(window_->frameGeometry()),
                         qPrintable(QString("%1,%2 %3x%4")
                                        .arg(window_->x())
                                        .arg(window_->y())
                                        .arg(window_->frameGeometry().width())
                                        .arg(window_->frameGeometry().height())));
            // Width and height are fitted separately: a screen 600 high still has room for the 525
            // of the design plus its frame, so only the width may shrink there. At 540 high this
            // check is skipped.
            if (available.height() >= 600) QCOMPARE(window_->height(), design.height());  // fits: as designed
            // By the window manager's own frame once it is known: the whole
            // width, nothing to spare.
            QTRY_COMPARE(window_->frameGeometry().width(), available.width());
        } else {
            // No smaller than its minimum, the title bar on the screen.
            QCOMPARE(window_->size(), minimum);
            QCOMPARE(window_->frameGeometry().topLeft(), available.topLeft());
        }
    }

    // In the first round the window starts maximised, so its first normal geometry comes with the
    // restore. In the second it carries a normal size of 1600 x 1000, too large for this screen,
    // into the maximised state and has to be fitted on the way back.
    void restoredFromMaximisedItFitsTheScreenTheSameWay() {
        // Never shown in its normal state; and shown at a size for another
        // screen, maximised and restored.
        for (const bool firstMaximized : {true, false}) {
            showOn("netbook", firstMaximized);
            if (!firstMaximized) {
                window_->resize(1600, 1000);
                window_->showMaximized();
            }
            // The maximised state has to be reached before showNormal, or the restore would be
            // asked of a window that never left its normal state.
            QTRY_VERIFY(window_->isMaximized());
            window_->showNormal();
            const QRect available = screenNamed("netbook")->availableGeometry();
            QTRY_VERIFY(!window_->isMaximized());
            QTRY_VERIFY2(available.contains(window_->frameGeometry()),
                         qPrintable(QString("%1: %2,%3 %4x%5 normal %6x%7")
                                        .arg(firstMaximized ? "first maximised" : "resized")
                                        .arg(window_->frameGeometry().x())
                                        .arg(window_->frameGeometry().y())
                                        .arg(window_->frameGeometry().width())
                                        .arg(window_->frameGeometry().height())
                                        .arg(window_->normalGeometry().width())
                                        .arg(window_->normalGeometry().height())));
            // Fitting alone would also pass for a needlessly small window. On an available width
            // of 1024 the client area must be wider than 984, which leaves 40 for the frame.
            QVERIFY(window_->width() > available.width() - 40);
        }
    }

    void atItsSmallestEveryControlOfTheColumnShows() {
        showOn("desktop");
        // Asks for less than the minimum in both directions; Qt holds the resize to the minimum
        // size, which is what the next line waits for.
        window_->resize(200, 150);
        QTRY_COMPARE(window_->size(), window_->minimumSize());
        const auto* panel = namedChild<QWidget>(window_.get(), "Panel1");
        // The caret's details, a display below the controls, show in the
        // height there is.
        for (const QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->objectName() != "caretInspector")
                QVERIFY2(panel->contentsRect().contains(control->geometry()),
                         qPrintable(control->objectName()));
        }
        QVERIFY(window_->rect().contains(namedChild<QWidget>(window_.get(), "formatHint")->geometry()));
        // The areas keep room beside the column.
        QVERIFY(area("Memo1")->width() >= 150);
    }

    void everyLabelShowsItsTextWhole() {
        showOn("desktop");
        const auto* panel = namedChild<QWidget>(window_.get(), "Panel1");
        // The size hint follows from the text and the font in use, so a larger font raises the
        // width demanded here without any number to adjust.
        for (const QLabel* label : panel->findChildren<QLabel*>())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        for (const QPushButton* button : panel->findChildren<QPushButton*>())
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
        const auto* box = namedChild<QCheckBox>(window_.get(), "lowerCaseBox");
        QVERIFY2(box->width() >= neededWidth(box), qPrintable(QString::number(neededWidth(box))));
        // Being wide enough is not sufficient: a box reaching past the panel's contents would
        // still have its label clipped.
        QVERIFY(panel->contentsRect().contains(box->geometry()));
    }

    void theDropDownListsShowTheirEntriesWhole_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        // Gives six rows, each screen with each box. Qt Test stores a const char* as a QString,
        // which is why these values match the column types.
        for (const char* screen : {"desktop", "netbook", "scale2"})
            for (const char* box : {"codePageBox", "formatBox"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(screen, box))) << screen << box;
    }
    void theDropDownListsShowTheirEntriesWhole() {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        showOn(screen);
        auto* dropDown = namedChild<QComboBox>(window_.get(), qPrintable(box));
        dropDown->showPopup();
        QAbstractItemView* list = dropDown->view();
        QTRY_VERIFY(list->isVisible());
        int widest = 0;
        // Measured with the list's own font, which need not be that of the closed field. The
        // viewport must be strictly wider than the longest entry, as items also take some margin.
        for (int i = 0; i < dropDown->count(); ++i)
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(dropDown->itemText(i)));
        QVERIFY2(list->viewport()->width() > widest,
                 qPrintable(QString("%1 < %2").arg(list->viewport()->width()).arg(widest)));
        dropDown->hidePopup();
    }

    void aFieldCutsAnEntryTooLongForItWithAnEllipsis() {
        showOn("desktop");
        for (const char* name : {"codePageBox", "formatBox"}) {
            auto* box = namedChild<ElidingComboBox>(window_.get(), name);
            // Both counters must end above zero, so that neither the cut nor the uncut case can
            // pass merely because no entry led to it.
            int cut = 0, whole = 0;
            for (int i = 0; i < box->count(); ++i) {
                box->setCurrentIndex(i);
                const QString entry = box->itemText(i), shown = box->shownText();
                QVERIFY(box->fontMetrics().horizontalAdvance(shown) < box->width());
                if (shown == entry) {
                    ++whole;
                    continue;
                }
                ++cut;
                // Without its last character, the ellipsis, the shown text must be a prefix of the
                // entry: cut at the end, with nothing dropped from the start or middle.
                QVERIFY2(shown.endsWith(QChar(0x2026)) && entry.startsWith(shown.chopped(1)),
                         qPrintable(shown));
                // The whole entry is at hand under the pointer.
                QCOMPARE(box->toolTip(), entry);
            }
            // "949 (Korean, Unified Hangul Code)", "Dump  00000000: 41 42 43  ABC";
            // "UTF-8", "Plain  414243".
            QVERIFY2(cut > 0 && whole > 0, name);
        }
    }

    void theAreasStartAtTheDesktopsFixedFontWhereItIsLarger() {
        showOn("desktop");
        // QFontInfo gives the pixel size really in use, also for a font specified in points, where
        // QFont::pixelSize() would return -1.
        const int desktop = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).pixelSize();
        // Where the variable is set, the run must really have a fixed font above 13; otherwise the
        // larger-font case would pass untested. A desktop font of 16 gives areas of 16, one of 11
        // leaves them at 13.
        if (qEnvironmentVariableIsSet("HEXLINES_LARGE_FIXED_FONT")) QVERIFY(desktop > 13);
        for (const char* name : {"Memo1", "Memo2"})
            QCOMPARE(area(name)->textPixelSize(), std::max(13, desktop));
        // The rest of the window keeps the design's font.
        QCOMPARE(QFontInfo(namedChild<QWidget>(window_.get(), "Button1")->font()).pixelSize(), 13);
    }

    // One running size is followed through every way of zooming, so the steps depend on their
    // order: each expected value builds on the one before.
    void bothAreasZoomByKeysWheelAndMenuAndCtrl0GivesTheStartBack() {
        showOn("desktop");
        ByteTextEdit* input = area("Memo1");
        ByteTextEdit* output = area("Memo2");
        input->setFocus();
        QTRY_VERIFY(input->hasFocus());
        QTest::keyClicks(input, "ab");
        const int start = input->textPixelSize();
        const int rowHeight = input->lineHeight();
        // Reads both areas at once, so every comparison also proves that zooming in one area moves
        // the other by the same step.
        const auto sizes = [&] { return std::pair(input->textPixelSize(), output->textPixelSize()); };
        QTest::keyClick(input, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(sizes(), std::pair(start + 1, start + 1));
        // The equals key counts as zooming in too: on many keyboards plus is on that key and needs
        // Shift.
        QTest::keyClick(input, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(sizes(), std::pair(start + 2, start + 2));
        QVERIFY(input->lineHeight() > rowHeight);
        QTest::keyClick(input, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(sizes(), std::pair(start + 1, start + 1));
        // No key typed a character.
        QCOMPARE(QString::fromUtf8(input->bytes()), QString("ab"));
        // From the output area, by the wheel with Ctrl held: a notch a step.
        const QPoint inside = output->viewport()->rect().center();
        // An angle delta of 120 is one notch of an ordinary wheel. From start + 1, three notches
        // up and one down pass through 2, 3 and 4 to start + 3.
        for (const int notch : {120, 120, 120, -120}) {
            QWheelEvent wheel(inside, output->viewport()->mapToGlobal(inside), {}, {0, notch}, Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(output->viewport(), &wheel);
        }
        QCOMPARE(sizes(), std::pair(start + 3, start + 3));
        // Without Ctrl the wheel scrolls and sizes nothing.
        QWheelEvent plain(inside, output->viewport()->mapToGlobal(inside), {}, {0, 120}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(output->viewport(), &plain);
        QCOMPARE(sizes(), std::pair(start + 3, start + 3));
        // The context menu's entries, in a part of their own.
        const QStringList menu = contextMenuOf(input);
        QVERIFY2(menu.join('|').contains("Select &All|Zoom &In|&Zoom Out|R&eset Zoom|&Open File"),
                 qPrintable(menu.join('|')));
        // Must exist before the menu event is sent, since it acts when the menu shows. The entry
        // is found by its exact text, mnemonic sign included.
        const AnswerOnShow<QMenu> reset([](QMenu* opened) {
            for (QAction* action : opened->actions())
                if (action->text() == "R&eset Zoom") action->trigger();
            opened->close();
        });
        const QPoint point(10, 10);
        // Opened on the output area, though the entries were read from the input's menu: a reset
        // from either must bring both back.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, output->viewport()->mapToGlobal(point));
        QApplication::sendEvent(output->viewport(), &event);
        QCOMPARE(sizes(), std::pair(start, start));
        QCOMPARE(input->lineHeight(), rowHeight);
        // The popup may have taken the activation, and without an active window the wait for focus
        // would time out.
        QApplication::setActiveWindow(window_.get());
        input->setFocus();
        QTRY_VERIFY(input->hasFocus());
        QTest::keyClick(input, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(sizes(), std::pair(start + 1, start + 1));
        output->setFocus();
        QTRY_VERIFY(output->hasFocus());
        // Zoomed from the input and reset from the output, so the start size has to be shared as
        // well. The bytes are compared once more afterwards to show that no key was typed.
        QTest::keyClick(output, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(sizes(), std::pair(start, start));
        QCOMPARE(QString::fromUtf8(input->bytes()), QString("ab"));
    }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
