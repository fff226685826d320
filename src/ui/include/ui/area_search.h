#pragma once

#include <QObject>

class QWidget;

namespace hexlines {

class ByteTextEdit;
class FindDialog;

// Find (Ctrl+F), Find Next and Previous (F3, Shift+F3) and Go to Line
// (Ctrl+G) in the text area the focus was in last: the actions in both
// areas' context menus, their shortcuts anywhere in the window, and the
// Find window, made when first asked for.
class AreaSearch : public QObject {
    Q_OBJECT
public:
    AreaSearch(QWidget* window, ByteTextEdit* input, ByteTextEdit* output);

    // The area searched from now on.
    void setArea(ByteTextEdit* area) { area_ = area; }

signals:
    // A dialog of the search closed: the focus goes back to `area`.
    void dialogClosed(QWidget* area);

private:
    void showFind();
    void findAgain(bool forward);
    void goToLine();

    QWidget* window_;
    ByteTextEdit* area_;
    FindDialog* findDialog_ = nullptr;
};

}  // namespace hexlines
