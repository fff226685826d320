#include "ui/main_window.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "codec/errors.h"
#include "commands/area_conversion.h"
#include "commands/job_control.h"
#include "commands/line_commands.h"
#include "commands/text_area.h"
#include "encoding/code_page.h"
#include "platform/memory.h"
#include "ui/amount_text.h"
#include "ui/announcer.h"
#include "ui/area_files.h"
#include "ui/area_search.h"
#include "ui/byte_text_edit.h"
#include "ui/caret_inspector.h"
#include "ui/code_page_switch.h"
#include "ui/control_pictures.h"
#include "ui/digit_marks.h"
#include "ui/eliding_combo_box.h"
#include "ui/error_box.h"
#include "ui/format_hint.h"
#include "ui/job_runner.h"
#include "ui/lenient_spin_box.h"
#include "ui/linked_lines.h"
#include "ui/live_conversion.h"
#include "ui/panel.h"
#include "ui/split_panel.h"
#include "ui/window_placement.h"

namespace hexlines {
namespace {

constexpr QPoint kWindowPosition(192, 124);
constexpr Qt::WindowStates kFillingScreen = Qt::WindowMaximized | Qt::WindowFullScreen;
// How long after the window is active again a screen reader is told where
// the focus is: the activation reaches it first.
constexpr int kFocusAnnouncementDelayMs = 150;
constexpr QSize kClientSize(1072, 525);
// The design's outer size less its client area: the frame it was drawn
// with, taken where the window manager has not yet said what its own is.
constexpr QMargins kDesignFrame(8, 30, 8, 8);
// Beside the command column the areas keep room for their scroll bars and
// a few characters when the window is made as small as it goes.
constexpr int kSmallestAreasWidth = 200;
// Below the lowest control of the command column.
constexpr int kCommandPanelBottomMargin = 4;
constexpr int kCommandPanelWidth = 137;
// Right of the widest control, where that is wider than the design's; the
// design's controls keep 4 pixels.
constexpr int kCommandPanelRightMargin = 2;
constexpr int kInputEditHeight = 248;
constexpr int kLineLabelRight = 130;
constexpr QRect kToHexButtonGeometry(4, 16, 129, 25);
constexpr QRect kToTextButtonGeometry(4, 48, 129, 25);
constexpr QRect kStartSpinBoxGeometry(64, 79, 69, 22);
constexpr QPoint kStartLabelPosition(8, 84);
// The line labels keep their right edge as their text grows.
constexpr QPoint kInputLineLabelPosition(88, 112);
constexpr QPoint kOutputLineLabelPosition(88, 280);
constexpr QPoint kCodePageLabelPosition(8, 134);
constexpr QRect kCodePageBoxGeometry(4, 150, 129, 22);
constexpr QPoint kFormatLabelPosition(8, 180);
constexpr QRect kFormatBoxGeometry(4, 196, 129, 22);
constexpr QRect kLowerCaseBoxGeometry(4, 222, 129, 22);
// Two rows of text, as the column is too narrow for one, above the
// output line number (over the panel, which lies at the window's origin).
constexpr QRect kLiveBoxGeometry(4, 246, 129, 32);
// In the command panel's free space below the output line number (the
// panel lies at the window's origin).
constexpr QRect kFormatHintGeometry(4, 304, 129, 96);
// Below the format hint, in the column's free space.
constexpr QRect kCaretInspectorGeometry(4, 404, 129, 117);
// The bytes each format's example shows.
constexpr std::string_view kFormatExampleBytes = "ABC";
constexpr int kDropDownListMargin = 8;  // beside the widest item of a drop-down's list
constexpr int kStartMinimum = 1;
constexpr int kStartMaximum = 1024;
constexpr int kFontPixelHeight = 13;
// The fixed-pitch Korean face, by its English name or, as Windows lists it
// under a Korean locale, by its Korean one (나눔고딕코딩).
const char* const kPreferredFaces[] = {
    "NanumGothicCoding", "\xEB\x82\x98\xEB\x88\x94\xEA\xB3\xA0\xEB\x94\x95\xEC\xBD\x94\xEB\x94\xA9"};

QFont windowFont() {
    const QStringList families = QFontDatabase::families();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const char* face : kPreferredFaces) {
        if (families.contains(QString::fromUtf8(face))) {
            font = QFont(QString::fromUtf8(face));
            break;
        }
    }
    font.setPixelSize(kFontPixelHeight);
    return font;
}

// The areas' font: the window's, as large as the desktop's fixed-pitch
// font where that is larger (a user who set a large font reads text in it).
QFont areaFont(const QFont& windowFont) {
    QFont font = windowFont;
    font.setPixelSize(std::max(kFontPixelHeight,
                               QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).pixelSize()));
    return font;
}

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent, QPoint position) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(position);
    label->adjustSize();
    return label;
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// What a check box needs to show its label whole: its box and the text
// (the size hint adds room for a focus frame the style draws inside).
int labelWidth(const QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    option.rect = QRect(QPoint(), box->sizeHint());
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    return contents.left() + box->fontMetrics().horizontalAdvance(box->text());
}

