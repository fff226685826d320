/*
 * A find dialog that stays open beside the window and does no searching itself. Buttons and
 * shortcuts only emit findRequested with true for forward or false for backward; the text and the
 * case choice are read through text() and matchCase(), and a message comes back through
 * setStatus().
 */
#include "ui/find_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hexlines {

FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent),
      findWhat_(new QLineEdit(this)),
      matchCase_(new QCheckBox(tr("Match &case"), this)),
      findNext_(new QPushButton(tr("Find &Next"), this)),
      findPrevious_(new QPushButton(tr("Find &Previous"), this)),
      status_(new QLabel(this)) {
    setObjectName("findDialog");
    setWindowTitle(tr("Find"));
    setModal(false);
    findWhat_->setObjectName("findWhat");
    matchCase_->setObjectName("matchCase");
    findNext_->setObjectName("findNext");
    findPrevious_->setObjectName("findPrevious");
    status_->setObjectName("findStatus");
    auto* label = new QLabel(tr("Find &what:"), this);
    label->setBuddy(findWhat_);
    auto* close = new QPushButton(tr("Close"), this);
    // Enter in the text field presses this button.
    findNext_->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(findWhat_, 0, 1);
    layout->addWidget(findNext_, 0, 2);
    layout->addWidget(matchCase_, 1, 1);
    layout->addWidget(findPrevious_, 1, 2);
    layout->addWidget(status_, 2, 0, 1, 2);
    layout->addWidget(close, 2, 2);

    // Both buttons need a text to look for, so they follow the field's content.
    const auto enableButtons = [this] {
        findNext_->setEnabled(!findWhat_->text().isEmpty());
        findPrevious_->setEnabled(!findWhat_->text().isEmpty());
    };
    // textChanged comes only with a change, so the state for the empty field at the start is set
    // by hand.
    enableButtons();
    connect(findWhat_, &QLineEdit::textChanged, this, enableButtons);
    // A message belongs to the text it was given for, so the first edit clears it.
    connect(findWhat_, &QLineEdit::textChanged, this, [this] { setStatus({}); });
    connect(findNext_, &QPushButton::clicked, this, [this] { emit findRequested(true); });
    connect(findPrevious_, &QPushButton::clicked, this, [this] { emit findRequested(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // F3 and Shift+F3 go on from here as from the area, as in Kate's and
    // gedit's find bars: the window's own shortcuts do not reach a window
    // of its own.
    for (const bool forward : {true, false}) {
        // These actions do not follow the buttons' enabled state: findRequested can arrive while
        // text() is empty.
        auto* again = new QAction(this);
        again->setShortcuts(forward ? QKeySequence::FindNext : QKeySequence::FindPrevious);
        addAction(again);
        connect(again, &QAction::triggered, this, [this, forward] { emit findRequested(forward); });
    }
}

QString FindDialog::text() const {
    return findWhat_->text();
}

bool FindDialog::matchCase() const {
    return matchCase_->isChecked();
}

// Serves a first opening and a dialog already open behind another window alike. The old text is
// selected, so that typing replaces it while Enter searches for it again.
void FindDialog::showForTyping() {
    show();
    raise();
    activateWindow();
    findWhat_->setFocus(Qt::ShortcutFocusReason);
    findWhat_->selectAll();
}

void FindDialog::setStatus(const QString& status) {
    status_->setText(status);
}

}  // namespace hexlines
