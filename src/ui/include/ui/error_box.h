#pragma once

#include <QMessageBox>

namespace hexlines {

// The box that reports an error: a stop icon, the message, one OK button.
// Its text can be selected with the mouse, and the copy shortcut puts the
// whole box on the clipboard in the usual layout of such copies: caption,
// message and buttons between lines of dashes.
class ErrorBox : public QMessageBox {
    Q_OBJECT
public:
    ErrorBox(const QString& caption, const QString& message, QWidget* parent = nullptr);

    // What the copy shortcut puts on the clipboard; lines end with CR LF on
    // Windows and LF elsewhere.
    QString copyText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace hexlines
