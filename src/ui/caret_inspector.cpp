/*
 * Shows where the caret of a text area stands and which bytes and character are there, once as
 * short lines in a label and once as full sentences in the accessible name. A caret move only
 * notes the area and starts a one-shot timer; when that fires, the details are worked out from the
 * area's edit session and both texts are set together. Asking for the details aloud first finishes
 * an update still waiting, then announces the accessible name. The area is held by plain pointer,
 * so it has to outlive a waiting update.
 */
#include "ui/caret_inspector.h"

#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <new>

#include "text_view/edit_session.h"
#include "ui/amount_text.h"
#include "ui/announcer.h"
#include "ui/byte_text_edit.h"

namespace hexlines {
namespace {

// The bytes shown in hex and decimal: as many as the column holds, and a
// few more for screen readers.
constexpr std::size_t kShownBytes = 4;
constexpr std::size_t kSpokenBytes = 16;
// A selection over several rows has its characters counted up to this many
// bytes: beyond, only its bytes are told, so a move costs a moment.
constexpr std::size_t kMostBytesCounted = std::size_t{16} << 20;
// Rows of more than this many bytes (1 MiB) wait the longer delay before their details are worked
// out.
constexpr std::size_t kLongRow = std::size_t{1} << 20;
constexpr int kLongRowDelayMs = 40;

// Joins at most `most` bytes with spaces, in two-digit uppercase hex or plain decimal, and adds an
// ellipsis if more were given: 0A FF 10 with `most` 2 gives "0A FF …", or "10 255 …" in base 10.
QString bytesText(std::string_view bytes, std::size_t most, int base) {
    QStringList parts;
    for (std::size_t i = 0; i < std::min(bytes.size(), most); ++i) {
        const auto value = static_cast<unsigned char>(bytes[i]);
        parts << (base == 16 ? QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper()
                             : QString::number(value));
    }
    QString text = parts.join(QLatin1Char(' '));
    if (bytes.size() > most) text += QStringLiteral(" …");
    return text;
}

}  // namespace

CaretInspector::CaretInspector(QWidget* parent) : QLabel(parent) {
    setObjectName("caretInspector");
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    connect(pending_, &QTimer::timeout, this, &CaretInspector::showDetails);
}

void CaretInspector::inspect(const ByteTextEdit* area) {
    area_ = area;
    // On a long row the column may take a count of the row up to the caret
    // (once; kept after): looked at a moment after the key's answer shows.
    const EditSession& session = area->editSession();
    const std::size_t row = session.CursorRow();
    const bool longRow = session.Buffer().RowEnd(row) - session.Buffer().RowStart(row) > kLongRow;
    // Starting a running timer begins its wait again, so a burst of moves ends in one update, for
    // the last one. A delay of 0 still waits for the event loop.
    pending_->start(longRow ? kLongRowDelayMs : 0);
}

// Runs as a timer slot, and an exception must not leave a slot into Qt's event loop, so running
// out of memory is caught here.
void CaretInspector::showDetails() {
    if (area_ == nullptr) return;
    try {
        showDetailsOf(*area_);
    } catch (const std::bad_alloc&) {
        // The details stay as they were; the next move tries again.
    }
}

void CaretInspector::showDetailsOf(const ByteTextEdit& area) {
    const EditSession& session = area.editSession();
    const TextBuffer& buffer = session.Buffer();
    const std::size_t cursor = session.Cursor();
    const std::size_t row = session.CursorRow();
    const std::size_t rowStart = buffer.RowStart(row), rowEnd = buffer.RowEnd(row);
    const std::string_view rowBytes = buffer.RowBytes(row);
    // The column counts from 1 but the byte from 0: a caret at a row's start is at Col 1, Byte 0.
    const std::int64_t column = session.Offsets().OffsetInRow(row, cursor - rowStart) + 1;
    const std::size_t byte = cursor - rowStart;
    // The bytes under the caret: the selection's (as far as told), or the
    // character's after the caret.
    std::string under;
    if (session.HasSelection()) {
        // One byte more than is spoken is copied, so that bytesText can tell there are more: of 20
        // selected bytes 17 are copied, 16 told and the ellipsis added.
        under = buffer.Copy(session.SelectionStart(),
                            std::min(session.SelectionEnd(), session.SelectionStart() + kSpokenBytes + 1));
    } else if (cursor < rowEnd) {
        under = buffer.Copy(cursor, std::min(session.Moves().NextCharacter(cursor), rowEnd));
    }
    QString character;
    if (cursor < rowEnd) {
        const Cell cell = session.Layout().SegmentAt(rowBytes, byte);
        // In a plain run the byte itself is the code point, so the cell's own is not used: byte
        // 0x41 shows as U+0041.
        const char32_t codePoint =
            cell.kind == CellKind::kPlainRun ? static_cast<unsigned char>(rowBytes[byte]) : cell.codePoint;
        character =
            cell.kind == CellKind::kByteMark
                ? tr("no character")
                : QStringLiteral("U+%1").arg(static_cast<uint>(codePoint), 4, 16, QLatin1Char('0')).toUpper();
    }
    const std::size_t selectedBytes = session.SelectionEnd() - session.SelectionStart();
    // Characters as Qt's editors count them: UTF-16 units, a line break one.
    std::int64_t selectedCharacters = -1;
    const std::size_t firstRow = buffer.RowOf(session.SelectionStart());
    const std::size_t lastRow = buffer.RowOf(session.SelectionEnd());
    if (firstRow == lastRow) {
        // Measured from the caret's row, which is the selection's row too, as the caret is at one
        // end of it. Without a selection the difference is 0.
        selectedCharacters = session.Offsets().OffsetInRow(row, session.SelectionEnd() - rowStart) -
                             session.Offsets().OffsetInRow(row, session.SelectionStart() - rowStart);
    } else if (selectedBytes <= kMostBytesCounted) {
        const TextOffsets& offsets = session.Offsets();
        selectedCharacters = 0;
        for (std::size_t r = firstRow; r <= lastRow; ++r) {
            const std::size_t start = r == firstRow ? session.SelectionStart() - buffer.RowStart(r) : 0;
            const std::size_t end = r == lastRow ? session.SelectionEnd() - buffer.RowStart(r)
                                                 : buffer.RowEnd(r) - buffer.RowStart(r);
            // Each row but the last adds one for its break. From character 3 of a 5-character row
            // to character 2 of the next: 5 - 3 + 1, then 2 - 0, makes 5.
            selectedCharacters += offsets.OffsetInRow(r, end) - offsets.OffsetInRow(r, start) + (r < lastRow);
        }
    }

    const QString lineNumber = QString::number(row + 1);
    const QString columnNumber = QString::number(column);
    const QString byteNumber = QString::number(byte);
    const QString hex = bytesText(under, kShownBytes, 16);
    const QString decimal = bytesText(under, kShownBytes, 10);
    QStringList shown{tr("Ln %1, Col %2").arg(lineNumber, columnNumber), tr("Byte %1").arg(byteNumber)};
    if (!under.empty()) shown << tr("Hex %1").arg(hex) << tr("Dec %1").arg(decimal);
    if (!character.isEmpty()) shown << character;
    if (selectedBytes > 0) {
        shown << (selectedCharacters < 0 ? tr("Sel %1 B").arg(selectedBytes)
                                         : tr("Sel %1 B, %2 ch").arg(selectedBytes).arg(selectedCharacters));
    }
    setText(shown.join(QLatin1Char('\n')));

    QString spoken = tr("Line %1, column %2, byte %3.").arg(lineNumber, columnNumber, byteNumber);
    if (!under.empty()) {
        spoken += QLatin1Char(' ') +
                  tr("Bytes %1, decimal %2.")
                      .arg(bytesText(under, kSpokenBytes, 16), bytesText(under, kSpokenBytes, 10));
    } else {
        // Nothing is under the caret only when there is no selection and the caret is at its row's
        // end.
        spoken += QLatin1Char(' ') + tr("End of line.");
    }
    if (!character.isEmpty()) spoken += QLatin1Char(' ') + tr("Character %1.").arg(character);
    if (selectedBytes > 0) {
        spoken +=
            QLatin1Char(' ') + (selectedBytes == 1 ? tr("Selection 1 byte")
                                                   : tr("Selection %1 bytes").arg(countText(selectedBytes)));
        if (selectedCharacters >= 0) {
            spoken +=
                selectedCharacters == 1
                    ? tr(", 1 character")
                    : tr(", %1 characters").arg(countText(static_cast<std::size_t>(selectedCharacters)));
        }
        spoken += QLatin1Char('.');
    }
    setAccessibleName(spoken);
}

void CaretInspector::say() {
    if (area_ == nullptr) return;
    // A waiting update is done at once; otherwise the name announced would still describe the
    // caret's earlier place.
    if (pending_->isActive()) {
        pending_->stop();
        showDetails();
    }
    Announcer::say(this, accessibleName());
}

}  // namespace hexlines
