/*
 * Adds find and go-to-line to two text areas through four actions that sit in both areas' context
 * menus. Each action works on area_, which starts as the input area. The Find dialog supplies the
 * text and the case choice, the area searches, and the outcome goes to the dialog's status or a
 * message box. When a dialog ends, dialogClosed carries the area it served.
 */
#include "ui/area_search.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "ui/announcer.h"
#include "ui/byte_text_edit.h"
#include "ui/find_dialog.h"

namespace hexlines {

AreaSearch::AreaSearch(QWidget* window, ByteTextEdit* input, ByteTextEdit* output)
    : QObject(window), window_(window), area_(input) {
    const auto add = [&](const QString& text, const char* name, const QKeySequence& keys, auto slot) {
        auto* action = new QAction(text, window);
        action->setObjectName(name);
        action->setShortcut(keys);
        // Both context menus; the shortcut anywhere in the window.
        input->addAction(action);
        output->addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    add(tr("&Find…"), "findAction", QKeySequence::Find, [this] { showFind(); });
    // The lambda drops the checked flag that triggered sends; connected directly, findAgain would
    // take that flag for its direction.
    add(tr("Find Ne&xt"), "findNextAction", QKeySequence::FindNext, [this] { findAgain(true); });
    add(tr("Find Pre&vious"), "findPreviousAction", QKeySequence::FindPrevious, [this] { findAgain(false); });
    add(tr("&Go to Line…"), "goToLineAction", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { goToLine(); });
}

void AreaSearch::showFind() {
    // Made on first use and kept after closing, so Find Next still has its text and case choice.
    if (findDialog_ == nullptr) {
        findDialog_ = new FindDialog(window_);
        connect(findDialog_, &FindDialog::findRequested, this, &AreaSearch::findAgain);
        // Closed, it gives the focus back to the area it searched.
        connect(findDialog_, &QDialog::rejected, this, [this] { emit dialogClosed(area_); });
    }
    findDialog_->showForTyping();
}

void AreaSearch::findAgain(bool forward) {
    // With no dialog yet or no text in it there is nothing to search for, so Find Next opens the
    // dialog; below here findDialog_ is not null.
    if (findDialog_ == nullptr || findDialog_->text().isEmpty()) return showFind();
    const QString text = findDialog_->text();
    switch (area_->find(text, forward, findDialog_->matchCase())) {
        case ByteTextEdit::Found::kFound:
            findDialog_->setStatus({});
            return;
        case ByteTextEdit::Found::kFoundAfterWrapping: {
            const QString status =
                forward ? tr("Found from the start again.") : tr("Found from the end again.");
            findDialog_->setStatus(status);
            Announcer::say(window_, status);
            return;
        }
        case ByteTextEdit::Found::kCancelled:
            return;
        case ByteTextEdit::Found::kNotFound: {
            findDialog_->setStatus({});
            QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                            tr("Cannot find \"%1\"").arg(text), QMessageBox::Ok,
                            findDialog_->isVisible() ? static_cast<QWidget*>(findDialog_) : window_);
            box.setObjectName("notFoundBox");
            box.exec();
            return;
        }
    }
}

void AreaSearch::goToLine() {
    // Held locally so that the same area is measured, moved and reported, even if area_ changes
    // while exec runs its event loop.
    ByteTextEdit* area = area_;
    QInputDialog dialog(window_);
    dialog.setObjectName("goToLineDialog");
    dialog.setWindowTitle(tr("Go to Line"));
    dialog.setLabelText(tr("&Line number:"));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, static_cast<int>(std::min<long>(area->lineCount(), INT_MAX)));
    // Rows count from 0 and the dialog from 1: a caret on row 4 shows as 5, and accepting 5 calls
    // showLine(4).
    dialog.setIntValue(static_cast<int>(std::min<long>(area->cursorLine() + 1, INT_MAX)));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) area->showLine(dialog.intValue() - 1);
    emit dialogClosed(area);
}

}  // namespace hexlines
