#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include "commands/line_list.h"
#include "ui/code_page.h"
#include "ui/memo.h"
#include "ui/spin_edit.h"
#include "ui/splitter.h"

namespace hexlines {

class Application;

// The program's one window: input memo above, output memo below, the two
// command buttons, the start field and the two line indicators on the left.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(Application& application, QWidget* parent = nullptr);

    QFrame* Panel1;
    SplitPanel* Panel2;
    Memo* Memo1;
    Memo* Memo2;
    Splitter* Splitter1;
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Label1;
    QLabel* Label2;
    SpinEdit* SpinEdit1;
    QLabel* Label3;

    void Button1Click();
    void Button2Click();
    void FormShow();
    void Memo1Click();
    void Memo2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Command = std::function<void(const InputLineList&, OutputLineList&)>;
    // Reads Memo1, runs the command and shows what it wrote in Memo2, also
    // when the command fails part way.
    void RunCommand(const Command& command);
    void ShowLineOfSelection(const Memo* memo, QLabel* indicator);
    // A handler run so that a failure escaping it reaches the error report.
    std::function<void()> Guarded(void (TForm1::*handler)());

    Application& application_;
    CodePage codePage_;
};

}  // namespace hexlines
