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
#include "encoding/reads_alike.h"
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
    std::shared_ptr<const CodePage> chosen;
    try {
        chosen = named(box_->itemData(index).toString().toStdString());
    } catch (const std::bad_alloc&) {
        keepCurrent();
        emit failed(tr("Not enough memory to change the code page of %1.")
                        .arg(sizeText(input_->byteCount() + output_->byteCount())));
        return;
    } catch (const std::exception& failure) {  // the system cannot convert to or from it
        keepCurrent();
        emit failed(QString::fromStdString(MessageWithFullStop(failure.what())));
        return;
    }
    const std::optional<Reading> reading = askReading(*chosen, index);
    if (!reading) return keepCurrent();
    // Read anew, an area's bytes stay as they are: only typed text is then
    // written in the new code page's bytes.
    std::vector<ByteTextEdit*> kept, readAnew;
    for (ByteTextEdit* area : {input_, output_}) {
        const bool fromOutside = area->origin() != ByteTextEdit::Origin::kTyped;
        (*reading == Reading::kReadBytesAnew && fromOutside ? readAnew : kept).push_back(area);
    }
    std::vector<IndexedBytes> texts;
    if (!writeAnew(kept, chosen, index, texts)) return keepCurrent();
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i]->setCodePage(chosen, std::move(texts[i]));
    for (ByteTextEdit* area : readAnew) area->readBytesAs(chosen);
    current_ = std::move(chosen);
    index_ = index;
    box_->setToolTip(box_->currentText());
}

std::optional<CodePageSwitch::Reading> CodePageSwitch::askReading(const CodePage& chosen, int index) {
    std::vector<ByteTextEdit*> fromOutside;
    for (ByteTextEdit* area : {input_, output_}) {
        if (area->origin() != ByteTextEdit::Origin::kTyped) fromOutside.push_back(area);
    }
    // Typed text, and bytes that read alike in both (ASCII hex, say), have
    // only their characters to keep.
    if (fromOutside.empty()) return Reading::kKeepCharacters;
    const std::optional<std::vector<bool>> otherwise = readOtherwise(fromOutside, chosen);
    if (!otherwise) return std::nullopt;
    // A file just opened is bytes to be read, and so is a command's result,
    // which nobody typed; a paste, or a file edited since, is text the user
    // has seen as it is.
    bool asked = false, readIsMeant = true;
    for (std::size_t i = 0; i < fromOutside.size(); ++i) {
        if (!(*otherwise)[i]) continue;
        asked = true;
        if (fromOutside[i] == input_ && input_->origin() == ByteTextEdit::Origin::kBytes) readIsMeant = false;
    }
    if (!asked) return Reading::kKeepCharacters;
    const QString name = QString::fromStdString(offered_[static_cast<std::size_t>(index)].name);
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                    tr("The text areas hold bytes from a file, a paste or a command. Read these bytes "
                       "anew as %1, or keep the characters they show and write them in %1?")
                        .arg(name),
                    QMessageBox::Cancel, window_);
    box.setObjectName("codePageReadingBox");
    QPushButton* read = box.addButton(tr("&Read the Bytes as %1").arg(name), QMessageBox::AcceptRole);
    read->setObjectName("readBytesButton");
    QPushButton* keep = box.addButton(tr("&Keep the Characters"), QMessageBox::AcceptRole);
    keep->setObjectName("keepCharactersButton");
    box.setDefaultButton(readIsMeant ? read : keep);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == read) return Reading::kReadBytesAnew;
    if (box.clickedButton() == keep) return Reading::kKeepCharacters;
    return std::nullopt;
}

std::optional<std::vector<bool>> CodePageSwitch::readOtherwise(const std::vector<ByteTextEdit*>& areas,
                                                               const CodePage& chosen) {
    // Read as they lie (see writeAnew): a few milliseconds for a hundred
    // megabytes, so that the job shows its progress only for texts far
    // larger.
    std::vector<std::vector<std::string_view>> pieces;
    std::uint64_t size = 0;
    for (ByteTextEdit* area : areas) {
        area->textBuffer().SettleGap();
        pieces.push_back(area->textBuffer().Pieces());
        size += area->byteCount();
    }
    std::vector<bool> otherwise(areas.size(), false);
    const bool finished =
        jobs_->run(tr("Changing the code page…"), JobRunner::Unit::kBytes, [&](JobControl& control) {
            control.SetTotal(size);
            constexpr std::size_t kStretch = std::size_t{16} << 20;  // between two looks at Cancel
            for (std::size_t i = 0; i < areas.size(); ++i) {
                for (const std::string_view piece : pieces[i]) {
                    for (std::size_t at = 0; at < piece.size() && !otherwise[i]; at += kStretch) {
                        const std::string_view stretch = piece.substr(at, kStretch);
                        otherwise[i] = !ReadsAlike(*current_, chosen, stretch);
                        control.AddDone(stretch.size());
                        control.CheckCancelled();
                    }
                }
            }
        });
    if (!finished) return std::nullopt;
    return otherwise;
}

bool CodePageSwitch::writeAnew(const std::vector<ByteTextEdit*>& areas,
                               const std::shared_ptr<const CodePage>& chosen, int index,
                               std::vector<IndexedBytes>& texts) {
    // Read as they lie, in pieces cut at row starts (where no character
    // is), which stay so while the job runs: nothing is copied or moved.
    std::vector<std::vector<std::string_view>> pieces;
    std::size_t size = 0;
    long lines = 0;
    for (ByteTextEdit* area : areas) {
        area->textBuffer().SettleGap();
        size += area->byteCount();
        lines += area->lineCount();
    }
    const auto notEnoughMemory = [&] {
        emit failed(tr("Not enough memory to change the code page of %1.").arg(sizeText(size)));
        return false;
    };
    // A character takes at most three bytes in any code page offered (UTF-8
    // for the Basic Multilingual Plane), and the index a word a line.
    if (!platform::MemoryAllows(3 * std::uint64_t{size} +
                                static_cast<std::uint64_t>(lines) * sizeof(std::size_t)))
        return notEnoughMemory();
    // Every text is made ready before any area changes: when memory runs
    // out, each keeps its text and the code page stays.
    std::size_t unheld = 0;
    try {
        for (ByteTextEdit* area : areas) pieces.push_back(area->textBuffer().Pieces());
        texts.resize(areas.size());
        const bool finished =
            jobs_->run(tr("Changing the code page…"), JobRunner::Unit::kBytes, [&](JobControl& control) {
                control.SetTotal(size);
                for (std::size_t i = 0; i < areas.size(); ++i) {
                    std::string bytes;
                    unheld +=
                        Transcode(*current_, *chosen, pieces[i], bytes, InvalidBytes::kKeep).unheldCharacters;
                    control.AddDone(areas[i]->byteCount());
                    control.CheckCancelled();
                    texts[i] = IndexRows(std::move(bytes));
                }
            });
        if (!finished) return false;
    } catch (const std::bad_alloc&) {
        return notEnoughMemory();
    } catch (const std::exception& failure) {  // the system cannot convert to or from it
        emit failed(QString::fromStdString(MessageWithFullStop(failure.what())));
        return false;
    }
    return unheld == 0 || confirmLosses(unheld, box_->itemText(index));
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
