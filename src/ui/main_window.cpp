#include "ui/main_window.h"

#include <QFontDatabase>
#include <QShowEvent>

#include <string>

#include "commands/line_commands.h"
#include "commands/text_area.h"
#include "ui/application.h"

namespace hexlines {
namespace {

constexpr QPoint kWindowPosition(192, 124);
constexpr QSize kClientSize(1072, 525);
constexpr int kPanel1Width = 137;
constexpr int kMemo1Height = 248;
constexpr int kIndicatorRight = 130;
constexpr int kLabel1Top = 112;
constexpr int kLabel2Top = 280;
constexpr int kStartMinimum = 1;
constexpr int kStartMaximum = 1024;
constexpr int kFontPixelHeight = 13;
constexpr char kPreferredFace[] = "NanumGothicCoding";

QFont WindowFont() {
    QFont font = QFontDatabase::families().contains(kPreferredFace)
                     ? QFont(kPreferredFace)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kFontPixelHeight);
    return font;
}

QLabel* MakeLabel(const QString& text, QWidget* parent, QPoint position) {
    auto* label = new QLabel(text, parent);
    label->move(position);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(const QString& text, QWidget* parent, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// Sets a right-justified indicator's caption, growing it to the left.
void SetIndicatorCaption(QLabel* indicator, const QString& caption) {
    if (indicator->text() == caption) return;
    indicator->setText(caption);
    indicator->adjustSize();
    indicator->move(kIndicatorRight - indicator->width(), indicator->y());
}

}  // namespace

TForm1::TForm1(Application& application, QWidget* parent)
    : QWidget(parent), application_(application), codePage_(CodePage::ForCurrentLocale()) {
    const QFont font = WindowFont();
    setFont(font);
    setWindowTitle("Form1");
    move(kWindowPosition);
    resize(kClientSize);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel2 = new SplitPanel(this);
    Memo1 = new Memo(font, Panel2);
    Memo2 = new Memo(font, Panel2);
    Splitter1 = new Splitter(Panel2);
    Button1 = MakeButton("String -> Hex", Panel1, {4, 16, 129, 25});
    Button2 = MakeButton("Hex -> String", Panel1, {4, 48, 129, 25});
    Label1 = MakeLabel("Label1", Panel1, {88, kLabel1Top});
    Label2 = MakeLabel("Label2", Panel1, {88, kLabel2Top});
    SpinEdit1 = new SpinEdit(kStartMinimum, kStartMaximum, kStartMinimum, Panel1);
    SpinEdit1->setGeometry(64, 79, 69, 22);
    Label3 = MakeLabel("Start:", Panel1, {8, 84});
    SetIndicatorCaption(Label1, "Label1");
    SetIndicatorCaption(Label2, "Label2");

    Memo1->SetUtf8Text("Memo1");
    Memo2->SetUtf8Text("Memo2");
    Memo2->SetHideSelection(true);
    Memo2->SetKeepsUndo(false);
    Memo2->ShowControlPicturesAsNames();
    Memo1->resize(Memo1->width(), kMemo1Height);
    Panel2->SetChildren(Memo1, Splitter1, Memo2);

    setTabOrder(Button1, Button2);
    setTabOrder(Button2, SpinEdit1);
    setTabOrder(SpinEdit1, Memo1);
    setTabOrder(Memo1, Memo2);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, Guarded(&TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, Guarded(&TForm1::Button2Click));
    connect(Memo1, &Memo::Click, this, Guarded(&TForm1::Memo1Click));
    connect(Memo2, &Memo::Click, this, Guarded(&TForm1::Memo2Click));
}

std::function<void()> TForm1::Guarded(void (TForm1::*handler)()) {
    return [this, handler] { application_.RunHandler([this, handler] { (this->*handler)(); }); };
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Panel1->setGeometry(0, 0, kPanel1Width, height());
    Panel2->setGeometry(kPanel1Width, 0, width() - kPanel1Width, height());
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the taskbar is no new show.
    if (!event->spontaneous()) Guarded(&TForm1::FormShow)();
}

void TForm1::FormShow() {
    Memo1->Clear();
    Memo2->Clear();
    Memo2->SetReadOnly(true);
    SetIndicatorCaption(Label1, "");
    SetIndicatorCaption(Label2, "");
}

void TForm1::Button1Click() {
    RunCommand([](const InputLineList& input, OutputLineList& output) { StringLinesToHex(input, output); });
}

void TForm1::Button2Click() {
    const int start = SpinEdit1->ReadValue();
    RunCommand([start](const InputLineList& input, OutputLineList& output) {
        HexLinesToString(input, start, output);
    });
}

void TForm1::RunCommand(const Command& command) {
    std::string converted;
    const std::string_view input = codePage_.ToBytes(Memo1->Utf8Text(), converted);
    const AreaInputLines lines(input);
    std::string output;
    // Room for the longer result of either command, so the text is never
    // moved while it grows; pages never written cost nothing.
    output.reserve(2 * input.size() + 12 * lines.Count() + 2);
    AreaOutputLines outputLines(output);
    const auto showOutput = [&] { Memo2->SetUtf8Text(codePage_.ToDisplay(std::move(output))); };
    try {
        command(lines, outputLines);
    } catch (...) {
        showOutput();  // the lines written before the failure stay
        throw;
    }
    showOutput();
}

void TForm1::Memo1Click() { ShowLineOfSelection(Memo1, Label1); }

void TForm1::Memo2Click() { ShowLineOfSelection(Memo2, Label2); }

void TForm1::ShowLineOfSelection(const Memo* memo, QLabel* indicator) {
    SetIndicatorCaption(indicator, QString::number(memo->SelectionStartLine() + 1));
}

}  // namespace hexlines
