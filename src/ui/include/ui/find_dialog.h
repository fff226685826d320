#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hexlines {

// The Find window, as Notepad's: modeless beside the window, "Find what",
// "Match case", Find Next and Find Previous (F3, Shift+F3 here too); Esc or
// Close hides it. The window searches its text areas; this only asks and
// tells.
class FindDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindDialog(QWidget* parent);

    QString text() const;
    bool matchCase() const;
    // Shows it with the text field's content selected, ready to be typed over.
    void showForTyping();
    // A line under the buttons: that the search went round, or nothing.
    void setStatus(const QString& status);

signals:
    void findRequested(bool forward);

private:
    QLineEdit* findWhat_;
    QCheckBox* matchCase_;
    QPushButton* findNext_;
    QPushButton* findPrevious_;
    QLabel* status_;
};

}  // namespace hexlines
