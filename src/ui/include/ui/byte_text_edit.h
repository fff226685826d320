#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QPoint>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text_buffer/text_buffer.h"
#include "ui/text_area_access.h"

class QAction;
class QFont;
class QMimeData;

namespace hexlines {

class CodePage;
class EditSession;
class JobControl;
class JobRunner;
class Dropper;
class FontCells;
class MouseNavigator;
class Preedit;
class RowPainter;
class TextViewport;
struct EditUpdate;
enum class EditAction;

// A multi-line text area for bytes shown as text. It holds its text as bytes
// in a code page, exactly: rows end at CR LF only (typed and pasted breaks
// become CR LF; a lone CR or LF is row content), control bytes show as
// named marks and bytes that start no character as hex marks, and no row
// wraps. Only the rows in view are laid out, and along a long row only the
// part looked at, so a row of a hundred megabytes shows as fast as a short
// one. Editing, caret motion and undo live in its editing core
// (EditSession); the widget paints, scrolls, handles the mouse, the
// clipboard and drops, and tells screen readers what changed. Reports a
// left click released inside its text area. Actions added with addAction()
// end its context menu.
//
// When memory runs out during an edit (a paste, a drop, a deletion, undo or
// redo) or a copy, or a paste finds nothing to take, the area stays exactly
// as it was, undo history included, and failed() says in plain words what
// could not be done.
class ByteTextEdit : public QAbstractScrollArea, public TextAreaAccess {
    Q_OBJECT
public:
    ByteTextEdit(std::shared_ptr<const CodePage> codePage, const QFont& font, QWidget* parent = nullptr);
    ~ByteTextEdit() override;

    // The text, exactly; valid until the text changes. The text is made
    // contiguous for it (see TextBuffer), which moves bytes: the size alone
    // is byteCount().
    std::string_view bytes() const;
    std::size_t byteCount() const;
    // The bytes with their rows, as the commands read them (BufferLines).
    const TextBuffer& textBuffer() const;
    // Replaces the whole text; the undo history starts afresh. Throws
    // std::bad_alloc, with the area unchanged, when memory runs out.
    void setBytes(std::string bytes);
    // The same for a text indexed beforehand (by a job, off the window's
    // thread): nothing is left to fail.
    void setBytes(IndexedBytes text);
    // Replaces the whole text with a file's, indexed beforehand, as one edit
    // that undo takes back (Open File): the old text goes into the undo
    // history as it is, nothing is copied or scanned.
    void replaceText(IndexedBytes text);
    // Replaces the whole text with `text` read in another code page (the
    // same text in that code page's bytes, say); the undo history starts
    // afresh. Indexed beforehand, the text is taken over without a failure.
    void setCodePage(std::shared_ptr<const CodePage> codePage, IndexedBytes text);
    // Replaces the bytes [from, to) as the program's own update (a result
    // kept in step with its input), also in a read-only area: the caret, the
    // selection and the view stay where they were, and nothing goes into
    // the undo history. Throws std::bad_alloc, with the area unchanged, when
    // memory runs out. `room`: see TextBuffer::MakeRowRoom.
    void rewrite(std::size_t from, std::size_t to, IndexedBytes bytes, TextBuffer::RowRoom room = {});
    // Reads the same bytes in another code page: the text, its undo history
    // and the view stay, only the characters they show change.
    void readBytesAs(std::shared_ptr<const CodePage> codePage);
    const CodePage& codePage() const;
    // Where the text came from, for a code-page switch to offer reading its
    // bytes anew: only typed (or empty), holding bytes from outside (a
    // paste, a drop, a file, a command's result), or a file's bytes with
    // nothing changed since it was opened (a code page they were read in
    // aside).
    enum class Origin { kTyped, kBytes, kOpenedFile };
    Origin origin() const { return origin_; }
    bool isEmpty() const { return byteCount() == 0; }
    void clear();

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // Takes no edits for a while (a job reads the text): read-only for the
    // user, while screen readers still see the area as it is. Qt tells
    // them no change of a text's read-only state, and Orca keeps the state
    // it read last, so a passing one would stay "read only" for them.
    void setEditingPaused(bool paused);
    // An area whose text only the program sets keeps no undo history.
    void setUndoEnabled(bool enabled);