// Sets a right-justified line label's caption, growing it to the left. A
// screen reader reads the label by its name with the number ("Input line
// 4"), and hears the name change.
void setLineCaption(QLabel* label, const QString& name, const QString& caption) {
    if (label->text() == caption) return;
    label->setText(caption);
    label->adjustSize();
    label->move(kLineLabelRight - label->width(), label->y());
    bool isNumber = false;
    caption.toLong(&isNumber);
    label->setAccessibleName(isNumber ? name + QLatin1Char(' ') + caption : name);
}

// A drop-down's list shows its items whole; the field keeps the layout's
// width.
void showItemsWhole(QComboBox* box) {
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + kDropDownListMargin);
}

void showLineOfSelection(const ByteTextEdit* edit, QLabel* label, const QString& name) {
    setLineCaption(label, name, QString::number(edit->selectionStartLine() + 1));
}

}  // namespace

MainWindow::MainWindow(const std::string& codePage, QWidget* parent) : QWidget(parent) {
    codePages_ = new CodePageSwitch(codePage, this);
    focusAnnouncement_ = new QTimer(this);
    focusAnnouncement_->setSingleShot(true);
    focusAnnouncement_->setInterval(kFocusAnnouncementDelayMs);
    connect(focusAnnouncement_, &QTimer::timeout, this, &MainWindow::announceFocusOnce);
    jobs_ = new JobRunner(this);
    files_ = new AreaFiles(this, jobs_);
    setObjectName("Form1");
    const QFont font = windowFont();
    setFont(font);
    setWindowTitle("Form1");
    move(kWindowPosition);
    resize(kClientSize);

    commandPanel_ = new Panel(this);
    commandPanel_->setObjectName("Panel1");
    commandPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    commandPanel_->setLineWidth(1);
    editorPanel_ = new SplitPanel(this);
    editorPanel_->setObjectName("Panel2");
    inputEdit_ = new ByteTextEdit(codePages_->current(), areaFont(font), editorPanel_);
    inputEdit_->setObjectName("Memo1");
    inputEdit_->setAccessibleName(tr("Input"));
    outputEdit_ = new ByteTextEdit(codePages_->current(), areaFont(font), editorPanel_);
    outputEdit_->setObjectName("Memo2");
    outputEdit_->setAccessibleName(tr("Output"));
    editorSplitter_ = new SplitterBar(editorPanel_);
    editorSplitter_->setObjectName("Splitter1");
    toHexButton_ = makeButton("Button1", "String -> Hex", commandPanel_, kToHexButtonGeometry);
    toTextButton_ = makeButton("Button2", "Hex -> String", commandPanel_, kToTextButtonGeometry);
    inputLineLabel_ = makeLabel("Label1", "Label1", commandPanel_, kInputLineLabelPosition);
    inputLineLabel_->setAccessibleName(inputLineName());
    outputLineLabel_ = makeLabel("Label2", "Label2", commandPanel_, kOutputLineLabelPosition);
    outputLineLabel_->setAccessibleName(outputLineName());
    startSpinBox_ = new LenientSpinBox(kStartMinimum, kStartMaximum, kStartMinimum, commandPanel_);
    startSpinBox_->setObjectName("SpinEdit1");
    startSpinBox_->setAccessibleName(tr("Start"));
    startSpinBox_->setGeometry(kStartSpinBoxGeometry);
    startLabel_ = makeLabel("Label3", "Start:", commandPanel_, kStartLabelPosition);
    startLabel_->setBuddy(startSpinBox_);
    codePageBox_ = new ElidingComboBox(commandPanel_);
    codePageBox_->setObjectName("codePageBox");
    codePageBox_->setAccessibleName(tr("Code page"));
    codePageBox_->setGeometry(kCodePageBoxGeometry);
    codePages_->control(codePageBox_, inputEdit_, outputEdit_, jobs_);
    showItemsWhole(codePageBox_);
    codePageLabel_ = makeLabel("codePageLabel", tr("Code page:"), commandPanel_, kCodePageLabelPosition);
    codePageLabel_->setBuddy(codePageBox_);
    formatBox_ = new ElidingComboBox(commandPanel_);
    formatBox_->setObjectName("formatBox");
    formatBox_->setAccessibleName(tr("Format"));
    formatBox_->setGeometry(kFormatBoxGeometry);
    for (const HexFormat format : kHexFormats) formatBox_->addItem({}, static_cast<int>(format));
    formatLabel_ = makeLabel("formatLabel", tr("Format:"), commandPanel_, kFormatLabelPosition);
    formatLabel_->setBuddy(formatBox_);
    lowerCaseBox_ = new QCheckBox(tr("lower-case digits"), commandPanel_);
    lowerCaseBox_->setObjectName("lowerCaseBox");
    // As wide as its label needs where the style's box or the font grow
    // (the column widens with it).
    lowerCaseBox_->setGeometry(kLowerCaseBoxGeometry.adjusted(
        0, 0, std::max(0, labelWidth(lowerCaseBox_) - kLowerCaseBoxGeometry.width()), 0));
    lowerCaseBox_->setToolTip(
        tr("Writing only: String -> Hex writes a–f in lower case. Hex -> String reads "
           "either case under every format but Plain, which reads upper case only."));
    lowerCaseBox_->setAccessibleDescription(lowerCaseBox_->toolTip());
    // Over the panel, as the format hint is: disabled and enabled with the
    // panel around every job, its states told to screen readers kept Orca
    // from speaking what the command made. A job takes no edits meanwhile,
    // so the check has nothing to follow.
    liveBox_ = new QCheckBox(tr("Convert as\nyou type"), this);
    liveBox_->setAccessibleName(tr("Convert as you type"));
    liveBox_->setObjectName("liveBox");
    liveBox_->setGeometry(kLiveBoxGeometry);
    liveBox_->setToolTip(
        tr("After a command has run, each edit of the input converts the lines it touched again, "
           "in that command's direction, with its settings."));
    liveBox_->setAccessibleDescription(liveBox_->toolTip());
    // Over the panel rather than in it: the panel is disabled and enabled
    // around every job, and the hidden hint's every state told to screen
    // readers then kept Orca from speaking what the command made.
    formatHint_ = new FormatHint(&MainWindow::formatTitle, this);
    formatHint_->setGeometry(kFormatHintGeometry);
    connect(formatHint_, &FormatHint::useFormat, this, &MainWindow::useFormat);
    connect(jobs_, &JobRunner::runningChanged, formatHint_, &FormatHint::setBusy);
    showFormatExamples();
    setLineCaption(inputLineLabel_, inputLineName(), "Label1");
    setLineCaption(outputLineLabel_, outputLineName(), "Label2");
    // The column holds its controls whole; the design's width where they fit.
    commandPanelWidth_ = kCommandPanelWidth;
    for (const QWidget* control : commandPanel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        commandPanelWidth_ =
            std::max(commandPanelWidth_, control->geometry().right() + 1 + kCommandPanelRightMargin);
    // Small enough for any screen (1920 x 1080 at scale 2 included, with a
    // title bar), large enough to show every control of the column (the
    // format hint the lowest); the caret's details below them show in the
    // height there is, whole at the design's.
    setMinimumSize(commandPanelWidth_ + kSmallestAreasWidth,
                   kFormatHintGeometry.bottom() + 1 + kCommandPanelBottomMargin);

    inputEdit_->setBytes("Memo1");
    outputEdit_->setBytes("Memo2");
    outputEdit_->setUndoEnabled(false);
    inputEdit_->resize(inputEdit_->width(), kInputEditHeight);
    editorPanel_->setChildren(inputEdit_, editorSplitter_, outputEdit_);

    setTabOrder(toHexButton_, toTextButton_);
    setTabOrder(toTextButton_, startSpinBox_);
    setTabOrder(startSpinBox_, codePageBox_);
    setTabOrder(codePageBox_, formatBox_);
    setTabOrder(formatBox_, lowerCaseBox_);
    setTabOrder(lowerCaseBox_, liveBox_);
    setTabOrder(liveBox_, formatHint_);
    setTabOrder(formatHint_, inputEdit_);
    setTabOrder(inputEdit_, outputEdit_);
    toHexButton_->setFocus();

    saveOutputAction_ = new QAction(tr("&Save Output As…"), this);
    saveOutputAction_->setObjectName("saveOutputAction");
    saveOutputAction_->setShortcut(QKeySequence::Save);
    saveOutputAction_->setEnabled(false);
    outputEdit_->addAction(saveOutputAction_);  // its context menu, and the shortcut anywhere in the window
    connect(saveOutputAction_, &QAction::triggered, this, &MainWindow::saveOutput);
    // The style Save writes the output's breaks in, shown and chosen as
    // Kate's and Notepad++'s menus show a document's.
    auto* lineBreaksMenu = new QMenu(this);
    lineBreaksAction_ = lineBreaksMenu->menuAction();
    lineBreaksAction_->setText(tr("Line &Breaks"));
    lineBreaksAction_->setObjectName("lineBreaksAction");
    lineBreaksAction_->setEnabled(false);
    auto* lineBreakStyles = new QActionGroup(lineBreaksMenu);
    for (const auto& [style, text] : {std::pair(LineBreakStyle::kLf, tr("&LF (Linux, macOS)")),
                                      std::pair(LineBreakStyle::kCrLf, tr("&CR LF (Windows)"))}) {
        QAction* item = lineBreaksMenu->addAction(text);
        item->setObjectName(style == LineBreakStyle::kLf ? "lfAction" : "crLfAction");
        item->setCheckable(true);
        item->setData(static_cast<int>(style));
        lineBreakStyles->addAction(item);
    }
    connect(lineBreakStyles, &QActionGroup::triggered, this, [this](QAction* item) {
        setOutputLineBreaks(static_cast<LineBreakStyle>(item->data().toInt()));
    });
    outputEdit_->addAction(lineBreaksAction_);
    setOutputLineBreaks(outputLineBreaks_);
    openFileAction_ = new QAction(tr("&Open File…"), this);
    openFileAction_->setObjectName("openFileAction");
    openFileAction_->setShortcut(QKeySequence::Open);
    inputEdit_->addAction(openFileAction_);  // as Save Output in the output area
    connect(openFileAction_, &QAction::triggered, this, &MainWindow::openFile);
    connect(inputEdit_, &ByteTextEdit::filesDropped, this, &MainWindow::openDroppedFiles);
    search_ = new AreaSearch(this, inputEdit_, outputEdit_);
    connect(search_, &AreaSearch::dialogClosed, this, &MainWindow::focusAfterDialog);
    links_ = new LinkedLines(this, inputEdit_, outputEdit_);
    live_ = new LiveConversion(this, inputEdit_, outputEdit_, links_, jobs_, liveBox_);
    connect(live_, &LiveConversion::failed, this, &MainWindow::showError);
    marks_ = new DigitMarks(this, inputEdit_, outputEdit_, *links_);
    // Every output line is again what the last command makes of its input
    // line (the marks took those the edit touched for stale first).
    connect(live_, &LiveConversion::converted, this, [this] { marks_->setResult(lastResult_); });
    inspector_ = new CaretInspector(commandPanel_);
    inspector_->setGeometry(kCaretInspectorGeometry);
    leadArea_ = inputEdit_;
    inspector_->inspect(inputEdit_);
    sayCaretAction_ = new QAction(tr("Sa&y Caret Details"), this);
    sayCaretAction_->setObjectName("sayCaretAction");
    sayCaretAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    for (ByteTextEdit* area : {inputEdit_, outputEdit_}) {
        area->addAction(sayCaretAction_);
        connect(area, &ByteTextEdit::selectionMoved, this, [this, area] {
            if (area == leadArea_) inspector_->inspect(area);
        });
    }
    connect(sayCaretAction_, &QAction::triggered, inspector_, &CaretInspector::say);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != inputEdit_ && now != outputEdit_) return;
        leadArea_ = static_cast<ByteTextEdit*>(now);
        search_->setArea(leadArea_);
        links_->setLead(leadArea_);
        marks_->setLead(leadArea_);
        inspector_->inspect(leadArea_);
    });

    inputEdit_->setJobRunner(jobs_);
    outputEdit_->setJobRunner(jobs_);
    connect(jobs_, &JobRunner::runningChanged, this, &MainWindow::showJobRunning);

    connect(toHexButton_, &QPushButton::clicked, this, &MainWindow::convertToHex);
    connect(toTextButton_, &QPushButton::clicked, this, &MainWindow::convertToText);
    connect(codePages_, &CodePageSwitch::failed, this, &MainWindow::showError);
    connect(files_, &AreaFiles::failed, this, &MainWindow::showError);
    connect(lowerCaseBox_, &QCheckBox::toggled, this, &MainWindow::showFormatExamples);
    connect(formatBox_, &QComboBox::currentIndexChanged, this,
            [this] { formatBox_->setToolTip(formatBox_->currentText()); });
    // The hint is about Plain's reading of the last result.
    connect(formatBox_, &QComboBox::currentIndexChanged, formatHint_, &QWidget::hide);
    connect(inputEdit_, &ByteTextEdit::clicked, this, &MainWindow::showInputLine);
    connect(inputEdit_, &ByteTextEdit::failed, this, &MainWindow::showError);
    connect(outputEdit_, &ByteTextEdit::failed, this, &MainWindow::showError);
    connect(outputEdit_, &ByteTextEdit::clicked, this, &MainWindow::showOutputLine);
    // One size for both areas, so that their rows, read line against
    // line, stay the same height.
    connect(inputEdit_, &ByteTextEdit::textPixelSizeChanged, outputEdit_, &ByteTextEdit::setTextPixelSize);
    connect(outputEdit_, &ByteTextEdit::textPixelSizeChanged, inputEdit_, &ByteTextEdit::setTextPixelSize);
}

