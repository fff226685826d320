#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "commands/area_conversion.h"
#include "text_buffer/text_buffer.h"

class QAbstractButton;

namespace hexlines {

class ByteTextEdit;
class JobRunner;
class LinkedLines;

// Convert as You Type: while it is on, every edit of the input converts
// the input rows it touched again with the last command, and their results
// take the place of theirs in the output; the results behind them move
// with their rows and are not converted again. Off at start; nothing
// happens before a command has run. A large edit's rows are converted as a
// job, with its progress and Cancel; a cancelled one leaves the output as
// it was and turns the conversion off.
//
// The output follows its input row for row only after a command that
// converted every line, and only while each edit is followed: an edit made
// while it is off, a command stopped by a failure, or a conversion that did
// not finish leaves the output out of step, and the next time it converts
// (turned on, or the next edit) it converts every row again once.
class LiveConversion : public QObject {
    Q_OBJECT
public:
    // `toggle` is the check that turns it on and off.
    LiveConversion(QWidget* window, ByteTextEdit* input, ByteTextEdit* output, LinkedLines* links,
                   JobRunner* jobs, QAbstractButton* toggle);

    // The command as it converts while the user types (it goes on past a
    // line that stops the button's run), and the most its lines can give.
    struct Command {
        LineCommand convert;
        MostResult mostResult;
    };
    // A command's button has just made the output from the input as it is;
    // `everyLine` when it converted every line (no failure stopped it).
    void commandRan(Command command, bool everyLine);
    bool isOn() const;

    // Rows of a change up to this many are converted on the window's
    // thread, as a key's are; more make a job.
    static constexpr std::size_t kRowsForAJob = std::size_t{1} << 15;
    static constexpr std::size_t kBytesForAJob = std::size_t{1} << 21;

signals:
    // A conversion could not be made (too little memory, say); the output
    // is as it was, and the conversion off.
    void failed(const QString& message);
    // The output follows the input again, every line of it converted by
    // the last command (once after each edit it followed).
    void converted();

private:
    void follow(const RowChange& change);
    void toggled(bool on);
    // Converts the rows `change` names, or all of them (the output out of
    // step): true when the output now follows the input again.
    bool convert(const std::optional<RowChange>& change);
    void turnOff();

    ByteTextEdit* input_;
    ByteTextEdit* output_;
    LinkedLines* links_;
    JobRunner* jobs_;
    QAbstractButton* toggle_;
    std::optional<Command> command_;
    bool inStep_ = false;
};

}  // namespace hexlines