    void undo();
    void redo();
    void cut();
    void copy();
    // Replaces the selection with the clipboard's text, its line breaks made
    // CR LF; does nothing in a read-only area.
    void paste();
    // A large paste is made ready, and a large text searched, as a job of
    // `jobs`, with its progress and Cancel, off the window's thread.
    void setJobRunner(JobRunner* jobs);
    void deleteSelection();
    void selectAll();
    // Moves the caret to the start of `line` (from 0) and scrolls it into view.
    void goToLine(long line);
    // The same, with the line shown in the middle of the view (Go to Line).
    void showLine(long line);
    // Selects the next match of `text` after the selection (or the one
    // before it), wrapping at the ends, and shows it. A large text is
    // searched as a job of the area's JobRunner, with its progress and
    // Cancel; cancelled (or refused while another job runs), nothing
    // changes.
    enum class Found { kFound, kFoundAfterWrapping, kNotFound, kCancelled };
    Found find(const QString& text, bool forward, bool matchCase);

    long lineCount() const;
    // The bytes of row `line` (from 0), without its CR LF; valid until the
    // text changes.
    std::string_view lineBytes(std::size_t line) const;
    // Index, from 0, of the line holding the start of the selection.
    long selectionStartLine() const;
    // Rows [first, last] marked by a quiet band across the view: the line
    // that belongs to the one the other area's caret is on. Nothing: none.
    using RowRange = std::pair<std::size_t, std::size_t>;
    static constexpr std::size_t kAllRows = static_cast<std::size_t>(-1);
    void setLinkedRows(std::optional<RowRange> rows);
    std::optional<RowRange> linkedRows() const { return linkedRows_; }
    // Bytes [first, second) framed as the ones that stand for what the
    // other area's caret or selection is on. Nothing: none.
    using ByteRange = std::pair<std::size_t, std::size_t>;
    void setMarkedBytes(std::optional<ByteRange> bytes);
    std::optional<ByteRange> markedBytes() const { return markedBytes_; }
    // The frame's colour: the palette's highlight, or its text colour
    // where the highlight stands out less than 3:1 from the background.
    static QColor markColour(const QPalette& palette);
    long cursorLine() const;

    // The text's size, in pixels: Ctrl+wheel, Ctrl++ (or Ctrl+=) and Ctrl+-
    // step it, as in Qt's own editors; Ctrl+0 gives back the size the area
    // was made with. The context menu offers the same.
    int textPixelSize() const;
    void setTextPixelSize(int pixels);
    void zoomIn();
    void zoomOut();
    void resetZoom();

