#include "ui/byte_text_edit.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFont>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStringEncoder>
#include <QStyle>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "byte_text_edit_accessible.h"
#include "commands/job_control.h"
#include "commands/text_area.h"
#include "dropper.h"
#include "encoding/code_page.h"
#include "font_cells.h"
#include "mouse_navigator.h"
#include "platform/memory.h"
#include "preedit.h"
#include "row_painter.h"
#include "system_clipboard.h"
#include "text_view/byte_search.h"
#include "text_view/edit_session.h"
#include "text_viewport.h"
#include "transfer_text.h"
#include "ui/amount_text.h"
#include "ui/contrast.h"
#include "ui/job_runner.h"

namespace hexlines {
namespace {

constexpr int kTextIndent = TextViewport::kTextIndent;
constexpr double kLeastMarkContrast = 3.0;  // a frame against the background, as WCAG asks of non-text
constexpr int kMarkFrameWidth = 2;
constexpr std::size_t kSurroundingBytes = 1024;  // either side of the caret, for input methods

#ifdef Q_OS_WIN
// textOf measures and writes with this same break, so the two agree on the length of the text.
constexpr char16_t kClipboardLineBreak[] = u"\r\n";
#else
constexpr char16_t kClipboardLineBreak[] = u"\n";
#endif

// Whether a key types its text, by the rule of Qt's own editors
// (QInputControl::isAcceptableInput), and of KDE's and GTK's for Alt and
// Meta: a chord with Ctrl, or Ctrl and Shift,
// that is no shortcut types nothing, where the platform gives it a printable
// text (Ctrl+; as ";"); AltGr's characters, which come with Ctrl and Alt or
// with no modifier, still type, and so do formatting characters (ZWNJ),
// which Windows types with Ctrl+Shift.
bool isTypedText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) return false;
    const QChar first = text.at(0);
    if (first.category() == QChar::Other_Format) return true;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
#ifndef Q_OS_MACOS
    // Nor one with Alt or Meta, as in KDE's and GTK's editors (Qt's type
    // its letter): Alt+x is a menu's letter or nothing, never an "x" in
    // the user's text. Ctrl+Alt stays AltGr's; a key the platform names
    // none of (Alt and the keypad's digits on Windows) keeps its character.
    // On macOS Option is how characters are typed.
    if ((modifiers & (Qt::AltModifier | Qt::MetaModifier)) && !(modifiers & Qt::ControlModifier) &&
        event.key() != Qt::Key_unknown && event.key() != 0)
        return false;
#endif
    return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
           (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) || first == u'\t';
}

// The one table from the platform's key sequences to editing actions.
struct KeyBinding {
    QKeySequence::StandardKey key;
    EditAction action;
};
// performKey takes the first entry that matches, so where a platform gives two sequences the same
// keys, the earlier one decides. Qt's line and block ends both mean the ends of a row here.
constexpr KeyBinding kKeyBindings[] = {
    {QKeySequence::MoveToNextChar, EditAction::kMoveNextCharacter},
    {QKeySequence::MoveToPreviousChar, EditAction::kMovePreviousCharacter},
    {QKeySequence::MoveToNextWord, EditAction::kMoveNextWord},
    {QKeySequence::MoveToPreviousWord, EditAction::kMovePreviousWord},
    {QKeySequence::MoveToNextLine, EditAction::kMoveNextRow},
    {QKeySequence::MoveToPreviousLine, EditAction::kMovePreviousRow},
    {QKeySequence::MoveToNextPage, EditAction::kMoveNextPage},
    {QKeySequence::MoveToPreviousPage, EditAction::kMovePreviousPage},
    {QKeySequence::MoveToStartOfLine, EditAction::kMoveRowStart},
    {QKeySequence::MoveToEndOfLine, EditAction::kMoveRowEnd},
    {QKeySequence::MoveToStartOfBlock, EditAction::kMoveRowStart},
    {QKeySequence::MoveToEndOfBlock, EditAction::kMoveRowEnd},
    {QKeySequence::MoveToStartOfDocument, EditAction::kMoveTextStart},
    {QKeySequence::MoveToEndOfDocument, EditAction::kMoveTextEnd},
    {QKeySequence::SelectNextChar, EditAction::kSelectNextCharacter},
    {QKeySequence::SelectPreviousChar, EditAction::kSelectPreviousCharacter},
    {QKeySequence::SelectNextWord, EditAction::kSelectNextWord},
    {QKeySequence::SelectPreviousWord, EditAction::kSelectPreviousWord},
    {QKeySequence::SelectNextLine, EditAction::kSelectNextRow},
    {QKeySequence::SelectPreviousLine, EditAction::kSelectPreviousRow},
    {QKeySequence::SelectNextPage, EditAction::kSelectNextPage},
    {QKeySequence::SelectPreviousPage, EditAction::kSelectPreviousPage},
    {QKeySequence::SelectStartOfLine, EditAction::kSelectRowStart},
    {QKeySequence::SelectEndOfLine, EditAction::kSelectRowEnd},
    {QKeySequence::SelectStartOfBlock, EditAction::kSelectRowStart},
    {QKeySequence::SelectEndOfBlock, EditAction::kSelectRowEnd},
    {QKeySequence::SelectStartOfDocument, EditAction::kSelectTextStart},
    {QKeySequence::SelectEndOfDocument, EditAction::kSelectTextEnd},
    {QKeySequence::SelectAll, EditAction::kSelectAll},
    {QKeySequence::Delete, EditAction::kDeleteNextCharacter},
    {QKeySequence::Backspace, EditAction::kDeletePreviousCharacter},
    {QKeySequence::DeleteEndOfWord, EditAction::kDeleteNextWord},
    {QKeySequence::DeleteStartOfWord, EditAction::kDeletePreviousWord},
    {QKeySequence::InsertParagraphSeparator, EditAction::kInsertLineBreak},
    {QKeySequence::InsertLineSeparator, EditAction::kInsertLineBreak},
    {QKeySequence::Undo, EditAction::kUndo},
    {QKeySequence::Redo, EditAction::kRedo},
};

// Qt counts characters in int; a text of more than 2^31 characters is read
// up to there.
int accessibleOffset(std::int64_t offset) {
    // An offset of 3,000,000,000 becomes 2,147,483,647 instead of turning negative.
    return static_cast<int>(std::min<std::int64_t>(offset, std::numeric_limits<int>::max()));
}

double pixels(Fixed x) {
    // Divided as doubles, so that the fraction of a pixel survives.
    return static_cast<double>(x) / static_cast<double>(kFixedUnit);
}

// How far zooming goes: from small but readable to a few lines on a screen.
constexpr int kSmallestPixelSize = 6;
constexpr int kLargestPixelSize = 96;
// A wheel's notch, in eighths of a degree: one step of the text's size.
constexpr int kWheelNotch = 120;

}  // namespace

