#pragma once

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "codec/hex_format.h"
#include "commands/area_conversion.h"
#include "commands/digit_links.h"
#include "commands/line_break_style.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScreen;
class QTimer;

namespace hexlines {

class AreaFiles;
class AreaSearch;
class ByteTextEdit;
class CaretInspector;
class DigitMarks;
class CodePageSwitch;
class FormatHint;
class InputLineList;
class JobRunner;
class LenientSpinBox;
class LinkedLines;
class LiveConversion;
class OutputLineList;
class Panel;
class SplitPanel;
class SplitterBar;

// The program's one window: the input area above the output area on the
// right; on the left the two command buttons, the start field, the code
// page and, for each area, the line on which its selection began at the
// last click in it.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // `codePage` names one of OfferedCodePages(); empty for the system's.
    explicit MainWindow(const std::string& codePage = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // "String -> Hex" and "Hex -> String": convert the input area's lines
    // into the output area, one result line per input line.
    void convertToHex();
    void convertToText();

    // Writes the output area's bytes, exactly as the last command made them
    // but for the breaks between its lines, which are written in the
    // output's style, to a file the user chooses.
    void saveOutput();
    // The style the output's breaks are saved in, as its Line Breaks menu
    // shows it.
    void setOutputLineBreaks(LineBreakStyle style);
    // Puts a file's bytes into the input area as its text (one undo step);
    // the file is chosen in a dialog or dropped on the area.
    void openFile();
    void openDroppedFiles(const QList<QUrl>& files);
    void loadFile(const std::string& systemPath);
    // Gives the focus back to `area` in an active window after a dialog.
    void focusAfterDialog(QWidget* area);
    // Tells screen readers where the focus is, once, after a dialog.
    void announceFocusOnce();
    // While a job runs, only the areas can be read and scrolled.
    void showJobRunning(bool running);
    void clearOnFirstShow();
    // Places the window's frame at `wantedFrame` (screen coordinates),
    // moved and shrunk where it would leave the free area of screen `on`.
    void placeOnScreen(const QRect& wantedFrame, const QScreen* on);
    // The design's place and outer size on screen `on`.
    QRect designedFrame(const QScreen* on) const;
    // Places the window again by the window manager's frame, once known,
    // where it was placed by the design's.
    void placeByRealFrame();
    // The window's frame: the window manager's once it is shown.
    QMargins frameOnScreen() const;
    // What screen readers call the line labels, before their number.
    static QString inputLineName();
    static QString outputLineName();
    void showInputLine();
    void showOutputLine();
    // Reads the input area, runs the command as a job on every core (the
    // parts placed by `likelyResult` when given; see ConvertAreaLines) and
    // shows what it wrote in the output area, also when the command fails
    // part way; a failure is then reported in a message box. When memory
    // runs out (the budget cannot give what `mostResult` says the result
    // can take) or the job is cancelled, both areas, their history and
    // Save stay as they were.
    // `liveCommand` is the command as Convert as You Type then runs it.
    void runCommand(QPushButton* button, const MostResult& mostResult, const MostResult& likelyResult,
                    const LineCommand& command, const LineCommand& liveCommand);
    // Chooses `format` and runs "Hex -> String" again (the format hint's
    // action).
    void useFormat(HexFormat format);
    // Tells screen readers, without moving the focus, what a command made,
    // with the format hint when it shows.
    void announceResult(QPushButton* button, std::size_t lines, std::size_t errorLines);
    // A command's failure; its message quotes input bytes.
    void reportFailure(const std::string& message);
    // Every error box of the window.
    void showError(const QString& message);
    // The format drop-down's items, each with its example in the chosen case.
    void showFormatExamples();
    static QString formatTitle(HexFormat format);
    HexStyle chosenStyle() const;

    CodePageSwitch* codePages_;
    JobRunner* jobs_;
    AreaFiles* files_;
    Panel* commandPanel_;
    SplitPanel* editorPanel_;
    ByteTextEdit* inputEdit_;
    SplitterBar* editorSplitter_;
    ByteTextEdit* outputEdit_;
    QPushButton* toHexButton_;
    QPushButton* toTextButton_;
    QLabel* startLabel_;
    LenientSpinBox* startSpinBox_;
    QLabel* codePageLabel_;
    QComboBox* codePageBox_;
    QLabel* formatLabel_;
    QComboBox* formatBox_;
    QCheckBox* lowerCaseBox_;
    QCheckBox* liveBox_;
    FormatHint* formatHint_;
    QLabel* inputLineLabel_;
    QLabel* outputLineLabel_;
    QAction* saveOutputAction_;
    QAction* lineBreaksAction_;  // its submenu: one item a style
    // The style of the file opened last (the platform's for typed text), and
    // the one the output is saved in: the input's when the command ran.
    LineBreakStyle inputLineBreaks_ = PlatformLineBreakStyle();
    LineBreakStyle outputLineBreaks_ = PlatformLineBreakStyle();
    QAction* openFileAction_;
    AreaSearch* search_;
    LinkedLines* links_;
    LiveConversion* live_;
    LinkedCommand lastResult_;  // how the last command made the output
    DigitMarks* marks_;
    CaretInspector* inspector_;
    QAction* sayCaretAction_;
    ByteTextEdit* leadArea_ = nullptr;  // the area used last
    // What a job changed while it ran, given back after it.
    QPointer<QWidget> focusBeforeJob_;
    bool saveWasEnabled_ = false;
    bool closeAfterJob_ = false;
    // Where the focus is, told to screen readers a moment after the window
    // is active again (after the reader has taken the activation: told
    // before, the focus is dropped as an inactive window's).
    QTimer* focusAnnouncement_;
    bool announceFocus_ = false;
    // The design's, or wider where a control's text needs it.
    int commandPanelWidth_;
    // The window has taken its place on the screen.
    bool placed_ = false;
    // Placed with the design's frame before the real one was known.
    bool placedByGuess_ = false;
};

}  // namespace hexlines
