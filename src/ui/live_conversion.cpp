#include "ui/live_conversion.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <exception>
#include <new>
#include <utility>

#include "commands/edited_results.h"
#include "commands/job_control.h"
#include "commands/text_area.h"
#include "platform/memory.h"
#include "ui/amount_text.h"
#include "ui/byte_text_edit.h"
#include "ui/job_runner.h"
#include "ui/linked_lines.h"

namespace hexlines {

LiveConversion::LiveConversion(QWidget* window, ByteTextEdit* input, ByteTextEdit* output, LinkedLines* links,
                               JobRunner* jobs, QAbstractButton* toggle)
    : QObject(window), input_(input), output_(output), links_(links), jobs_(jobs), toggle_(toggle) {
    toggle_->setCheckable(true);
    toggle_->setChecked(false);
    connect(input_, &ByteTextEdit::rowsReplaced, this, &LiveConversion::follow);
    connect(toggle_, &QAbstractButton::toggled, this, &LiveConversion::toggled);
}

bool LiveConversion::isOn() const {
    return toggle_->isChecked();
}

void LiveConversion::commandRan(Command command, bool everyLine) {
    command_ = std::move(command);
    inStep_ = everyLine;
}

void LiveConversion::toggled(bool on) {
    if (on && command_ && !inStep_) inStep_ = convert(std::nullopt);
}

void LiveConversion::follow(const RowChange& change) {
    if (!command_) return;
    if (!isOn()) {
        inStep_ = false;
        return;
    }
    inStep_ = convert(inStep_ ? std::optional<RowChange>(change) : std::nullopt);
}

bool LiveConversion::convert(const std::optional<RowChange>& change) {
    const TextBuffer& input = input_->textBuffer();
    // Out of step, the whole output, each of its rows taken for a line,
    // gives way to the results of every row.
    const LineRows none;
    const LineRows& rowsBefore = change ? links_->outputRows() : none;
    const RowChange rows =
        change ? *change : RowChange{0, output_->textBuffer().RowCount(), input.RowCount()};
    if (jobs_->isRunning()) return false;  // the next edit converts every row
    EditedResults edited;
    TextBuffer::RowRoom room;
    const auto notEnoughMemory = [&] {
        turnOff();
        emit failed(tr("Not enough memory to convert %1 lines as you type.").arg(countText(rows.added)));
        return false;
    };
    try {
        const std::size_t bytes = BufferRowRange(input, rows.first, rows.added).Bytes();
        // The results with their breaks and the output's index of them.
        if (!platform::MemoryAllows(command_->mostResult(rows.added, bytes) +
                                    rows.added * (kAreaLineBreak.size() + sizeof(std::size_t))))
            return notEnoughMemory();
        if (rows.added <= kRowsForAJob && bytes <= kBytesForAJob) {
            JobControl control;
            edited = ConvertEditedRows(input, rows, output_->textBuffer(), rowsBefore, command_->convert,
                                       command_->mostResult, 1, control);
        } else {
            const bool finished =
                jobs_->run(tr("Converting lines…"), JobRunner::Unit::kLines, [&](JobControl& control) {
                    edited =
                        ConvertEditedRows(input, rows, output_->textBuffer(), rowsBefore, command_->convert,
                                          command_->mostResult, ConversionThreads(), control);
                    // Growing the output's row index by a million rows is
                    // most of the update's time on the window's thread.
                    const std::size_t moreRows = edited.results.text.rowStarts.size() + 1;
                    const TextBuffer& output = output_->textBuffer();
                    if (!platform::MemoryAllows(output.RowRoomBytes(moreRows))) throw std::bad_alloc();
                    room = output.MakeRowRoom(moreRows);
                });
            if (!finished) {
                turnOff();
                return false;
            }
        }
        // The command as it runs while typing stops at no line; should
        // anything stop it all the same, that is said, not hidden.
        if (edited.results.failure) std::rethrow_exception(edited.results.failure);
        // The rows first: when memory runs out there, nothing has changed.
        LineRows outputRows = rowsBefore;
        ReplaceLines(outputRows, rows, edited);
        output_->rewrite(edited.from, edited.to, std::move(edited.results.text), std::move(room));
        links_->setOutputRows(std::move(outputRows));
    } catch (const std::bad_alloc&) {
        return notEnoughMemory();
    } catch (const std::exception& error) {
        turnOff();
        emit failed(tr("Convert as you type stopped: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
    links_->link();
    emit converted();
    return true;
}

void LiveConversion::turnOff() {
    inStep_ = false;
    const QSignalBlocker quiet(toggle_);
    toggle_->setChecked(false);
}

}  // namespace hexlines
