/*
 * Switches the code page of the input and output areas together when the user picks another in the
 * combo box. control() must supply the box, areas and job runner before choose() can work.
 * choose() converts both texts into separate buffers as a job and installs them only after the job
 * has finished and any losses are confirmed. Until then current_ and index_ describe what the
 * areas hold, and each way out short of success puts the box back to index_.
 */
#include "ui/code_page_switch.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "codec/errors.h"
#include "commands/job_control.h"
#include "platform/memory.h"
#include "text_buffer/text_buffer.h"
#include "ui/amount_text.h"
#include "ui/byte_text_edit.h"
#include "ui/job_runner.h"

namespace hexlines {

CodePageSwitch::CodePageSwitch(const std::string& name, QWidget* window)
    : QObject(window), window_(window), offered_(OfferedCodePages()) {
    for (std::size_t i = 0; i < offered_.size(); ++i) {
        // A name that is not offered leaves index_ at its initial value, which must be valid for
        // the lookup below.
        if (offered_[i].name == name) index_ = static_cast<int>(i);
    }
    current_ = named(offered_[static_cast<std::size_t>(index_)].name);
}

void CodePageSwitch::control(QComboBox* box, ByteTextEdit* input, ByteTextEdit* output, JobRunner* jobs) {
    box_ = box;
    input_ = input;
    output_ = output;
    jobs_ = jobs;
    // Each item carries the code page's name as its data, which choose() reads back to find the
    // table.
    for (const CodePageChoice& choice : offered_)
        box_->addItem(QString::fromStdString(choice.description), QString::fromStdString(choice.name));
    box_->setCurrentIndex(index_);
    box_->setToolTip(box_->currentText());
    // Connected last, because filling the box and setting its index change the current index and
    // would otherwise start a conversion.
    connect(box_, &QComboBox::currentIndexChanged, this, &CodePageSwitch::choose);
}

std::shared_ptr<const CodePage> CodePageSwitch::named(const std::string& name) {
    // The reference is to the map's own slot, so a new code page is stored for later switches. If
    // its constructor throws, the slot stays null and the next call tries again.
    std::shared_ptr<const CodePage>& codePage = tables_[name];
    if (!codePage) codePage = std::make_shared<const CodePage>(name);
    return codePage;
}

void CodePageSwitch::keepCurrent() {
    // Without the blocker, resetting the index would emit currentIndexChanged and enter choose()
    // again.
    const QSignalBlocker blocker(box_);
    box_->setCurrentIndex(index_);
}

void CodePageSwitch::choose(int index) {
    // Read as they lie, in pieces cut at row starts (where no character
    // is), which stay so while the job runs: nothing is copied or moved.
    const TextBuffer& inputBuffer = input_->textBuffer();
    const TextBuffer& outputBuffer = output_->textBuffer();
    inputBuffer.SettleGap();
    outputBuffer.SettleGap();
    std::vector<std::string_view> inputText, outputText;
    const std::size_t size = inputBuffer.Size() + outputBuffer.Size();
    const auto notEnoughMemory = [&] {
        keepCurrent();
        emit failed(tr("Not enough memory to change the code page of %1.").arg(sizeText(size)));
    };
    // A character takes at most three bytes in any code page offered (UTF-8
    // for the Basic Multilingual Plane), and the index a word a line.
    if (!platform::MemoryAllows(3 * std::uint64_t{size} +
                                static_cast<std::uint64_t>(input_->lineCount() + output_->lineCount()) *
                                    sizeof(std::size_t)))
        return notEnoughMemory();
    // Both texts are made ready before either area changes: when memory
    // runs out, both keep their text and the code page stays.
    std::shared_ptr<const CodePage> chosen;
    // Declared outside the job, which fills them by reference, so that the results are still there
    // for the confirmation and the handover.
    IndexedBytes input, output;
    std::size_t unheld = 0;
    try {
        chosen = named(box_->itemData(index).toString().toStdString());
        inputText = inputBuffer.Pieces();
        outputText = outputBuffer.Pieces();
        const bool finished =
            jobs_->run(tr("Changing the code page…"), JobRunner::Unit::kBytes, [&](JobControl& control) {
                control.SetTotal(size);
                std::string inputBytes, outputBytes;
                // Decodes with current_, which must still be the code page the areas' bytes are
                // in; that is why it is replaced only at the end.
                unheld = Transcode(*current_, *chosen, inputText, inputBytes, InvalidBytes::kKeep)
                             .unheldCharacters;
                control.SetDone(inputBuffer.Size());
                control.CheckCancelled();
                unheld += Transcode(*current_, *chosen, outputText, outputBytes, InvalidBytes::kKeep)
                              .unheldCharacters;
                control.CheckCancelled();
                input = IndexRows(std::move(inputBytes));
                output = IndexRows(std::move(outputBytes));
            });
        // A job that did not finish may have filled one result and not the other. Both are
        // dropped, and the areas have not been touched.
        if (!finished) return keepCurrent();
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so it has to be caught first to get its own
        // message.
        return notEnoughMemory();
    } catch (const std::exception& failure) {  // the system cannot convert to or from it
        keepCurrent();
        emit failed(QString::fromStdString(MessageWithFullStop(failure.what())));
        return;
    }
    // Asked only now because the conversion is what counts the losses. Declining discards the
    // converted texts.
    if (unheld > 0 && !confirmLosses(unheld, box_->itemText(index))) return keepCurrent();
    input_->setCodePage(chosen, std::move(input));
    output_->setCodePage(chosen, std::move(output));
    // Follows both setCodePage() calls, which still need `chosen`.
    current_ = std::move(chosen);
    index_ = index;
    box_->setToolTip(box_->currentText());
}

bool CodePageSwitch::confirmLosses(std::size_t characters, const QString& codePage) {
    // In the plural, the inner arg() puts the count in %1 and the outer one fills %2, the lowest
    // marker left. In the singular the outer arg() fills %1.
    QMessageBox box(
        QMessageBox::Warning, QCoreApplication::applicationName(),
        (characters == 1 ? tr("The text areas hold a character that %1 cannot hold; it would become '?'.")
                         : tr("The text areas hold %1 characters that %2 cannot hold; each would become '?'.")
                               .arg(characters))
            .arg(codePage),
        QMessageBox::Cancel, window_);
    box.setObjectName("codePageLossBox");
    QPushButton* change = box.addButton(tr("Change Code Page"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Closing the box in any way other than the change button counts as declining.
    return box.clickedButton() == change;
}

}  // namespace hexlines