ByteTextEdit::ByteTextEdit(std::shared_ptr<const CodePage> codePage, const QFont& font, QWidget* parent)
    : QAbstractScrollArea(parent),
      cells_(std::make_unique<FontCells>(font)),
      session_(std::make_unique<EditSession>(std::move(codePage), *cells_)),
      preedit_(std::make_unique<Preedit>()) {
    ByteTextEditAccessible::install();
    SystemClipboard::prepare();
    setFont(font);
    const QFontMetrics metrics(font);
    rowHeight_ = metrics.lineSpacing();
    ascent_ = metrics.ascent();
    rowPainter_ = std::make_unique<RowPainter>(*cells_, rowHeight_, ascent_);
    view_ = std::make_unique<TextViewport>(*this, *session_, *cells_, rowHeight_);
    mouse_ = std::make_unique<MouseNavigator>(*this);
    dropper_ = std::make_unique<Dropper>(*this);
    rowPainter_->setPalette(palette(), devicePixelRatioF());
    madePixelSize_ = textPixelSize();
    // Real shortcuts of the area, so that no chord types its character;
    // the context menu shows them in a part of their own.
    const auto zoomAction = [this](const QString& text, QList<QKeySequence> keys,
                                   void (ByteTextEdit::*slot)()) {
        auto* action = new QAction(text, this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    zoomInAction_ = zoomAction(tr("Zoom &In"), {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                               &ByteTextEdit::zoomIn);
    zoomOutAction_ = zoomAction(tr("&Zoom Out"), {QKeySequence::ZoomOut}, &ByteTextEdit::zoomOut);
    resetZoomAction_ =
        zoomAction(tr("R&eset Zoom"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, &ByteTextEdit::resetZoom);
    // Always shown: bars shown as needed change the view's size after its
    // first paint.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // What an on-screen keyboard offers: line breaks too.
    setInputMethodHints(Qt::ImhMultiLine);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    view_->updateScrollBars();
}

// Defined where the classes behind the unique_ptr members are complete, which their destruction
// needs.
ByteTextEdit::~ByteTextEdit() = default;

// ---- the core's updates --------------------------------------------------------------

void ByteTextEdit::run(const Operation& operation) {
    commitPreedit();
    session_->SetReportTexts(QAccessible::isActive());
    const EditUpdate update = operation();
    // Any edit makes an opened file's text the user's; an emptied area
    // starts again from nothing.
    if (update.textChanged && isEmpty()) origin_ = Origin::kTyped;
    if (update.textChanged && origin_ == Origin::kOpenedFile) origin_ = Origin::kBytes;
    showUpdate(update);
    if (update.rows && !rowsReplacedQuietly_) emit rowsReplaced(*update.rows);
}

void ByteTextEdit::rewrite(std::size_t from, std::size_t to, IndexedBytes bytes, TextBuffer::RowRoom room) {
    const QScopedValueRollback quiet(rowsReplacedQuietly_, true);
    run([&] { return session_->Rewrite(from, to, std::move(bytes), std::move(room)); });
}

void ByteTextEdit::noteBytesFromOutside() {
    if (!isEmpty()) origin_ = Origin::kBytes;
}

// Handles a lack of memory and lets other exceptions through. `failure` is called only after the
// action has failed, so its text can depend on how far the action got.
void ByteTextEdit::tryAction(const std::function<void()>& action, const Failure& failure) {
    try {
        action();
    } catch (const std::bad_alloc&) {
        emit failed(failure());
    }
}

void ByteTextEdit::tryEdit(const Operation& operation, const Failure& failure) {
    tryAction([&] { run(operation); }, failure);
}

void ByteTextEdit::showUpdate(const EditUpdate& update) {
    if (!update.Any()) return;
    if (const long line = selectionStartLine(); line != reportedSelectionLine_) {
        reportedSelectionLine_ = line;
        emit selectionLineChanged();
    }
    if (update.textChanged) {
        view_->updateScrollBars();
        emit textEdited(update.firstRow, update.lastRow == EditUpdate::kToEnd ? kAllRows : update.lastRow);
    }
    emit selectionMoved();
    if (update.firstRow != EditUpdate::kToEnd) {
        updateRows(update.firstRow,
                   update.lastRow == EditUpdate::kToEnd ? session_->Buffer().RowCount() : update.lastRow);
    }
    if (update.revealCaret) view_->reveal(session_->Cursor());
    restartCaretBlink();
    updateMicroFocus();
    if (!QAccessible::isActive()) return;
    try {
        tellScreenReaders(update);
    } catch (const std::bad_alloc&) {
        // The change is made and shown; a screen reader that was not told
        // reads the text anew when it next asks.
    }
}

// Insertions, removals and replacements with their text and offset, as Qt's
// own editors send them, then the caret and the selection.
void ByteTextEdit::tellScreenReaders(const EditUpdate& update) {
    if (update.accessibleChange) {
        const AccessibleTextChange& change = *update.accessibleChange;
        const int offset = accessibleOffset(change.offset);
        // A text that starts with U+FEFF keeps it (fromUtf16 would drop it).
        const QString removed = QStringView(change.removed).toString();
        const QString inserted = QStringView(change.inserted).toString();
        if (removed.isEmpty() && !inserted.isEmpty()) {
            QAccessibleTextInsertEvent event(this, offset, inserted);
            QAccessible::updateAccessibility(&event);
        } else if (inserted.isEmpty() && !removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(this, offset, removed);
            QAccessible::updateAccessibility(&event);
        } else if (!removed.isEmpty()) {
            QAccessibleTextUpdateEvent event(this, offset, removed, inserted);
            QAccessible::updateAccessibility(&event);
        }
    }
    const TextOffsets& offsets = session_->Offsets();
    if (update.selectionChanged) {
        const int start = accessibleOffset(offsets.OffsetOf(session_->SelectionStart()));
        const int end = accessibleOffset(offsets.OffsetOf(session_->SelectionEnd()));
        QAccessibleTextSelectionEvent event(this, start, end);
        event.setCursorPosition(accessibleOffset(offsets.OffsetOf(session_->Cursor())));
        QAccessible::updateAccessibility(&event);
    }
    if (update.caretMoved || update.textChanged) {
        QAccessibleTextCursorEvent event(this, accessibleOffset(offsets.OffsetOf(session_->Cursor())));
        QAccessible::updateAccessibility(&event);
    }
}

// ---- the text ------------------------------------------------------------

std::string_view ByteTextEdit::bytes() const {
    return session_->Buffer().Bytes();
}

std::size_t ByteTextEdit::byteCount() const {
    return session_->Buffer().Size();
}

const TextBuffer& ByteTextEdit::textBuffer() const {
    return session_->Buffer();
}

void ByteTextEdit::setBytes(std::string bytes) {
    setBytes(IndexRows(std::move(bytes)));
}

void ByteTextEdit::setBytes(IndexedBytes text) {
    const std::size_t longest = text.longestRow;
    replaceAll([&] { return session_->SetBytes(std::move(text)); }, longest);
    noteBytesFromOutside();
}

void ByteTextEdit::setCodePage(std::shared_ptr<const CodePage> codePage, IndexedBytes text) {
    // The caret and the selection stay on the characters they were on (the
    // same text in other bytes, row for row), and the view where it was: a
    // keyboard user browsing the code pages keeps their place. Each is kept
    // as its row and its units into that row, so that no row before it is
    // counted, and a character the code page cannot hold moves it within its
    // row only. Where the offsets cannot be had (memory short), the text
    // still changes and the caret goes to its start.
    struct Place {
        std::size_t row;
        std::int64_t units;
    };
    const auto placeOf = [&](std::size_t position) {
        const TextBuffer& buffer = session_->Buffer();
        const std::size_t row = buffer.RowOf(position);
        const std::size_t inRow = std::min(position, buffer.RowEnd(row)) - buffer.RowStart(row);
        return Place{row, session_->Offsets().OffsetInRow(row, inRow)};
    };
    const auto positionOf = [&](Place place) {
        const std::size_t row = std::min(place.row, session_->Buffer().RowCount() - 1);
        return session_->Offsets().PositionInRow(row, place.units);
    };
    std::optional<std::pair<Place, Place>> place;
    try {
        place.emplace(placeOf(session_->Anchor()), placeOf(session_->Cursor()));
    } catch (const std::bad_alloc&) {
    }
    const int top = verticalScrollBar()->value();
    const std::int64_t left = view_->horizontalOffset();
    const std::size_t longest = text.longestRow;
    const QScopedValueRollback quiet(rowsReplacedQuietly_, true);
    replaceAll([&] { return session_->SetCodePage(std::move(codePage), std::move(text)); }, longest);
    if (!place) return;
    try {
        run([&] {
            EditUpdate update = session_->Select(positionOf(place->first), positionOf(place->second));
            update.revealCaret = false;
            return update;
        });
    } catch (const std::bad_alloc&) {
        return;
    }
    verticalScrollBar()->setValue(top);
    view_->scrollHorizontallyTo(left);
}

void ByteTextEdit::readBytesAs(std::shared_ptr<const CodePage> codePage) {
    // The rows are the same bytes, so the view stays where it was; an
    // opened file is still just opened.
    const Origin origin = origin_;
    const int top = verticalScrollBar()->value();
    const std::int64_t left = view_->horizontalOffset();
    run([&] {
        EditUpdate update = session_->ReadBytesAs(std::move(codePage));
        update.revealCaret = false;
        return update;
    });
    origin_ = origin;
    verticalScrollBar()->setValue(top);
    view_->scrollHorizontallyTo(left);
    viewport()->update();
}

void ByteTextEdit::replaceAll(const Operation& operation, std::size_t longestRow) {
    run([&] {
        EditUpdate update = operation();
        view_->startWidths(longestRow);
        return update;
    });
    verticalScrollBar()->setValue(0);
    view_->scrollHorizontallyTo(0);
    viewport()->update();
}

const CodePage& ByteTextEdit::codePage() const {
    return session_->Layout().codePage();
}

void ByteTextEdit::replaceText(IndexedBytes text) {
    run([&] { return session_->Replace(0, session_->Buffer().Size(), std::move(text)); });
    if (!isEmpty()) origin_ = Origin::kOpenedFile;
}

void ByteTextEdit::clear() {
    setBytes(std::string());
}

void ByteTextEdit::setReadOnly(bool readOnly) {
    if (readOnly) commitPreedit();
    readOnlyAsSet_ = readOnly;
    readOnly_ = readOnly || editingPaused_;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly_);
    QAccessible::State changed;
    changed.readOnly = changed.editable = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ByteTextEdit::setEditingPaused(bool paused) {
    if (paused) commitPreedit();
    editingPaused_ = paused;
    readOnly_ = readOnlyAsSet_ || paused;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly_);
}

void ByteTextEdit::setUndoEnabled(bool enabled) {
    session_->SetUndoEnabled(enabled);
}

void ByteTextEdit::insertText(QString text, Insertion insertion) {
    if (readOnly_) return;
    const TextBuffer::Merge merge =
        insertion == Insertion::kTyping ? TextBuffer::Merge::kTyping : TextBuffer::Merge::kNone;
    std::size_t size = 0;
    tryAction(
        [&] {
            if (insertion == Insertion::kPasting && jobs_ != nullptr && text.size() >= kTextForAJob) {
                // Where the text goes is where the selection was: the area
                // is read-only while the job runs, its caret is not.
                const std::size_t from = session_->SelectionStart(), to = session_->SelectionEnd();
                IndexedBytes bytes;
                TextBuffer::RowRoom room;
                if (!jobs_->run(tr("Pasting…"), JobRunner::Unit::kBytes, [&](JobControl& control) {
                        bytes = bytesOfLargeText(text, size, control);
                        room = rowRoomFor(bytes);
                    }))
                    return;
                text = QString();
                run([&] { return session_->Replace(from, to, std::move(bytes), std::move(room)); });
                noteBytesFromOutside();
                return;
            }
            std::string bytes = session_->BytesOfText(utf8WithCrLfBreaksOf(text, size));
            // The text is twice the size of its bytes (a paste's is ours
            // alone): it goes before they go in.
            text = QString();
            run([&] { return session_->ReplaceSelection(std::move(bytes), merge); });
            if (insertion == Insertion::kPasting) noteBytesFromOutside();
        },
        [&] {
            const QString amount = sizeText(text.isNull() ? size : utf8Size(text));
            return insertion == Insertion::kPasting ? tr("Not enough memory to paste %1.").arg(amount)
                                                    : tr("Not enough memory to insert %1.").arg(amount);
        });
}

// Turns a large paste into indexed bytes inside a job, or throws bad_alloc before it has allocated
// anything if the memory would not do: 100 million units ask for 300 million bytes.
IndexedBytes ByteTextEdit::bytesOfLargeText(QStringView text, std::size_t& size, JobControl& control) const {
    // Asked without reading the text first: its UTF-8 with CR LF breaks
    // takes at most three bytes a unit, and its bytes in the code page
    // (made beside it) no more than that for the texts pasted in bulk:
    // ASCII takes a byte a unit in both, Hangul three in UTF-8 and two in
    // 949.
    if (!platform::MemoryAllows(3 * static_cast<std::uint64_t>(text.size()))) throw std::bad_alloc();
    IndexedBytes bytes = IndexRows(session_->BytesOfText(utf8WithCrLfBreaksOf(text, size)));
    // A cancel made during the conversion is noticed here, before the result is used.
    control.CheckCancelled();
    return bytes;
}

TextBuffer::RowRoom ByteTextEdit::rowRoomFor(const IndexedBytes& text) const {
    // Its rows and up to two made where it meets the text.
    const std::size_t moreRows = text.rowStarts.size() + 1;
    // Asked for and made ahead, within the job, so that a shortage shows before the text is
    // touched.
    if (!platform::MemoryAllows(session_->Buffer().RowRoomBytes(moreRows))) throw std::bad_alloc();
    return session_->Buffer().MakeRowRoom(moreRows);
}

QString ByteTextEdit::failureText(EditAction action) const {
    const std::size_t selected = session_->SelectionEnd() - session_->SelectionStart();
    switch (action) {
        case EditAction::kUndo:
            return tr("Not enough memory to undo.");
        case EditAction::kRedo:
            return tr("Not enough memory to redo.");
        case EditAction::kInsertLineBreak:
            return tr("Not enough memory to insert a line break.");
        default:
            break;
    }
    // With nothing selected, the amount given is at least one byte, so that a failed Backspace
    // does not speak of deleting nothing.
    if (IsEditingAction(action))
        return tr("Not enough memory to delete %1.").arg(sizeText(std::max<std::size_t>(selected, 1)));
    return tr("Not enough memory to move the caret.");
}

void ByteTextEdit::undo() {
    if (!readOnly_) tryEdit([&] { return session_->Undo(); }, [&] { return failureText(EditAction::kUndo); });
}

void ByteTextEdit::redo() {
    if (!readOnly_) tryEdit([&] { return session_->Redo(); }, [&] { return failureText(EditAction::kRedo); });
}

void ByteTextEdit::cut() {
    if (readOnly_ || !session_->HasSelection()) return;
    const std::size_t selected = session_->SelectionEnd() - session_->SelectionStart();
    tryAction(
        [&] {
            SystemClipboard::offer(QClipboard::Clipboard, selectedText());
            run([&] { return session_->ReplaceSelection({}); });
        },
        [&] { return tr("Not enough memory to cut %1.").arg(sizeText(selected)); });
}

void ByteTextEdit::copy() {
    if (!session_->HasSelection()) return;
    tryAction([&] { SystemClipboard::offer(QClipboard::Clipboard, selectedText()); },
              [&] {
                  return tr("Not enough memory to copy %1.")
                      .arg(sizeText(session_->SelectionEnd() - session_->SelectionStart()));
              });
}

// What X11 users paste with the middle button: the selection as it was
// last made by the user.
void ByteTextEdit::setPrimarySelection() {
    if (!session_->HasSelection() || !QGuiApplication::clipboard()->supportsSelection()) return;
    try {
        SystemClipboard::offer(QClipboard::Selection, selectedText());
    } catch (const std::bad_alloc&) {
        // The user selected and did not ask to copy, so no box; but a
        // middle click must not paste an older selection instead.
        SystemClipboard::clearSelection();
    }
}

void ByteTextEdit::setJobRunner(JobRunner* jobs) {
    jobs_ = jobs;
}

void ByteTextEdit::paste() {
    pasteFrom(QClipboard::Clipboard);
}

void ByteTextEdit::pasteFrom(QClipboard::Mode mode) {
    if (readOnly_) return;
    commitPreedit();
    if (!SystemClipboard::holdsOurs(mode) && pasteOtherProgramsText(mode)) return;
    insertText(QGuiApplication::clipboard()->text(mode), Insertion::kPasting);
}

bool ByteTextEdit::pasteOtherProgramsText(QClipboard::Mode mode) {
    const std::optional<platform::DisplaySystem> system = SystemClipboard::jobReadable();
    if (jobs_ == nullptr || !system) return false;
    // Where the text goes is where the selection was: the area is
    // read-only while the job runs, its caret is not.
    const std::size_t from = session_->SelectionStart(), to = session_->SelectionEnd();
    platform::SelectionText offered;
    IndexedBytes bytes;
    TextBuffer::RowRoom room;
    try {
        const bool finished = jobs_->run(tr("Pasting…"), JobRunner::Unit::kBytes, [&](JobControl& control) {
            offered = SystemClipboard::read(*system, mode, [&](std::uint64_t done, std::uint64_t total) {
                control.SetTotal(total);
                control.SetDone(done);
                return !control.Cancelled();
            });
            if (offered.outcome != platform::SelectionText::Outcome::kRead) return;
            // Its CR LF breaks take at most twice its size, and its bytes
            // in the code page no more than that.
            if (!platform::MemoryAllows(2 * offered.size)) throw std::bad_alloc();
            bytes = IndexRows(session_->BytesOfText(WithCrLfBreaks(std::move(offered.utf8))));
            room = rowRoomFor(bytes);
            control.CheckCancelled();
        });
        if (!finished) return true;
    } catch (const std::bad_alloc&) {
        offered.outcome = platform::SelectionText::Outcome::kNotEnoughMemory;
    }
    const QString notEnoughMemory = tr("Not enough memory to paste %1.").arg(sizeText(offered.size));
    switch (offered.outcome) {
        case platform::SelectionText::Outcome::kRead:
            tryAction(
                [&] {
                    run([&] { return session_->Replace(from, to, std::move(bytes), std::move(room)); });
                    noteBytesFromOutside();
                },
                [&] { return notEnoughMemory; });
            return true;
        case platform::SelectionText::Outcome::kNoAnswer:
            emit failed(tr("Nothing was pasted: the program that holds the clipboard did not answer."));
            return true;
        case platform::SelectionText::Outcome::kNotEnoughMemory:
            emit failed(notEnoughMemory);
            return true;
        case platform::SelectionText::Outcome::kNoText:
        case platform::SelectionText::Outcome::kCancelled:
            return true;
        case platform::SelectionText::Outcome::kUnavailable:
            break;
    }
    return false;
}

bool ByteTextEdit::canPaste() {
    return SystemClipboard::mayPaste();
}

void ByteTextEdit::deleteSelection() {
    if (readOnly_ || !session_->HasSelection()) return;
    tryEdit([&] { return session_->ReplaceSelection({}); },
            [&] { return failureText(EditAction::kDeleteNextCharacter); });
}

void ByteTextEdit::selectAll() {
    run([&] { return session_->Perform(EditAction::kSelectAll, 1); });
}

// Puts the caret at the start of a line and drops the selection. Lines outside the text go to the
// nearest one: in a text of 10 lines, -1 gives 0 and 50 gives 9. The clamp needs a buffer with at
// least one row.
void ByteTextEdit::goToLine(long line) {
    const TextBuffer& buffer = session_->Buffer();
    const auto row = static_cast<std::size_t>(std::clamp(line, 0L, lineCount() - 1));
    run([&] { return session_->MoveTo(buffer.RowStart(row), false); });
}

void ByteTextEdit::showLine(long line) {
    goToLine(line);
    verticalScrollBar()->setValue(static_cast<int>(cursorLine() - view_->visibleRows() / 2));
}

ByteTextEdit::Found ByteTextEdit::find(const QString& text, bool forward, bool matchCase) {
    Found result = Found::kNotFound;
    tryAction(
        [&] {
            const std::string needle = session_->BytesOfText(text.toStdString());
            const TextBuffer& buffer = session_->Buffer();
            const std::size_t from = forward ? session_->SelectionEnd() : session_->SelectionStart();
            EditSession::Match match;
            if (jobs_ != nullptr && buffer.Size() > kBytesForAFindJob) {
                // The search reads the rows on its thread while the
                // window paints them: no read may move the gap meanwhile.
                buffer.SettleGap();
                // From the selection to the end and round to it: the text
                // once (and the needle's length).
                const std::uint64_t total = buffer.Size();
                if (!jobs_->run(tr("Finding…"), JobRunner::Unit::kBytes, [&](JobControl& control) {
                        control.SetTotal(total);
                        match = session_->FindMatch(needle, forward, matchCase, from,
                                                    [&](std::uint64_t searched) {
                                                        control.SetDone(std::min(searched, total));
                                                        return !control.Cancelled();
                                                    });
                    })) {
                    result = Found::kCancelled;
                    return;
                }
            } else {
                match = session_->FindMatch(needle, forward, matchCase, from, {});
            }
            if (match.at == ByteSearch::kNone || match.at == ByteSearch::kStopped) return;
            run([&] { return session_->SelectMatch(match.at, needle.size()); });
            result = match.wrapped ? Found::kFoundAfterWrapping : Found::kFound;
        },
        [&] { return tr("Not enough memory to find \"%1\".").arg(text); });
    return result;
}

void ByteTextEdit::moveCursorToEnd() {
    run([&] { return session_->MoveTo(session_->Buffer().Size(), false); });
}

long ByteTextEdit::lineCount() const {
    return static_cast<long>(session_->Buffer().RowCount());
}

std::string_view ByteTextEdit::lineBytes(std::size_t line) const {
    return session_->Buffer().RowBytes(line);
}

// The view stays where it is: the pointer that moves the caret is in it,
// or scrolls it.
void ByteTextEdit::moveCaretInPlace(std::size_t position, bool select) {
    run([&] {
        EditUpdate update = session_->MoveTo(position, select);
        update.revealCaret = false;
        return update;
    });
}

QString ByteTextEdit::selectedText() const {
    return textOf(session_->SelectionStart(), session_->SelectionEnd());
}

// The text between two positions as it is copied: characters as
// themselves, marks as their pictures, rows broken by the platform's break.
QString ByteTextEdit::textOf(std::size_t from, std::size_t to) const {
    const TextOffsets& offsets = session_->Offsets();
    const std::u16string_view lineBreak(kClipboardLineBreak);
    // Left uninitialised because WriteText fills it all; that holds only while TextLength gives
    // the exact length for the same range and break.
    QString text(static_cast<qsizetype>(offsets.TextLength(from, to, lineBreak.size())), Qt::Uninitialized);
    // QChar is a single UTF-16 unit, so its storage can be written as char16_t.
    offsets.WriteText(from, to, lineBreak, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

// ---- for screen readers ---------------------------------------------------------------

void ByteTextEdit::selectBytes(std::size_t anchor, std::size_t cursor) {
    run([&] { return session_->Select(anchor, cursor); });
}

void ByteTextEdit::replaceBytes(std::size_t from, std::size_t to, const QString& text) {
    if (readOnly_) return;
    tryEdit([&] { return session_->Replace(from, to, session_->BytesOfText(utf8WithCrLfBreaksOf(text))); },
            [&] { return tr("Not enough memory to insert %1.").arg(sizeText(utf8Size(text))); });
}

// The rectangle of one character on the screen, its width being the distance to the next
// character's x. At a row's end the next position is in another row or is the same one, so the
// width of a cell is used.
QRect ByteTextEdit::screenRectOf(std::size_t position) const {
    const Motion& moves = session_->Moves();
    const std::size_t next = moves.NextCharacter(position);
    const bool sameRow = session_->Buffer().RowOf(next) == session_->Buffer().RowOf(position);
    const Fixed width =
        sameRow && next > position ? view_->xOf(next) - view_->xOf(position) : cells_->CellWidth();
    // At least one pixel wide, so that a character without a width still has a rectangle.
    return {viewport()->mapToGlobal(view_->cellTopLeft(position)),
            QSize(std::max(1, static_cast<int>(width / kFixedUnit)), rowHeight_)};
}

std::size_t ByteTextEdit::positionAtScreenPoint(QPoint point) const {
    return view_->positionAt(viewport()->mapFromGlobal(point));
}

void ByteTextEdit::setMarkedBytes(std::optional<ByteRange> bytes) {
    if (bytes == markedBytes_) return;
    markedBytes_ = bytes;
    viewport()->update();
}

QColor ByteTextEdit::markColour(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    return contrastRatio(highlight, base) >= kLeastMarkContrast ? highlight : palette.color(QPalette::Text);
}

void ByteTextEdit::setLinkedRows(std::optional<RowRange> rows) {
    // Setting the same rows again costs no repaint.
    if (rows == linkedRows_) return;
    linkedRows_ = rows;
    viewport()->update();
}

long ByteTextEdit::selectionStartLine() const {
    return static_cast<long>(session_->Buffer().RowOf(session_->SelectionStart()));
}

long ByteTextEdit::cursorLine() const {
    return static_cast<long>(session_->CursorRow());
}

// The column is counted in UTF-16 units, not bytes: in a UTF-8 text, the caret after a leading "é"
// is two bytes in but at column 1.
long ByteTextEdit::cursorColumn() const {
    const std::size_t row = session_->CursorRow();
    return static_cast<long>(
        session_->Offsets().OffsetInRow(row, session_->Cursor() - session_->Buffer().RowStart(row)));
}

QPoint ByteTextEdit::pointAt(long line, long column) const {
    return view_->characterMiddle(line, column);
}

long long ByteTextEdit::horizontalOffset() const {
    return view_->horizontalOffset();
}

void ByteTextEdit::setHorizontalOffset(long long pixels) {
    view_->scrollHorizontallyTo(pixels);
}

QRect ByteTextEdit::cursorRect() const {
    // Within the text being composed, where the input method has its caret.
    return {view_->cellTopLeft(session_->Cursor(), preedit_->widthOf(*cells_, preedit_->caret())),
            QSize(1, rowHeight_)};
}

void ByteTextEdit::restartCaretBlink() {
    // Set before the timer is looked at: with blinking switched off (a flash time of 0) no timer
    // runs and the caret just stays visible.
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) {
        // The flash time is a whole cycle, on and off, so the caret is toggled after half of it:
        // every 500 ms for 1000.
        caretBlink_.start(flash / 2, this);
    } else {
        caretBlink_.stop();
    }
}

void ByteTextEdit::updateRows(std::size_t first, std::size_t last) {
    // Rows outside the view give an empty band and cause no repaint.
    if (const QRect band = view_->rowsBand(first, last); !band.isEmpty()) viewport()->update(band);
}

// ---- painting --------------------------------------------------------------------

int ByteTextEdit::textPixelSize() const {
    return QFontInfo(cells_->font()).pixelSize();
}

void ByteTextEdit::setTextPixelSize(int pixels) {
    pixels = std::clamp(pixels, kSmallestPixelSize, kLargestPixelSize);
    if (pixels == textPixelSize()) return;
    QFont font = cells_->font();
    font.setPixelSize(pixels);
    setTextFont(font);
    emit textPixelSizeChanged(textPixelSize());
}

void ByteTextEdit::zoomIn() {
    setTextPixelSize(textPixelSize() + 1);
}

void ByteTextEdit::zoomOut() {
    setTextPixelSize(textPixelSize() - 1);
}

void ByteTextEdit::resetZoom() {
    setTextPixelSize(madePixelSize_);
}

void ByteTextEdit::setTextFont(const QFont& font) {
    const Fixed oldCellWidth = cells_->CellWidth();
    *cells_ = FontCells(font);
    session_->RemeasureCells();
    setFont(font);
    const QFontMetrics metrics(font);
    rowHeight_ = metrics.lineSpacing();
    ascent_ = metrics.ascent();
    rowPainter_ = std::make_unique<RowPainter>(*cells_, rowHeight_, ascent_);
    rowPainter_->setPalette(palette(), devicePixelRatioF());
    view_->cellsChanged(rowHeight_, oldCellWidth);
    view_->reveal(session_->Cursor());
    viewport()->update();
    updateMicroFocus();
}

void ByteTextEdit::wheelEvent(QWheelEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) == 0) {
        zoomTurn_ = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // As Qt's editors: Ctrl+wheel away from the user enlarges the text,
    // a step a notch; a touchpad's small turns add up to one.
    event->accept();
    zoomTurn_ += event->angleDelta().y();
    const int steps = zoomTurn_ / kWheelNotch;
    zoomTurn_ %= kWheelNotch;
    if (steps != 0) setTextPixelSize(textPixelSize() + steps);
}

void ByteTextEdit::changeEvent(QEvent* event) {
    const bool looks = event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange;
    // setFont in the constructor sends a font change before the painter exists, hence the check.
    if (looks && rowPainter_) rowPainter_->setPalette(palette(), devicePixelRatioF());
    QAbstractScrollArea::changeEvent(event);
}

void ByteTextEdit::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const TextBuffer& buffer = session_->Buffer();
    const CellLayout& layout = session_->Layout();
    const RowGeometry& geometry = session_->Geometry();
    painter.fillRect(event->rect(), colours.color(QPalette::Base));
    painter.setFont(cells_->font());
    painter.translate(kTextIndent, 0);
    const Fixed left = view_->left();
    const bool atRightEnd = view_->atRightEnd();
    const Fixed right = left + static_cast<Fixed>(viewport()->width()) * kFixedUnit;
    const std::size_t firstRow = view_->firstRow();
    const std::size_t lastRow =
        std::min(buffer.RowCount(), firstRow + static_cast<std::size_t>(view_->visibleRows()) + 1);
    const std::size_t selectionStart = session_->SelectionStart(), selectionEnd = session_->SelectionEnd();
    // As in Qt's editors, a selection stays drawn while the area lacks the
    // focus (the Find window has it, or the other area), in the inactive
    // highlight.
    const bool showSelection = session_->HasSelection();
    const QPalette::ColorGroup selectionColours = hasFocus() ? QPalette::Active : QPalette::Inactive;
    if (linkedRows_ && linkedRows_->second >= firstRow && linkedRows_->first < lastRow) {
        const auto top = static_cast<int>(std::max(linkedRows_->first, firstRow) - firstRow);
        const auto bottom = static_cast<int>(std::min(linkedRows_->second, lastRow - 1) - firstRow);
        rowPainter_->paintLinkedBand(painter, QRect(-kTextIndent, top * rowHeight_, viewport()->width(),
                                                    (bottom - top + 1) * rowHeight_));
    }
    long long widest = 0;
    const std::size_t preeditAt = session_->Cursor();
    const std::size_t preeditRow = preedit_->isEmpty() ? buffer.RowCount() : session_->CursorRow();
    for (std::size_t row = firstRow; row < lastRow; ++row) {
        const int y = static_cast<int>(row - firstRow) * rowHeight_;
        if (y > event->rect().bottom()) break;
        if (y + rowHeight_ < event->rect().top()) continue;
        const std::size_t rowStart = buffer.RowStart(row);
        const std::size_t rowEnd = buffer.RowEnd(row);
        const std::string_view bytes = buffer.RowBytes(row);
        const auto paint = [&](bool selected) {
            const Fixed end =
                rowPainter_->paintRow(painter, layout, geometry, bytes, row, y, left, right,
                                      selected ? std::optional(selectionColours) : std::nullopt);
            // A row that runs on past the bar's far end is wider than the
            // bar knew (its width was guessed, a cell a byte): measured to
            // its end, as End does, the bar then reaches on.
            if (end < 0 && atRightEnd) geometry.XOf(row, bytes.size());
            return end;
        };
        const auto paintRow = [&] {
            if (showSelection && selectionStart <= rowEnd && selectionEnd > rowStart) {
                const Fixed from = geometry.XOf(row, std::max(selectionStart, rowStart) - rowStart) - left;
                Fixed to = geometry.XOf(row, std::min(selectionEnd, rowEnd) - rowStart) - left;
                if (selectionEnd > rowEnd) to += cells_->CellWidth();  // the line break is selected too
                const QRectF band(pixels(from), y, pixels(to - from), rowHeight_);
                widest = std::max<long long>(widest, paint(false));
                painter.save();
                painter.setClipRect(band, Qt::IntersectClip);
                painter.fillRect(band, colours.color(selectionColours, QPalette::Highlight));
                paint(true);
                painter.restore();
            } else {
                widest = std::max<long long>(widest, paint(false));
            }
        };
        if (row != preeditRow) {
            paintRow();
            continue;
        }
        // The text being composed pushes the rest of its row aside.
        const double caretX = pixels(geometry.XOf(row, preeditAt - rowStart) - left);
        const double room = pixels(preedit_->width(*cells_));
        painter.save();
        painter.setClipRect(QRectF(-kTextIndent, y, caretX + kTextIndent, rowHeight_));
        paintRow();
        painter.restore();
        painter.save();
        painter.setClipRect(QRectF(caretX + room, y, viewport()->width(), rowHeight_));
        painter.translate(room, 0);
        paintRow();
        painter.restore();
        preedit_->paint(painter, *cells_, colours, caretX, y, rowHeight_, ascent_);
    }
    if (markedBytes_ && markedBytes_->first < markedBytes_->second) {
        // Over the text, as a frame: it leaves the characters' colours and
        // the selection as they are.
        const std::size_t firstMarked = buffer.RowOf(markedBytes_->first);
        const std::size_t lastMarked = buffer.RowOf(markedBytes_->second - 1);
        QPen pen(markColour(colours), kMarkFrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (std::size_t row = std::max(firstMarked, firstRow); row <= lastMarked && row < lastRow; ++row) {
            const std::size_t rowStart = buffer.RowStart(row);
            const std::size_t from = std::max(markedBytes_->first, rowStart) - rowStart;
            const std::size_t to = std::min(markedBytes_->second, buffer.RowEnd(row)) - rowStart;
            // Only the part in view is measured: a mark far along a long
            // row costs no walk to it. A part out of view runs past the edge.
            const std::size_t firstInView = geometry.ByteAtX(row, left);
            const std::size_t lastInView = geometry.ByteAtX(row, right);
            if (to <= firstInView || from > lastInView) continue;
            const double beyond = 2 * kMarkFrameWidth;
            const double x0 =
                from < firstInView ? -kTextIndent - beyond : pixels(geometry.XOf(row, from) - left);
            const double x1 = to > lastInView ? viewport()->width() + beyond
                                              : std::max(pixels(geometry.XOf(row, to) - left), x0 + 1);
            const int y = static_cast<int>(row - firstRow) * rowHeight_;
            const double inset = kMarkFrameWidth / 2.0;
            painter.drawRect(QRectF(x0 - inset, y + inset, x1 - x0 + 2 * inset, rowHeight_ - 2 * inset));
        }
    }
    if (hasFocus() && caretShown_ && preedit_->caretShown()) {
        const QRect caret = cursorRect().translated(-kTextIndent, 0);
        painter.fillRect(QRect(caret.x(), caret.y(), 1, caret.height()), colours.color(QPalette::Text));
    }
    painter.end();
    view_->noteRowWidth(std::max<long long>(widest, geometry.WidestMeasured()));
}

void ByteTextEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Another size shows another number of rows and columns, which the scroll ranges depend on.
    view_->updateScrollBars();
}

void ByteTextEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() == caretBlink_.timerId()) {
        caretShown_ = !caretShown_;
        // A pixel wider on either side than the caret, so that no trace of it is left.
        viewport()->update(cursorRect().adjusted(-1, 0, 1, 0));
    } else if (!mouse_->autoScroll(event->timerId())) {
        QAbstractScrollArea::timerEvent(event);
    }
}

