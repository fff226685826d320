#include "ui/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <array>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "codec/errors.h"
#include "commands/line_commands.h"
#include "commands/text_area.h"
#include "encoding/code_page.h"
#include "ui/amount_text.h"
#include "ui/area_rows.h"
#include "ui/byte_text_edit.h"
#include "ui/control_pictures.h"
#include "ui/error_box.h"
#include "ui/lenient_spin_box.h"
#include "ui/split_panel.h"

namespace hexlines {
namespace {

constexpr QPoint kWindowPosition(192, 124);
constexpr QSize kClientSize(1072, 525);
constexpr int kCommandPanelWidth = 137;
constexpr int kInputEditHeight = 248;
constexpr int kLineLabelRight = 130;
constexpr int kInputLineLabelTop = 112;
constexpr int kOutputLineLabelTop = 280;
constexpr QPoint kCodePageLabelPosition(8, 134);
constexpr QRect kCodePageBoxGeometry(4, 150, 129, 22);
constexpr QPoint kFormatLabelPosition(8, 180);
constexpr QRect kFormatBoxGeometry(4, 196, 129, 22);
constexpr QRect kLowerCaseBoxGeometry(4, 222, 129, 22);
// The bytes each format's example shows.
constexpr std::string_view kFormatExampleBytes = "ABC";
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

// The busy cursor from its creation until restore() or its end, whichever
// comes first.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { restore(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void restore() {
        if (std::exchange(busy_, false)) QApplication::restoreOverrideCursor();
    }

private:
    bool busy_ = true;
};

void showLineOfSelection(const ByteTextEdit* edit, QLabel* label, const QString& name) {
    setLineCaption(label, name, QString::number(edit->selectionStartLine() + 1));
}

}  // namespace