    // Used by the tests and benchmarks only, which drive the area as a user
    // would and need to know where to click and what to expect.
    void moveCursorToEnd();
    // Characters from the start of the caret's line to the caret.
    long cursorColumn() const;
    // The middle of the character cell at `line` and `column` (characters),
    // in the coordinates of viewport().
    QPoint pointAt(long line, long column = 0) const;
    int lineHeight() const { return rowHeight_; }
    // The text's x at the view's left edge, in pixels; scrolls there.
    long long horizontalOffset() const;
    void setHorizontalOffset(long long pixels);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // For the screen-reader interface.
    const EditSession& editSession() const override { return *session_; }
    bool isTextReadOnly() const override { return readOnlyAsSet_; }
    void selectBytes(std::size_t anchor, std::size_t cursor) override;
    void replaceBytes(std::size_t from, std::size_t to, const QString& text) override;
    QRect screenRectOf(std::size_t position) const override;
    std::size_t positionAtScreenPoint(QPoint point) const override;

signals:
    // A left button pressed and released inside the text area, after the
    // area has moved its caret and selection; once for a double click.
    void clicked();
    // An edit or a copy could not be done (too little memory, a clipboard
    // owner that does not answer); the area is as it was.
    void failed(const QString& message);
    // Files (local ones, not their names as text) dropped on an editable
    // area, for the window to open; the area itself is unchanged.
    void filesDropped(const QList<QUrl>& files);
    // The start of the selection moved to another line.
    void selectionLineChanged();
    // The text changed: its rows `change` says gave way to new ones (an
    // edit, undo or redo, a whole new text). Not for setCodePage(), whose
    // text is the same row for row, nor for rewrite().
    void rowsReplaced(const hexlines::RowChange& change);
    // The caret or the selection moved, or the text changed.
    void selectionMoved();
    // The text changed in rows firstRow..lastRow (lastRow kAllRows: every
    // row from firstRow on).
    void textEdited(std::size_t firstRow, std::size_t lastRow);
    // The text was made larger or smaller.
    void textPixelSizeChanged(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The kinds of input that have classes of their own act through the
    // area's operations.
    friend class MouseNavigator;
    friend class Dropper;

    // Every operation of the editing core goes through here: the core says
    // what changed, the widget repaints, scrolls, blinks and tells.
    using Operation = std::function<EditUpdate()>;
    void run(const Operation& operation);
    // The text now holds bytes from outside (a paste, a drop).
    void noteBytesFromOutside();
    void showUpdate(const EditUpdate& update);
    // A whole new text: the scroll bars start afresh.
    void replaceAll(const Operation& operation, std::size_t longestRow);
    void tellScreenReaders(const EditUpdate& update);
    // Runs `action`; when memory runs out before it has changed anything,
    // tells failed() what `failure` names.
    using Failure = std::function<QString()>;
    void tryAction(const std::function<void()>& action, const Failure& failure);
    // run(operation) the same way.
    void tryEdit(const Operation& operation, const Failure& failure);
    enum class Insertion { kTyping, kPasting };
    void insertText(QString text, Insertion insertion);
    // Whether the clipboard offers text (on X11: whether a program holds
    // it), asked without fetching the text or waiting for its owner.
    static bool canPaste();
    void pasteFrom(QClipboard::Mode mode);
    // Another program's text, read by a job over the display system;
    // false where it cannot be (the toolkit reads it then).
    bool pasteOtherProgramsText(QClipboard::Mode mode);
    // A large text's bytes, made by a job: throws std::bad_alloc when the
    // memory budget cannot give them.
    IndexedBytes bytesOfLargeText(QStringView text, std::size_t& size, JobControl& control) const;
    // Room in the row index for `text`'s rows, made by the job that made
    // them; throws std::bad_alloc when the memory budget cannot give it.
    TextBuffer::RowRoom rowRoomFor(const IndexedBytes& text) const;
    // Texts of at least this many UTF-16 units are pasted by a job.
    static constexpr qsizetype kTextForAJob = qsizetype{1} << 20;
    // Searched on the window's thread up to this size: at most some 10 ms
    // whatever the needle (a match inside a character at every second
    // byte, the slowest text measured, is searched at some 110 MB/s).
    static constexpr std::size_t kBytesForAFindJob = std::size_t{1} << 20;
    QString failureText(EditAction action) const;
    bool performKey(QKeyEvent* event);
    void setPrimarySelection();
    // Puts the text being composed into the text where it was typed.
    void commitPreedit();
    void replaceAroundCaret(int start, int length, const QString& text);

    QString textOf(std::size_t from, std::size_t to) const;
    QString selectedText() const;
    void moveCaretInPlace(std::size_t position, bool select);
    std::size_t surroundingStart() const;
    std::size_t surroundingEnd() const;
    void restartCaretBlink();
    // Paints the rows first..last (from 0, both included) again where they are in view.
    void updateRows(std::size_t first, std::size_t last);
    QRect cursorRect() const;
    // The text in `font`: its cells measured anew, the caret kept in view.
    void setTextFont(const QFont& font);

    std::unique_ptr<FontCells> cells_;
    std::unique_ptr<EditSession> session_;
    std::unique_ptr<RowPainter> rowPainter_;
    std::unique_ptr<TextViewport> view_;
    std::unique_ptr<MouseNavigator> mouse_;
    std::unique_ptr<Dropper> dropper_;
    int rowHeight_;
    int ascent_;
    bool readOnly_ = false;       // no edits: set read-only, or editing paused
    bool readOnlyAsSet_ = false;  // by setReadOnly
    bool editingPaused_ = false;
    std::optional<RowRange> linkedRows_;
    std::optional<ByteRange> markedBytes_;
    long reportedSelectionLine_ = 0;
    bool caretShown_ = false;
    bool clickGaveFocus_ = false;
    std::unique_ptr<Preedit> preedit_;  // never null
    // What the input method was last asked to commit, until its next event.
    QString committedOnRequest_;
    QBasicTimer caretBlink_;
    JobRunner* jobs_ = nullptr;
    Origin origin_ = Origin::kTyped;
    int madePixelSize_;  // the size Ctrl+0 gives back
    QAction* zoomInAction_;
    QAction* zoomOutAction_;
    QAction* resetZoomAction_;
    // Wheel turns with Ctrl held, in eighths of a degree, until a step.
    int zoomTurn_ = 0;
    bool rowsReplacedQuietly_ = false;  // while the text is read anew or rewritten
};

}  // namespace hexlines