// ---- keyboard ----------------------------------------------------------------------

bool ByteTextEdit::performKey(QKeyEvent* event) {
    for (const KeyBinding& binding : kKeyBindings) {
        if (!event->matches(binding.key)) continue;
        // Not handled: keyPressEvent then ignores the event and a parent widget may take it.
        if (IsEditingAction(binding.action) && readOnly_) return false;
        const int rows = view_->visibleRows();
        // The view scrolls by a page before the caret moves by the same number of rows, so the
        // caret keeps its height in the view: with 30 rows, a top row of 10 becomes 40.
        if (binding.action == EditAction::kMoveNextPage || binding.action == EditAction::kSelectNextPage)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
        if (binding.action == EditAction::kMovePreviousPage ||
            binding.action == EditAction::kSelectPreviousPage)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
        const auto page = static_cast<std::size_t>(rows);
        tryEdit([&] { return session_->Perform(binding.action, page, !readOnly_); },
                [&] { return failureText(binding.action); });
        // Selecting by keyboard offers the text for the middle button, as the user made this
        // selection.
        if (IsSelectingAction(binding.action)) setPrimarySelection();
        return true;
    }
    return false;
}

void ByteTextEdit::keyPressEvent(QKeyEvent* event) {
    event->accept();
    commitPreedit();
    if (event->matches(QKeySequence::Copy)) return copy();
    if (performKey(event)) return;
    if (readOnly_) {
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Cut)) return cut();
    if (event->matches(QKeySequence::Paste)) return paste();
    if (event->key() == Qt::Key_Backspace && (event->modifiers() & ~Qt::ShiftModifier) == 0) {
        tryEdit([&] { return session_->Perform(EditAction::kDeletePreviousCharacter, 1); },
                [&] { return failureText(EditAction::kDeletePreviousCharacter); });
        return;
    }
    if (isTypedText(*event)) {
        insertText(event->text(), Insertion::kTyping);
        return;
    }
    event->ignore();
    QAbstractScrollArea::keyPressEvent(event);
}

void ByteTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (readOnly_) {
        event->ignore();
        return;
    }
    // IBus's engines that commit what they compose when reset (ibus-hangul)
    // send it again, after an empty pre-edit, once Qt's input context has
    // already sent it on our request: that second copy, before anything
    // else, would land where the caret went.
    const bool composes = !event->commitString().isEmpty() || !event->preeditString().isEmpty() ||
                          event->replacementStart() != 0 || event->replacementLength() != 0;
    if (composes && !committedOnRequest_.isEmpty()) {
        const QString committed = std::exchange(committedOnRequest_, QString());
        if (event->commitString() == committed && event->preeditString().isEmpty() &&
            event->replacementStart() == 0 && event->replacementLength() == 0) {
            event->accept();
            return;
        }
    }
    // Each event says all of the composing text anew.
    *preedit_ = Preedit();
    if (event->replacementStart() != 0 || event->replacementLength() > 0) {
        replaceAroundCaret(event->replacementStart(), event->replacementLength(), event->commitString());
    } else if (!event->commitString().isEmpty()) {
        insertText(event->commitString(), Insertion::kTyping);
    }
    *preedit_ = Preedit::FromEvent(*event);
    view_->reveal(session_->Cursor());
    viewport()->update();
    updateMicroFocus();  // its candidate window follows the caret within
    event->accept();
}