MainWindow::MainWindow(const std::string& codePage, QWidget* parent) : QWidget(parent) {
    const std::vector<CodePageChoice> offered = OfferedCodePages();
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (offered[i].name == codePage) codePageIndex_ = static_cast<int>(i);
    }
    codePage_ = codePageNamed(offered[static_cast<std::size_t>(codePageIndex_)].name);
    setObjectName("Form1");
    const QFont font = windowFont();
    setFont(font);
    setWindowTitle("Form1");
    move(kWindowPosition);
    resize(kClientSize);

    commandPanel_ = new QFrame(this);
    commandPanel_->setObjectName("Panel1");
    commandPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    commandPanel_->setLineWidth(1);
    editorPanel_ = new SplitPanel(this);
    editorPanel_->setObjectName("Panel2");
    inputEdit_ = new ByteTextEdit(codePage_, font, editorPanel_);
    inputEdit_->setObjectName("Memo1");
    inputEdit_->setAccessibleName(tr("Input"));
    outputEdit_ = new ByteTextEdit(codePage_, font, editorPanel_);
    outputEdit_->setObjectName("Memo2");
    outputEdit_->setAccessibleName(tr("Output"));
    editorSplitter_ = new SplitterBar(editorPanel_);
    editorSplitter_->setObjectName("Splitter1");
    toHexButton_ = makeButton("Button1", "String -> Hex", commandPanel_, {4, 16, 129, 25});
    toTextButton_ = makeButton("Button2", "Hex -> String", commandPanel_, {4, 48, 129, 25});
    inputLineLabel_ = makeLabel("Label1", "Label1", commandPanel_, {88, kInputLineLabelTop});
    inputLineLabel_->setAccessibleName(inputLineName());
    outputLineLabel_ = makeLabel("Label2", "Label2", commandPanel_, {88, kOutputLineLabelTop});
    outputLineLabel_->setAccessibleName(outputLineName());
    startSpinBox_ = new LenientSpinBox(kStartMinimum, kStartMaximum, kStartMinimum, commandPanel_);
    startSpinBox_->setObjectName("SpinEdit1");
    startSpinBox_->setAccessibleName(tr("Start"));
    startSpinBox_->setGeometry(64, 79, 69, 22);
    startLabel_ = makeLabel("Label3", "Start:", commandPanel_, {8, 84});
    startLabel_->setBuddy(startSpinBox_);
    codePageBox_ = new QComboBox(commandPanel_);
    codePageBox_->setObjectName("codePageBox");
    codePageBox_->setAccessibleName(tr("Code page"));
    codePageBox_->setGeometry(kCodePageBoxGeometry);
    for (const CodePageChoice& choice : offered)
        codePageBox_->addItem(QString::fromStdString(choice.description),
                              QString::fromStdString(choice.name));
    codePageBox_->setCurrentIndex(codePageIndex_);
    codePageBox_->setToolTip(codePageBox_->currentText());
    // The list shows the names whole; the field is the column's width.
    codePageBox_->view()->setMinimumWidth(codePageBox_->view()->sizeHintForColumn(0) + 8);
    codePageLabel_ = makeLabel("codePageLabel", tr("Code page:"), commandPanel_, kCodePageLabelPosition);
    codePageLabel_->setBuddy(codePageBox_);
    formatBox_ = new QComboBox(commandPanel_);
    formatBox_->setObjectName("formatBox");
    formatBox_->setAccessibleName(tr("Format"));
    formatBox_->setGeometry(kFormatBoxGeometry);
    for (const HexFormat format : kHexFormats) formatBox_->addItem({}, static_cast<int>(format));
    formatLabel_ = makeLabel("formatLabel", tr("Format:"), commandPanel_, kFormatLabelPosition);
    formatLabel_->setBuddy(formatBox_);
    lowerCaseBox_ = new QCheckBox(tr("lower-case digits"), commandPanel_);
    lowerCaseBox_->setObjectName("lowerCaseBox");
    lowerCaseBox_->setGeometry(kLowerCaseBoxGeometry);
    showFormatExamples();
    setLineCaption(inputLineLabel_, inputLineName(), "Label1");
    setLineCaption(outputLineLabel_, outputLineName(), "Label2");

    inputEdit_->setBytes("Memo1");
    outputEdit_->setBytes("Memo2");
    outputEdit_->setHideSelection(true);
    outputEdit_->setUndoEnabled(false);
    inputEdit_->resize(inputEdit_->width(), kInputEditHeight);
    editorPanel_->setChildren(inputEdit_, editorSplitter_, outputEdit_);

    setTabOrder(toHexButton_, toTextButton_);
    setTabOrder(toTextButton_, startSpinBox_);
    setTabOrder(startSpinBox_, codePageBox_);
    setTabOrder(codePageBox_, formatBox_);
    setTabOrder(formatBox_, lowerCaseBox_);
    setTabOrder(lowerCaseBox_, inputEdit_);
    setTabOrder(inputEdit_, outputEdit_);
    toHexButton_->setFocus();

    saveOutputAction_ = new QAction(tr("Save Output &As…"), this);
    saveOutputAction_->setObjectName("saveOutputAction");
    saveOutputAction_->setShortcut(QKeySequence::Save);
    saveOutputAction_->setEnabled(false);
    outputEdit_->addAction(saveOutputAction_);  // its context menu, and the shortcut anywhere in the window
    connect(saveOutputAction_, &QAction::triggered, this, &MainWindow::saveOutput);
    openFileAction_ = new QAction(tr("&Open File…"), this);
    openFileAction_->setObjectName("openFileAction");
    openFileAction_->setShortcut(QKeySequence::Open);
    inputEdit_->addAction(openFileAction_);  // as Save Output in the output area
    connect(openFileAction_, &QAction::triggered, this, &MainWindow::openFile);
    connect(inputEdit_, &ByteTextEdit::filesDropped, this, &MainWindow::openDroppedFiles);

    connect(toHexButton_, &QPushButton::clicked, this, &MainWindow::convertToHex);
    connect(toTextButton_, &QPushButton::clicked, this, &MainWindow::convertToText);
    connect(codePageBox_, &QComboBox::currentIndexChanged, this, &MainWindow::chooseCodePage);
    connect(lowerCaseBox_, &QCheckBox::toggled, this, &MainWindow::showFormatExamples);
    connect(formatBox_, &QComboBox::currentIndexChanged, this,
            [this] { formatBox_->setToolTip(formatBox_->currentText()); });
    connect(inputEdit_, &ByteTextEdit::clicked, this, &MainWindow::showInputLine);
    connect(inputEdit_, &ByteTextEdit::notEnoughMemory, this, &MainWindow::showError);
    connect(outputEdit_, &ByteTextEdit::notEnoughMemory, this, &MainWindow::showError);
    connect(outputEdit_, &ByteTextEdit::clicked, this, &MainWindow::showOutputLine);
}