MainWindow::~MainWindow() {
    // QWidget's destructor hides the window and deletes the areas after
    // this one's members are gone: what it makes them say reaches nothing.
    // The helpers that listen to the areas go first.
    disconnect(qApp, nullptr, this, nullptr);
    delete live_;
    delete marks_;
    delete links_;
    delete search_;
    for (ByteTextEdit* area : {inputEdit_, outputEdit_}) disconnect(area, nullptr, this, nullptr);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    commandPanel_->setGeometry(0, 0, commandPanelWidth_, height());
    editorPanel_->setGeometry(commandPanelWidth_, 0, width() - commandPanelWidth_, height());
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window manager tells its frame as it frames the window.
    if (placedByGuess_) QTimer::singleShot(0, this, &MainWindow::placeByRealFrame);
}

void MainWindow::placeByRealFrame() {
    // Placed with the design's frame for the window manager's, the window
    // is placed again by the real one once the manager has told it: a
    // thicker frame would leave the screen, a thinner one room unused.
    if (!placedByGuess_ || !isVisible() || (windowState() & (kFillingScreen | Qt::WindowMinimized)) != 0)
        return;
    const QMargins frame = frameOnScreen();
    if (frame.isNull()) return;  // not told yet, or none
    placedByGuess_ = false;
    if (frame != kDesignFrame) placeOnScreen(designedFrame(screen()), screen());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A job is stopped first; the window closes when it has.
    if (jobs_->isRunning()) {
        closeAfterJob_ = true;
        jobs_->cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::showJobRunning(bool running) {
    // What a job reads cannot change under it: the areas stay to be read
    // and scrolled, nothing else acts.
    if (running) {
        focusBeforeJob_ = QApplication::focusWidget();
        saveWasEnabled_ = saveOutputAction_->isEnabled();
    }
    commandPanel_->setEnabled(!running);
    inputEdit_->setEditingPaused(running);
    openFileAction_->setEnabled(!running);
    saveOutputAction_->setEnabled(!running && saveWasEnabled_);
    lineBreaksAction_->setEnabled(saveOutputAction_->isEnabled());
    if (running) return;
    if (focusBeforeJob_ != nullptr && focusBeforeJob_->isEnabled()) focusBeforeJob_->setFocus();
    if (closeAfterJob_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the taskbar is no new show.
    if (event->spontaneous()) return;
    clearOnFirstShow();
    QTimer::singleShot(0, this, &MainWindow::placeByRealFrame);
}

void MainWindow::setVisible(bool visible) {
    // Placed before the system window exists: its frame's place is then
    // what the window asks for, wherever the window manager draws it. A
    // window shown maximised is given the place it is restored to.
    if (visible && !placed_) {
        placed_ = true;
        placeOnScreen(designedFrame(screen()), screen());
        placedByGuess_ = frameOnScreen() == kDesignFrame;
    }
    QWidget::setVisible(visible);
}

QRect MainWindow::designedFrame(const QScreen* on) const {
    const QPoint origin = on != nullptr ? on->geometry().topLeft() : QPoint();
    const QMargins frame = frameOnScreen();
    return {origin + kWindowPosition, kClientSize.grownBy(frame)};
}

QMargins MainWindow::frameOnScreen() const {
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Before it is shown, a window manager has told no frame yet.
    return frame.isNull() && !isVisible() ? kDesignFrame : frame;
}

void MainWindow::placeOnScreen(const QRect& wantedFrame, const QScreen* on) {
    if (on == nullptr) return;
    const QMargins frame = frameOnScreen();
    const QRect outer = placedWithin(wantedFrame, on->availableGeometry(), minimumSize().grownBy(frame));
    move(outer.topLeft());
    resize(outer.size().shrunkBy(frame));
}

void MainWindow::clearOnFirstShow() {
    inputEdit_->clear();
    outputEdit_->clear();
    links_->setOutputRows(LineRows());
    saveOutputAction_->setEnabled(false);
    lineBreaksAction_->setEnabled(false);
    outputEdit_->setReadOnly(true);
    setLineCaption(inputLineLabel_, inputLineName(), "");
    setLineCaption(outputLineLabel_, outputLineName(), "");
}

void MainWindow::convertToHex() {
    const HexStyle style = chosenStyle();
    runCommand(
        toHexButton_,
        // Every byte as its formatted hex: exactly what the lines give.
        [style](std::size_t lines, std::size_t bytes) { return FormattedHexLinesSize(lines, bytes, style); },
        {},
        [style](const InputLineList& input, OutputLineList& output) {
            StringLinesToHex(input, output, style);
        },
        {});
}

void MainWindow::convertToText() {
    const int start = startSpinBox_->readValue();
    const HexFormat format = chosenStyle().format;
    runCommand(
        toTextButton_,
        // At most every line an error line; the parts are placed where the
        // parts before them likely end, so that none is moved down from
        // where that most would put it (which costs more fresh pages than
        // a second core saves).
        [](std::size_t lines, std::size_t bytes) { return bytes + lines * kErrorLinePrefix.size(); },
        [format](std::size_t lines, std::size_t bytes) { return LikelyHexLinesResult(format, lines, bytes); },
        [start, format](const InputLineList& input, OutputLineList& output) {
            HexLinesToString(input, start, output, format);
        },
        // While typing, a pair that is no hex number shows as the line's
        // error line: the box comes only from the button.
        [start, format](const InputLineList& input, OutputLineList& output) {
            HexLinesToStringEveryLine(input, start, output, format);
        });
}

HexStyle MainWindow::chosenStyle() const {
    return {static_cast<HexFormat>(formatBox_->currentData().toInt()), lowerCaseBox_->isChecked()};
}

void MainWindow::showFormatExamples() {
    for (int i = 0; i < formatBox_->count(); ++i) {
        const auto format = static_cast<HexFormat>(formatBox_->itemData(i).toInt());
        const QString example =
            QString::fromStdString(StringToHex(kFormatExampleBytes, {format, lowerCaseBox_->isChecked()}));
        formatBox_->setItemText(i, formatTitle(format) + QStringLiteral("  ") + example);
    }
    formatBox_->setToolTip(formatBox_->currentText());
    showItemsWhole(formatBox_);
}

QString MainWindow::formatTitle(HexFormat format) {
    switch (format) {
        case HexFormat::kPlain:
            return tr("Plain");
        case HexFormat::kSpaced:
            return tr("Spaced");
        case HexFormat::kColons:
            return tr("Colons");
        case HexFormat::kCBytes:
            return tr("C bytes");
        case HexFormat::kEscaped:
            return tr("Escaped");
        case HexFormat::kUrl:
            return tr("URL");
        case HexFormat::kDump:
            return tr("Dump");
    }
    return {};
}

void MainWindow::runCommand(QPushButton* button, const MostResult& mostResult, const MostResult& likelyResult,
                            const LineCommand& command, const LineCommand& liveCommand) {
    const std::size_t inputSize = inputEdit_->byteCount();
    const BufferLines lines(inputEdit_->textBuffer());
    const FormatHint::Request hint{button == toTextButton_ && chosenStyle().format == HexFormat::kPlain,
                                   startSpinBox_->readValue()};
    std::optional<FormatReading> otherReading;
    // The result ends as the input does: with a break behind its last line
    // or without one.
    const bool lastLineBreak = lines.Count() < inputEdit_->textBuffer().RowCount();
    const auto notEnoughMemory = [&] {
        showError(tr("Not enough memory to convert %1 lines (%2).")
                      .arg(countText(lines.Count()), sizeText(inputSize)));
    };
    // The result with its breaks, and the output area's index of it.
    if (!platform::MemoryAllows(mostResult(lines.Count(), inputSize) +
                                lines.Count() * (kAreaLineBreak.size() + sizeof(std::size_t))))
        return notEnoughMemory();
    AreaConversion result;
    try {
        // The result is made beside the last one, which stays until the
        // new one is shown: when memory runs out or the job is cancelled,
        // nothing has changed. The lines written before a failure stay.
        const bool finished =
            jobs_->run(tr("Converting lines…"), JobRunner::Unit::kLines, [&](JobControl& control) {
                control.SetTotal(lines.Count());
                result = ConvertAreaLines(lines, command, mostResult, inputSize, ConversionThreads(), control,
                                          likelyResult);
                if (!lastLineBreak) DropLastBreak(result);
                otherReading = FormatHint::count(hint, lines, result, control);
            });
        if (!finished) return;
    } catch (const std::bad_alloc&) {
        return notEnoughMemory();
    }
    outputEdit_->setBytes(std::move(result.text));
    links_->setOutputRows(std::move(result.lineRows));
    links_->link();
    lastResult_ = {button == toTextButton_ ? LinkedCommand::Kind::kToText : LinkedCommand::Kind::kToHex,
                   chosenStyle().format, startSpinBox_->readValue()};
    marks_->setResult(lastResult_);
    setOutputLineBreaks(inputLineBreaks_);
    live_->commandRan({liveCommand ? liveCommand : command, mostResult}, !result.failure);
    formatHint_->showReading(otherReading);
    announceResult(button, result.lines, result.errorLines);
    // An empty input's result is an empty file to save; a run that failed
    // before its first line left nothing.
    saveOutputAction_->setEnabled(!outputEdit_->isEmpty() || !result.failure);
    lineBreaksAction_->setEnabled(saveOutputAction_->isEnabled());
    if (!result.failure) return;
    try {
        std::rethrow_exception(result.failure);
    } catch (const Error& error) {
        reportFailure(error.Message());
    } catch (const std::exception& error) {
        reportFailure(error.what());
    }
}

void MainWindow::announceResult(QPushButton* button, std::size_t lines, std::size_t errorLines) {
    // What the command made, said to screen readers, and kept as the
    // description of the button that ran it for a reader's Where Am I.
    QString summary = lines == 1 ? tr("1 line") : tr("%1 lines").arg(countText(lines));
    if (errorLines > 0)
        summary += errorLines == 1 ? tr(", 1 error line") : tr(", %1 error lines").arg(countText(errorLines));
    if (formatHint_->isVisibleTo(this)) summary += QStringLiteral(". ") + formatHint_->text();
    button->setAccessibleDescription(summary);
    Announcer::say(this, summary);
}

void MainWindow::useFormat(HexFormat format) {
    // The button goes with the hint: the focus waits on the command, whose
    // description says what it made.
    toTextButton_->setFocus();
    formatBox_->setCurrentIndex(formatBox_->findData(static_cast<int>(format)));
    convertToText();
}

void MainWindow::reportFailure(const std::string& message) {
    // The message quotes input bytes, so it is shown as the areas show them.
    std::string decoded, shown;
    const std::string fullMessage = MessageWithFullStop(message);
    const std::string_view text =
        WithControlPictures(codePages_->current()->ToText(fullMessage, decoded), shown);
    showError(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace("\r\n", "\n"));
}

void MainWindow::showError(const QString& message) {
    // A drag in progress would keep the mouse from the box.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    // Over the window of ours that is active (Find, a job's progress), so
    // that the box is not hidden behind it; over this one when none is, as
    // right after a file dialog closes.
    QWidget* over = QApplication::activeWindow();
    ErrorBox box(QCoreApplication::applicationName(), message, over != nullptr ? over : this);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void MainWindow::openFile() {
    const QString path = files_->askToOpen();
    // The area is told to screen readers with the file's first line.
    if (!path.isEmpty()) loadFile(AreaFiles::systemPathOf(path));
    focusAfterDialog(inputEdit_);
}

void MainWindow::openDroppedFiles(const QList<QUrl>& files) {
    // The area holds one text: the first file dropped.
    loadFile(AreaFiles::systemPathOf(files.front()));
}

void MainWindow::loadFile(const std::string& systemPath) {
    if (std::optional<OpenedFile> file = files_->read(systemPath)) {
        inputEdit_->replaceText(std::move(file->text));
        inputLineBreaks_ = file->lineBreaks;
        inputEdit_->goToLine(0);  // a file opens at its start, as editors open it
    }
}

void MainWindow::saveOutput() {
    if (!saveOutputAction_->isEnabled()) return;
    const QString path = files_->askToSave();
    if (!path.isEmpty())
        files_->save(path, outputEdit_->textBuffer(), links_->outputRows(), outputLineBreaks_);
    focusAfterDialog(outputEdit_);
}

void MainWindow::setOutputLineBreaks(LineBreakStyle style) {
    outputLineBreaks_ = style;
    for (QAction* item : lineBreaksAction_->menu()->actions())
        item->setChecked(static_cast<LineBreakStyle>(item->data().toInt()) == style);
}

void MainWindow::focusAfterDialog(QWidget* area) {
    // The window manager may leave no window active when a dialog closes
    // (a file chosen with Return): a screen reader would then hear nothing.
    activateWindow();
    area->setFocus(Qt::OtherFocusReason);
    // Qt tells screen readers of a focus that changes in an active window
    // only; where the activation comes back after the focus was set, it
    // tells nothing. The window tells them once it is active.
    focusAnnouncement_->start();
    announceFocus_ = true;
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Restored from maximised (or from full screen), the window takes its
    // place and size on the screen it filled by the rule of its first show:
    // the screen may be smaller now, or the window was never shown in its
    // normal state. Once the system has applied the restore.
    if (event->type() == QEvent::WindowStateChange &&
        (static_cast<QWindowStateChangeEvent*>(event)->oldState() & kFillingScreen) != 0 &&
        (windowState() & (kFillingScreen | Qt::WindowMinimized)) == 0) {
        const QPointer<QScreen> filled = screen();
        const bool wasPlaced = std::exchange(placed_, true);
        placedByGuess_ = false;  // placed now by the frame the window has
        QTimer::singleShot(0, this, [this, filled, wasPlaced] {
            if ((windowState() & (kFillingScreen | Qt::WindowMinimized)) != 0 || filled == nullptr) return;
            const QRect normal = normalGeometry();
            placeOnScreen(
                wasPlaced && normal.isValid() ? normal.marginsAdded(frameOnScreen()) : designedFrame(filled),
                filled);
        });
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && announceFocus_)
        focusAnnouncement_->start();
}

void MainWindow::announceFocusOnce() {
    if (!announceFocus_ || !QAccessible::isActive()) return;
    // An activation that came while a popup of the dialog was still open
    // (the file name's completions) is one Qt drops: the window has the
    // keyboard, and Qt and the screen reader think no window active.
    if (QApplication::activeWindow() == nullptr) QApplication::setActiveWindow(this);
    if (!isActiveWindow()) return;
    announceFocus_ = false;
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus->window() == this) {
        QAccessibleEvent event(focus, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

QString MainWindow::inputLineName() {
    return tr("Input line");
}

QString MainWindow::outputLineName() {
    return tr("Output line");
}

void MainWindow::showInputLine() {
    showLineOfSelection(inputEdit_, inputLineLabel_, inputLineName());
}

void MainWindow::showOutputLine() {
    showLineOfSelection(outputEdit_, outputLineLabel_, outputLineName());
}

}  // namespace hexlines
