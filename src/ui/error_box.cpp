/*
 * A critical message box whose contents can be copied as plain text. The copy shortcut is caught
 * in keyPressEvent(), which puts the result of copyText() on the clipboard; other keys go on to
 * QMessageBox.
 */
#include "ui/error_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace hexlines {
namespace {

constexpr char kRule[] = "---------------------------";

#ifdef Q_OS_WIN
constexpr char kNewLine[] = "\r\n";
#else
constexpr char kNewLine[] = "\n";
#endif

}  // namespace

ErrorBox::ErrorBox(const QString& caption, const QString& message, QWidget* parent)
    : QMessageBox(QMessageBox::Critical, caption, message, QMessageBox::Ok, parent) {
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

QString ErrorBox::copyText() const {
    QString buttonRow;
    // Drops the '&' that marks a shortcut letter, so "&OK" is copied as "OK" followed by three
    // spaces.
    for (const QAbstractButton* button : buttons()) buttonRow += QString(button->text()).remove('&') + "   ";
    const QString rule = QString(kRule) + kNewLine;
    return rule + windowTitle() + kNewLine + rule + text() + kNewLine + rule + buttonRow + kNewLine + rule;
}

void ErrorBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(copyText());
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

}  // namespace hexlines