MainWindow::~MainWindow() = default;

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    commandPanel_->setGeometry(0, 0, kCommandPanelWidth, height());
    editorPanel_->setGeometry(kCommandPanelWidth, 0, width() - kCommandPanelWidth, height());
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the taskbar is no new show.
    if (!event->spontaneous()) clearOnFirstShow();
}

void MainWindow::clearOnFirstShow() {
    inputEdit_->clear();
    outputEdit_->clear();
    saveOutputAction_->setEnabled(false);
    outputEdit_->setReadOnly(true);
    setLineCaption(inputLineLabel_, inputLineName(), "");
    setLineCaption(outputLineLabel_, outputLineName(), "");
}

void MainWindow::convertToHex() {
    const HexStyle style = chosenStyle();
    runCommand([style](const InputLineList& input, OutputLineList& output) {
        StringLinesToHex(input, output, style);
    });
}

void MainWindow::convertToText() {
    const int start = startSpinBox_->readValue();
    const HexFormat format = chosenStyle().format;
    runCommand([start, format](const InputLineList& input, OutputLineList& output) {
        HexLinesToString(input, start, output, format);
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
    // The list shows the items whole; the field is the column's width.
    formatBox_->view()->setMinimumWidth(formatBox_->view()->sizeHintForColumn(0) + 8);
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
    }
    return {};
}

void MainWindow::runCommand(const Command& command) {
    BusyCursor busy;
    const std::size_t inputSize = inputEdit_->bytes().size();
    const AreaRows lines(*inputEdit_);
    std::optional<std::string> failure;
    try {
        // The result is made beside the last one, which stays until the
        // new one is shown: when memory runs out, nothing has changed.
        std::string result;
        // Room for the longer result of either command, so the text is
        // never moved while it grows; pages never written cost nothing.
        result.reserve(2 * inputSize + 12 * lines.Count() + 2);
        AreaOutputLines outputLines(result);
        try {
            command(lines, outputLines);
        } catch (const Error& error) {
            failure = error.Message();
        } catch (const std::bad_alloc&) {
            throw;  // nothing may change
        } catch (const std::exception& error) {
            failure = error.what();
        }
        outputEdit_->setBytes(std::move(result));  // the lines written before a failure stay
    } catch (const std::bad_alloc&) {
        busy.restore();
        showError(tr("Not enough memory to convert %1 lines (%2).")
                      .arg(countText(lines.Count()), sizeText(inputSize)));
        return;
    }
    saveOutputAction_->setEnabled(!outputEdit_->isEmpty());
    busy.restore();
    if (failure) reportFailure(*failure);
}

void MainWindow::reportFailure(const std::string& message) {
    // The message quotes input bytes, so it is shown as the areas show them.
    std::string decoded, shown;
    const std::string fullMessage = MessageWithFullStop(message);
    const std::string_view text = WithControlPictures(codePage_->ToText(fullMessage, decoded), shown);
    showError(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace("\r\n", "\n"));
}

void MainWindow::showError(const QString& message) {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    ErrorBox box(QCoreApplication::applicationName(), message, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

std::shared_ptr<const CodePage> MainWindow::codePageNamed(const std::string& name) {
    std::shared_ptr<const CodePage>& codePage = codePages_[name];
    if (!codePage) codePage = std::make_shared<const CodePage>(name);
    return codePage;
}

void MainWindow::chooseCodePage(int index) {
    const auto keepPrevious = [&] {
        const QSignalBlocker blocker(codePageBox_);
        codePageBox_->setCurrentIndex(codePageIndex_);
    };
    // Both texts are made ready before either area changes: when memory
    // runs out, both keep their text and the code page stays.
    std::shared_ptr<const CodePage> chosen;
    IndexedBytes input, output;
    std::size_t unheld = 0;
    BusyCursor busy;
    try {
        chosen = codePageNamed(codePageBox_->itemData(index).toString().toStdString());
        std::string inputBytes, outputBytes;
        unheld = Transcode(*codePage_, *chosen, inputEdit_->bytes(), inputBytes, InvalidBytes::kKeep)
                     .unheldCharacters +
                 Transcode(*codePage_, *chosen, outputEdit_->bytes(), outputBytes, InvalidBytes::kKeep)
                     .unheldCharacters;
        input = IndexRows(std::move(inputBytes));
        output = IndexRows(std::move(outputBytes));
    } catch (const std::bad_alloc&) {
        busy.restore();
        keepPrevious();
        showError(tr("Not enough memory to change the code page of %1.")
                      .arg(sizeText(inputEdit_->bytes().size() + outputEdit_->bytes().size())));
        return;
    } catch (const std::exception& failure) {  // the system cannot convert to or from it
        busy.restore();
        keepPrevious();
        reportFailure(failure.what());
        return;
    }
    busy.restore();
    if (unheld > 0 && !confirmLosses(unheld, codePageBox_->itemText(index))) {
        keepPrevious();
        return;
    }
    inputEdit_->setCodePage(chosen, std::move(input));
    outputEdit_->setCodePage(chosen, std::move(output));
    codePage_ = std::move(chosen);
    codePageIndex_ = index;
    codePageBox_->setToolTip(codePageBox_->currentText());
}

bool MainWindow::confirmLosses(std::size_t characters, const QString& codePage) {
    QMessageBox box(
        QMessageBox::Warning, QCoreApplication::applicationName(),
        (characters == 1 ? tr("The text areas hold a character that %1 cannot hold; it would become '?'.")
                         : tr("The text areas hold %1 characters that %2 cannot hold; each would become '?'.")
                               .arg(characters))
            .arg(codePage),
        QMessageBox::Cancel, this);
    box.setObjectName("codePageLossBox");
    QPushButton* change = box.addButton(tr("Change Code Page"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == change;
}

void MainWindow::saveOutput() {
    const std::string_view result = outputEdit_->bytes();
    if (result.empty()) return;
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Output As"), saveFolder_);
    if (path.isEmpty()) return;
    saveFolder_ = QFileInfo(path).absolutePath();
    QString reason;
    {
        // Written beside the target and renamed over it only when complete,
        // so a failure leaves an existing file as it was.
        QSaveFile file(path);
        if (writeWhole(file, result)) return;
        reason = file.errorString();
    }  // the temporary and its blocks are gone before the box opens
    reportFileFailure(tr("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
}

bool MainWindow::writeWhole(QSaveFile& file, std::string_view bytes) {
    // Unbuffered, and on after a short write: the write that then fails
    // carries the system's reason ("No space left on device"), where a
    // short write alone has none.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    while (!bytes.empty()) {
        const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return file.commit();
}

void MainWindow::reportFileFailure(const QString& message) {
    ErrorBox box(QCoreApplication::applicationName(), message, this);
    box.exec();
}

void MainWindow::openFile() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Open File"), openFolder_);
    if (path.isEmpty()) return;
    openFolder_ = QFileInfo(path).absolutePath();
    loadFile(path);
}

void MainWindow::openDroppedFiles(const QList<QUrl>& files) {
    // The area holds one text: the first file dropped.
    loadFile(files.front().toLocalFile());
}

void MainWindow::loadFile(const QString& path) {
    BusyCursor busy;
    QFile file(path);
    try {
        std::string bytes;
        if (readWhole(file, bytes)) {
            inputEdit_->replaceText(FileLinesAsAreaText(std::move(bytes)));
            return;
        }
    } catch (const std::bad_alloc&) {
        busy.restore();
        showError(tr("Not enough memory to open \"%1\" (%2).")
                      .arg(QDir::toNativeSeparators(path), sizeText(static_cast<std::size_t>(file.size()))));
        return;
    }
    busy.restore();
    const QString reason = file.errorString();
    file.close();
    reportFileFailure(tr("Cannot open \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
}

bool MainWindow::readWhole(QFile& file, std::string& bytes) {
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    // Room for the size the system gives, read straight into it; a file that
    // grows, or one whose size is not known (a pipe), is read on to its end.
    bytes.resize(file.isSequential() ? 0 : static_cast<std::size_t>(file.size()));
    std::size_t got = 0;
    std::array<char, 65536> more;
    for (;;) {
        const bool full = got == bytes.size();
        char* into = full ? more.data() : bytes.data() + got;
        const std::size_t room = full ? more.size() : bytes.size() - got;
        const qint64 read = file.read(into, static_cast<qint64>(room));
        if (read < 0) return false;
        if (read == 0) break;
        if (full) bytes.append(more.data(), static_cast<std::size_t>(read));
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return true;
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
