#include "dropper.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <string>

#include "text_view/edit_session.h"
#include "text_viewport.h"
#include "transfer_text.h"
#include "ui/amount_text.h"
#include "ui/byte_text_edit.h"

namespace hexlines {
namespace {

// Local files, which a file manager also offers as their names in text:
// the files win.
QList<QUrl> localFilesOf(const QMimeData* data) {
    QList<QUrl> files = data->urls();
    const bool allLocal =
        std::all_of(files.begin(), files.end(), [](const QUrl& url) { return url.isLocalFile(); });
    return allLocal ? files : QList<QUrl>();
}

}  // namespace

void Dropper::enter(QDragEnterEvent& event) {
    if (!area_.isReadOnly() && (event.mimeData()->hasText() || !localFilesOf(event.mimeData()).isEmpty()))
        event.acceptProposedAction();
}

void Dropper::move(QDragMoveEvent& event) {
    if (area_.isReadOnly()) return;
    if (!localFilesOf(event.mimeData()).isEmpty()) {  // a file takes the whole area: no drop point
        event.acceptProposedAction();
        return;
    }
    if (!event.mimeData()->hasText()) return;
    area_.moveCaretInPlace(area_.view_->positionAt(event.position().toPoint()), false);
    event.acceptProposedAction();
}

void Dropper::drop(QDropEvent& event) {
    if (area_.isReadOnly()) return;
    if (const QList<QUrl> files = localFilesOf(event.mimeData()); !files.isEmpty()) {
        event.acceptProposedAction();
        emit area_.filesDropped(files);
        return;
    }
    if (!event.mimeData()->hasText()) return;
    EditSession& session = *area_.session_;
    const std::size_t at = area_.view_->positionAt(event.position().toPoint());
    const QString text = event.mimeData()->text();
    const bool moving =
        event.source() == &area_ && event.dropAction() == Qt::MoveAction && session.HasSelection();
    if (moving && at >= session.SelectionStart() && at <= session.SelectionEnd()) return;
    area_.tryAction(
        [&] {
            if (moving) {  // the selection's own bytes: its text shows marks as pictures
                area_.run([&] { return session.MoveSelection(at); });
                return;
            }
            std::string bytes = session.BytesOfText(utf8WithCrLfBreaksOf(text));
            const std::size_t length = bytes.size();
            area_.run([&] { return session.Replace(at, at, std::move(bytes)); });
            area_.noteBytesFromOutside();
            // The caret behind the dropped text, no selection, as Qt's editors leave it.
            area_.run([&] { return session.MoveTo(at + length, false); });
        },
        [&] { return ByteTextEdit::tr("Not enough memory to drop %1.").arg(sizeText(utf8Size(text))); });
    // Within the area the source has nothing left to remove.
    if (moving) event.setDropAction(Qt::CopyAction);
    event.acceptProposedAction();
}

}  // namespace hexlines
