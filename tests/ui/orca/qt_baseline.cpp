// What Orca says for Qt's own widgets: a window laid out as hexlines' is
// (two buttons, a "Start:" spin box, an input and a read-only output area,
// in the same tab order), whose areas are plain QPlainTextEdits. Its
// "String -> Hex" writes each input line's UTF-8 bytes as upper-case hex,
// its "Hex -> String" each line of hex as text and any other line as
// hexlines' error line, so that Orca reads the same output lines in both.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>

namespace {

QString toHex(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << QString::fromLatin1(line.toUtf8().toHex().toUpper());
    return lines.join(QLatin1Char('\n'));
}

bool isHex(const QString& line) {
    if (line.size() % 2 != 0) return false;
    for (const QChar c : line)
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c)) return false;
    return true;
}

QString toText(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << (isHex(line) ? QString::fromUtf8(QByteArray::fromHex(line.toLatin1()))
                              : QStringLiteral("-- Error --:") + line);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    auto* toHexButton = new QPushButton(QStringLiteral("String -> Hex"));
    auto* toTextButton = new QPushButton(QStringLiteral("Hex -> String"));
    auto* startLabel = new QLabel(QStringLiteral("Start:"));
    auto* start = new QSpinBox;
    start->setMinimum(1);  // hexlines' first line number
    startLabel->setBuddy(start);
    // The same names as hexlines' areas, and empty as its areas start, so
    // that a row expects the same words from both.
    auto* input = new QPlainTextEdit;
    input->setAccessibleName(QStringLiteral("Input"));
    auto* output = new QPlainTextEdit;
    output->setAccessibleName(QStringLiteral("Output"));
    output->setReadOnly(true);
    // As in hexlines: the caret moves by keys in the read-only area too,
    // and Tab goes on to the next control rather than into the text.
    output->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    input->setTabChangesFocus(true);
    output->setTabChangesFocus(true);

    auto* layout = new QGridLayout(&window);
    layout->addWidget(toHexButton, 0, 0);
    layout->addWidget(toTextButton, 0, 1);
    layout->addWidget(startLabel, 0, 2);
    layout->addWidget(start, 0, 3);
    layout->addWidget(input, 1, 0, 1, 4);
    layout->addWidget(output, 2, 0, 1, 4);
    QObject::connect(toHexButton, &QPushButton::clicked,
                     [&] { output->setPlainText(toHex(input->toPlainText())); });
    QObject::connect(toTextButton, &QPushButton::clicked,
                     [&] { output->setPlainText(toText(input->toPlainText())); });

    window.resize(640, 480);
    window.show();
    toHexButton->setFocus();
    return app.exec();
}