// An input method that converts what was typed (Hangul to Hanja, say)
// replaces the characters it names, counted in UTF-16 units from the caret
// within the text it was given around it, by its commit: one undo step,
// which gives the typed text back, as in QPlainTextEdit.
void ByteTextEdit::replaceAroundCaret(int start, int length, const QString& text) {
    const TextOffsets& offsets = session_->Offsets();
    const std::size_t row = session_->CursorRow();
    const std::size_t rowStart = session_->Buffer().RowStart(row);
    const std::int64_t first = offsets.OffsetInRow(row, surroundingStart() - rowStart);
    const std::int64_t last = offsets.OffsetInRow(row, surroundingEnd() - rowStart);
    const std::int64_t caret = offsets.OffsetInRow(row, session_->Cursor() - rowStart);
    const std::int64_t from = std::clamp<std::int64_t>(caret + start, first, last);
    const std::int64_t to = std::clamp<std::int64_t>(from + std::max(length, 0), from, last);
    const std::size_t replacedFrom = offsets.PositionInRow(row, from),
                      replacedTo = offsets.PositionInRow(row, to);
    const std::size_t oldCaret = session_->Cursor(), oldSize = byteCount();
    replaceBytes(replacedFrom, replacedTo, text);
    // The caret stays on the characters it was by, as in Qt's editors: it
    // goes behind the commit only when that lands on it or takes away
    // what was on either side.
    if (oldCaret < replacedFrom) run([&] { return session_->MoveTo(oldCaret, false); });
    if (oldCaret > replacedTo) run([&] { return session_->MoveTo(oldCaret + byteCount() - oldSize, false); });
}

// Before the caret moves or the text changes otherwise, the text being
// composed goes in where it was typed, as in Qt's and GTK's editors: the
// input method is asked to commit it, and one that does (IBus) sends
// it at once. Where none takes it (no input method at all), the area keeps
// what the user saw rather than dropping it.
void ByteTextEdit::commitPreedit() {
    if (preedit_->isEmpty()) return;
    const QString text = preedit_->text();
    QGuiApplication::inputMethod()->commit();
    if (preedit_->isEmpty()) {
        committedOnRequest_ = text;
        return;
    }
    *preedit_ = Preedit();
    if (!readOnly_) insertText(text, Insertion::kTyping);
    QGuiApplication::inputMethod()->reset();
    committedOnRequest_ = text;
    viewport()->update();
}

QVariant ByteTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    const std::size_t cursor = session_->Cursor();
    switch (query) {
        case Qt::ImEnabled:
            return !readOnly_;
        case Qt::ImCursorRectangle:
            return cursorRect();
        case Qt::ImFont:
            return cells_->font();
        case Qt::ImCursorPosition:
            // Counted in UTF-16 units from the start of the surrounding text, because the input
            // method applies it to the string that ImSurroundingText returns.
            return static_cast<int>(textOf(surroundingStart(), cursor).size());
        case Qt::ImAnchorPosition:
            // The anchor may lie in another row or beyond the stretch; it is moved to the nearer
            // end, so that the position stays inside the string.
            return static_cast<int>(
                textOf(surroundingStart(),
                       std::clamp(session_->Anchor(), surroundingStart(), surroundingEnd()))
                    .size());
        case Qt::ImSurroundingText:
            return textOf(surroundingStart(), surroundingEnd());
        case Qt::ImCurrentSelection:
            return selectedText();
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// What input methods see around the caret: its row, but no more than a
// stretch of it either side, so that a long row costs nothing per keystroke.
std::size_t ByteTextEdit::surroundingStart() const {
    // With the caret at 5000 in a row starting at 0, the stretch begins at 5000 - 1024 = 3976, or
    // at the character boundary before it, so that no character is split.
    const std::size_t cursor = session_->Cursor();
    const std::size_t rowStart = session_->Moves().RowStartOf(cursor);
    return cursor - rowStart <= kSurroundingBytes
               ? rowStart
               : session_->Moves().BoundaryAtOrBefore(cursor - kSurroundingBytes);
}

std::size_t ByteTextEdit::surroundingEnd() const {
    const std::size_t cursor = session_->Cursor();
    const std::size_t rowEnd = session_->Moves().RowEndOf(cursor);
    // Compared as a distance from the caret, as above; in a row ending at 9000, a caret at 5000
    // gives 6024 or the boundary before it.
    return rowEnd - cursor <= kSurroundingBytes
               ? rowEnd
               : session_->Moves().BoundaryAtOrBefore(cursor + kSurroundingBytes);
}

// ---- mouse ---------------------------------------------------------------------------

void ByteTextEdit::mousePressEvent(QMouseEvent* event) {
    commitPreedit();
    mouse_->press(*event);
}

void ByteTextEdit::mouseMoveEvent(QMouseEvent* event) {
    mouse_->move(*event);
}

void ByteTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    commitPreedit();
    mouse_->doubleClick(*event);
}

void ByteTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    mouse_->release(*event);
    // A click asks for the on-screen keyboard as in Qt's editors: at once,
    // or (the usual style) once the area has the focus already.
    const bool focusing = std::exchange(clickGaveFocus_, false);
    const auto request = style()->styleHint(QStyle::SH_RequestSoftwareInputPanel);
    if (!readOnly_ && event->button() == Qt::LeftButton && hasFocus() &&
        (request == QStyle::RSIP_OnMouseClick || !focusing))
        QGuiApplication::inputMethod()->show();
}

void ByteTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool editable = !readOnly_;
    const bool selected = session_->HasSelection();
    const auto add = [&](const QString& text, QKeySequence::StandardKey key, void (ByteTextEdit::*slot)(),
                         bool enabled) {
        QAction* action = menu.addAction(text, this, slot);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    if (editable) {
        add(tr("&Undo"), QKeySequence::Undo, &ByteTextEdit::undo, session_->CanUndo());
        add(tr("&Redo"), QKeySequence::Redo, &ByteTextEdit::redo, session_->CanRedo());
        menu.addSeparator();
        add(tr("Cu&t"), QKeySequence::Cut, &ByteTextEdit::cut, selected);
    }
    QAction* copyAction = menu.addAction(tr("&Copy"), this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(selected);
    if (editable) {
        add(tr("&Paste"), QKeySequence::Paste, &ByteTextEdit::paste, canPaste());
        add(tr("&Delete"), QKeySequence::Delete, &ByteTextEdit::deleteSelection, selected);
    }
    menu.addSeparator();
    add(tr("Select &All"), QKeySequence::SelectAll, &ByteTextEdit::selectAll, !isEmpty());
    menu.addSeparator();
    zoomInAction_->setEnabled(textPixelSize() < kLargestPixelSize);
    zoomOutAction_->setEnabled(textPixelSize() > kSmallestPixelSize);
    resetZoomAction_->setEnabled(textPixelSize() != madePixelSize_);
    menu.addActions({zoomInAction_, zoomOutAction_, resetZoomAction_});
    QList<QAction*> added = actions();
    added.removeIf([this](const QAction* action) {
        return action == zoomInAction_ || action == zoomOutAction_ || action == resetZoomAction_;
    });
    if (!added.isEmpty()) {
        menu.addSeparator();
        menu.addActions(added);
    }
    // Opened from the keyboard, it starts on its first item, which screen
    // readers then read; Qt's own opens on none, and says nothing.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        for (QAction* action : menu.actions()) {
            if (action->isEnabled() && !action->isSeparator()) {
                menu.setActiveAction(action);
                break;
            }
        }
    }
    menu.exec(event->globalPos());
}

// ---- focus and drops ----------------------------------------------------------------

void ByteTextEdit::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    clickGaveFocus_ = event->reason() == Qt::MouseFocusReason;
    restartCaretBlink();
    viewport()->update();
}

void ByteTextEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    caretBlink_.stop();
    commitPreedit();
    viewport()->update();
}

void ByteTextEdit::dragEnterEvent(QDragEnterEvent* event) {
    dropper_->enter(*event);
}

void ByteTextEdit::dragMoveEvent(QDragMoveEvent* event) {
    dropper_->move(*event);
}

void ByteTextEdit::dropEvent(QDropEvent* event) {
    commitPreedit();
    dropper_->drop(*event);
}

}  // namespace hexlines
