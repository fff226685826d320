#include "ui/byte_text_edit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFont>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStringEncoder>
#include <QStyleHints>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>

#include "byte_text_edit_accessible.h"
#include "commands/text_area.h"
#include "encoding/code_page.h"
#include "text_layout.h"

namespace hexlines {
namespace {

constexpr std::size_t kCheckpointSpacing = 4096;  // bytes
constexpr int kTextIndent = 2;                    // pixels left of the text
constexpr int kAutoScrollIntervalMs = 50;
constexpr std::size_t kSurroundingBytes = 1024;  // either side of the caret, for input methods
constexpr TextLayout::Fixed kUnit = TextLayout::kUnit;

#ifdef Q_OS_WIN
constexpr char kClipboardLineBreak[] = "\r\n";
#else
constexpr char kClipboardLineBreak[] = "\n";
#endif

// Straight into a std::string, whose large buffers get huge pages (Qt's own
// byte arrays do not), in pieces through a small buffer, so that no page is
// touched twice.
std::string utf8Of(const QString& text) {
    std::string utf8;
    utf8.reserve(static_cast<std::size_t>(text.size()));  // exact for ASCII, the usual paste
    QStringEncoder encoder(QStringEncoder::Utf8);
    constexpr qsizetype kPiece = 16384;
    std::array<char, 3 * kPiece + 4> piece;
    for (qsizetype at = 0; at < text.size(); at += kPiece) {
        const char* end = encoder.appendToBuffer(piece.data(), QStringView(text).mid(at, kPiece));
        utf8.append(piece.data(), static_cast<std::size_t>(end - piece.data()));
    }
    return utf8;
}

double pixels(TextLayout::Fixed x) {
    return static_cast<double>(x) / static_cast<double>(kUnit);
}

}  // namespace

ByteTextEdit::ByteTextEdit(std::shared_ptr<const CodePage> codePage, const QFont& font, QWidget* parent)
    : QAbstractScrollArea(parent), layout_(std::make_unique<TextLayout>(font, std::move(codePage))) {
    ByteTextEditAccessible::install();
    setFont(font);
    const QFontMetrics metrics(font);
    rowHeight_ = metrics.lineSpacing();
    ascent_ = metrics.ascent();
    // Always shown: bars shown as needed change the view's size after its
    // first paint.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

ByteTextEdit::~ByteTextEdit() = default;

// ---- the text ------------------------------------------------------------

void ByteTextEdit::setBytes(std::string bytes) {
    buffer_.SetBytes(std::move(bytes));
    cursor_ = anchor_ = 0;
    desiredX_ = 0;
    // Until a row is measured, its width is taken as a cell per byte.
    std::size_t longest = 0;
    for (std::size_t row = 0; row < buffer_.RowCount(); ++row) {
        longest = std::max(longest, buffer_.RowEnd(row) - buffer_.RowStart(row));
    }
    widestRow_ = static_cast<Fixed>(longest) * layout_->cellWidth();
    textChanged(0);
    viewport()->update();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void ByteTextEdit::setCodePage(std::shared_ptr<const CodePage> codePage, std::string bytes) {
    layout_ = std::make_unique<TextLayout>(layout_->font(), std::move(codePage));
    rowOffsets_.clear();
    setBytes(std::move(bytes));
}

const CodePage& ByteTextEdit::codePage() const {
    return layout_->codePage();
}

std::string ByteTextEdit::takeBytes() {
    std::string taken = buffer_.TakeBytes();
    setBytes({});
    return taken;
}

void ByteTextEdit::clear() {
    setBytes({});
}

void ByteTextEdit::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    QAccessible::State changed;
    changed.readOnly = changed.editable = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ByteTextEdit::setUndoEnabled(bool enabled) {
    buffer_.SetUndoEnabled(enabled);
}

void ByteTextEdit::setHideSelection(bool hide) {
    hideSelection_ = hide;
    viewport()->update();
}

void ByteTextEdit::textChanged(std::size_t fromRow) {
    checkpoints_.clear();
    if (rowOffsets_.size() > fromRow + 1) rowOffsets_.resize(fromRow + 1);
    updateScrollBars();
    // While no row comes or goes, only the edited rows need painting again.
    const bool rowsMoved = buffer_.RowCount() != paintedRowCount_;
    paintedRowCount_ = buffer_.RowCount();
    updateRows(fromRow, rowsMoved ? buffer_.RowCount() : fromRow + 2);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&event);
    }
}

void ByteTextEdit::applyChange(const TextBuffer::Change& change) {
    const std::size_t row = buffer_.RowOf(std::min(change.position, buffer_.Size()));
    textChanged(row > 0 ? row - 1 : 0);  // a CR LF made or broken at a row's start touches the row before
    placeCursor(change.position + change.inserted, Move::kMoveAnchor);
}

void ByteTextEdit::replaceSelection(std::string with, bool typing) {
    if (readOnly_) return;
    applyChange(buffer_.Replace(selectionStart(), selectionEnd(), std::move(with), typing));
}

std::string ByteTextEdit::bytesOfText(const QString& text) const {
    return layout_->codePage().ToBytes(WithCrLfBreaks(utf8Of(text)));
}

void ByteTextEdit::insertText(const QString& text, bool typing) {
    replaceSelection(bytesOfText(text), typing);
}

void ByteTextEdit::undo() {
    if (!readOnly_ && buffer_.CanUndo()) applyChange(buffer_.Undo());
}

void ByteTextEdit::redo() {
    if (!readOnly_ && buffer_.CanRedo()) applyChange(buffer_.Redo());
}

void ByteTextEdit::cut() {
    if (readOnly_ || !hasSelection()) return;
    copy();
    replaceSelection({});
}

void ByteTextEdit::copy() const {
    if (hasSelection()) QGuiApplication::clipboard()->setText(textOf(selectionStart(), selectionEnd()));
}

void ByteTextEdit::paste() {
    if (readOnly_) return;
    insertText(QGuiApplication::clipboard()->text(), false);
    ensureCursorVisible();
}

void ByteTextEdit::deleteSelection() {
    if (hasSelection()) replaceSelection({});
}

void ByteTextEdit::selectAll() {
    anchor_ = 0;
    placeCursor(buffer_.Size(), Move::kKeepAnchor);
}

void ByteTextEdit::goToLine(long line) {
    const auto row = static_cast<std::size_t>(std::clamp(line, 0L, lineCount() - 1));
    moveCursor(buffer_.RowStart(row), Move::kMoveAnchor);
}

void ByteTextEdit::moveCursorToEnd() {
    moveCursor(buffer_.Size(), Move::kMoveAnchor);
}

// The text between two positions as it is copied: characters as
// themselves, marks as their pictures, rows broken by the platform's break.
QString ByteTextEdit::textOf(std::size_t from, std::size_t to) const {
    QString text;
    for (std::size_t row = buffer_.RowOf(from); row < buffer_.RowCount(); ++row) {
        const std::size_t start = buffer_.RowStart(row);
        if (start > to) break;
        if (row > buffer_.RowOf(from)) text += QLatin1String(kClipboardLineBreak);
        const std::string_view bytes = buffer_.RowBytes(row);
        const std::size_t begin = from > start ? from - start : 0;
        const std::size_t end = std::min(bytes.size(), to - start);
        if (begin >= end) continue;
        const std::string_view part = bytes.substr(0, end);
        layout_->forEachCell(part, begin, 0, [&](const TextLayout::Cell& cell, Fixed) {
            text += TextLayout::textOf(part, cell);
            return true;
        });
    }
    return text;
}

// ---- layout along a row ------------------------------------------------------

const std::vector<ByteTextEdit::Checkpoint>* ByteTextEdit::checkpointsOf(std::size_t row) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    if (bytes.size() < 2 * kCheckpointSpacing) return nullptr;
    auto known = checkpoints_.find(row);
    if (known != checkpoints_.end()) return &known->second;
    std::vector<Checkpoint> points{{0, 0}};
    const Fixed cell = layout_->cellWidth();
    const Fixed width = layout_->forEachCell(bytes, 0, 0, [&](const TextLayout::Cell& c, Fixed x) {
        if (c.kind == TextLayout::Kind::kPlainRun) {
            // Inside a run of one-cell bytes every byte is a boundary.
            for (std::size_t next = points.back().byte + kCheckpointSpacing; next < c.byte + c.length;
                 next += kCheckpointSpacing) {
                if (next > c.byte) points.push_back({next, x + static_cast<Fixed>(next - c.byte) * cell});
            }
        } else if (c.byte >= points.back().byte + kCheckpointSpacing) {
            points.push_back({c.byte, x});
        }
        return true;
    });
    noteRowWidth(width);
    return &checkpoints_.emplace(row, std::move(points)).first->second;
}

ByteTextEdit::Checkpoint ByteTextEdit::checkpointAtOrBefore(std::size_t row, std::size_t byte, Fixed x,
                                                            bool byX) const {
    const std::vector<Checkpoint>* points = checkpointsOf(row);
    if (points == nullptr) return {0, 0};
    const auto after =
        byX ? std::upper_bound(points->begin(), points->end(), x,
                               [](Fixed value, const Checkpoint& p) { return value < p.x; })
            : std::upper_bound(points->begin(), points->end(), byte,
                               [](std::size_t value, const Checkpoint& p) { return value < p.byte; });
    return *(after - 1);
}

ByteTextEdit::Fixed ByteTextEdit::xOf(std::size_t row, std::size_t byteInRow) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    const Checkpoint start = checkpointAtOrBefore(row, byteInRow, 0, false);
    Fixed found = -1;
    const Fixed end =
        layout_->forEachCell(bytes, start.byte, start.x, [&](const TextLayout::Cell& cell, Fixed x) {
            if (cell.byte + cell.length <= byteInRow) return true;
            found = cell.kind == TextLayout::Kind::kPlainRun
                        ? x + static_cast<Fixed>(byteInRow - cell.byte) * layout_->cellWidth()
                        : x;
            return false;
        });
    return found >= 0 ? found : end;
}

std::size_t ByteTextEdit::byteAtX(std::size_t row, Fixed x) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    const Checkpoint start = checkpointAtOrBefore(row, 0, x, true);
    std::size_t found = bytes.size();
    layout_->forEachCell(bytes, start.byte, start.x, [&](const TextLayout::Cell& cell, Fixed cellX) {
        if (x >= cellX + cell.width) return true;
        if (cell.kind == TextLayout::Kind::kPlainRun) {
            const Fixed cellWidth = layout_->cellWidth();
            const auto index =
                static_cast<std::size_t>(std::max<Fixed>(0, (x - cellX + cellWidth / 2) / cellWidth));
            found = cell.byte + std::min(index, cell.length);
        } else {
            found = x < cellX + cell.width / 2 ? cell.byte : cell.byte + cell.length;
        }
        return false;
    });
    return found;
}

std::size_t ByteTextEdit::positionAt(QPoint point) const {
    const int rowInView = point.y() < 0 ? -1 : point.y() / rowHeight_;
    const long row =
        std::clamp(static_cast<long>(verticalScrollBar()->value()) + rowInView, 0L, lineCount() - 1);
    const Fixed x = (static_cast<Fixed>(horizontalScrollBar()->value()) + point.x() - kTextIndent) * kUnit;
    const auto r = static_cast<std::size_t>(row);
    return buffer_.RowStart(r) + byteAtX(r, std::max<Fixed>(0, x));
}

std::size_t ByteTextEdit::characterStartAtOrBefore(std::size_t position) const {
    const std::size_t row = buffer_.RowOf(position);
    const std::size_t start = buffer_.RowStart(row);
    if (position > buffer_.RowEnd(row)) return buffer_.RowEnd(row);  // inside the CR LF
    const std::string_view bytes = buffer_.RowBytes(row);
    const std::size_t inRow = position - start;
    const Checkpoint from = checkpointAtOrBefore(row, inRow, 0, false);
    std::size_t found = inRow;
    layout_->forEachCell(bytes, from.byte, from.x, [&](const TextLayout::Cell& cell, Fixed) {
        if (cell.byte + cell.length <= inRow) return true;
        found = cell.kind == TextLayout::Kind::kPlainRun ? inRow : cell.byte;
        return false;
    });
    return start + found;
}

std::size_t ByteTextEdit::nextCharacter(std::size_t position) const {
    const std::size_t row = buffer_.RowOf(position);
    if (position >= buffer_.RowEnd(row))
        return row + 1 < buffer_.RowCount() ? buffer_.RowStart(row + 1) : position;
    const std::string_view bytes = buffer_.RowBytes(row);
    const std::size_t inRow = position - buffer_.RowStart(row);
    const TextLayout::Cell cell = layout_->cellAt(bytes, inRow, 0);
    return position + (cell.kind == TextLayout::Kind::kPlainRun ? 1 : cell.length);
}

std::size_t ByteTextEdit::previousCharacter(std::size_t position) const {
    if (position == 0) return 0;
    const std::size_t row = buffer_.RowOf(position);
    if (position == buffer_.RowStart(row)) return buffer_.RowEnd(row - 1);
    return characterStartAtOrBefore(position - 1);
}

bool ByteTextEdit::isWordByte(std::size_t position) const {
    if (position >= buffer_.Size()) return false;
    const auto byte = static_cast<unsigned char>(buffer_.Bytes()[position]);
    return byte >= 0x80 || std::isalnum(byte) != 0 || byte == '_';
}

std::size_t ByteTextEdit::wordEnd(std::size_t position) const {
    const std::size_t rowEnd = buffer_.RowEnd(buffer_.RowOf(position));
    if (position >= rowEnd) return nextCharacter(position);
    while (position < rowEnd && !isWordByte(position)) position = nextCharacter(position);
    while (position < rowEnd && isWordByte(position)) position = nextCharacter(position);
    return position;
}

std::size_t ByteTextEdit::wordStart(std::size_t position) const {
    const std::size_t rowStart = buffer_.RowStart(buffer_.RowOf(position));
    if (position <= rowStart) return previousCharacter(position);
    while (position > rowStart && !isWordByte(previousCharacter(position)))
        position = previousCharacter(position);
    while (position > rowStart && isWordByte(previousCharacter(position)))
        position = previousCharacter(position);
    return position;
}

// ---- caret and selection ---------------------------------------------------------

void ByteTextEdit::placeCursor(std::size_t position, Move move) {
    const std::size_t size = buffer_.Size();
    const std::size_t oldLow = std::min({cursor_, anchor_, size}),
                      oldHigh = std::min(std::max(cursor_, anchor_), size);
    cursor_ = std::min(position, size);
    if (move == Move::kMoveAnchor) anchor_ = cursor_;
    const std::size_t row = buffer_.RowOf(cursor_);
    desiredX_ = xOf(row, cursor_ - buffer_.RowStart(row));
    restartCaretBlink();
    // The rows of the old and the new caret and selection.
    updateRows(buffer_.RowOf(std::min(oldLow, selectionStart())),
               buffer_.RowOf(std::max(oldHigh, selectionEnd())));
    updateMicroFocus();
    if (QAccessible::isActive()) ByteTextEditAccessible::notifyCaretMoved(this);
}

void ByteTextEdit::moveCursor(std::size_t position, Move move, bool keepDesiredX) {
    const Fixed desired = desiredX_;
    placeCursor(position, move);
    if (keepDesiredX) desiredX_ = desired;
    ensureCursorVisible();
}

long ByteTextEdit::selectionStartLine() const {
    return static_cast<long>(buffer_.RowOf(selectionStart()));
}

long ByteTextEdit::cursorLine() const {
    return static_cast<long>(buffer_.RowOf(cursor_));
}

long ByteTextEdit::cursorColumn() const {
    const std::size_t row = buffer_.RowOf(cursor_);
    return static_cast<long>(offsetInRow(row, cursor_ - buffer_.RowStart(row)));
}

QPoint ByteTextEdit::pointAt(long line, long column) const {
    line = std::clamp(line, 0L, lineCount() - 1);
    const auto row = static_cast<std::size_t>(line);
    const std::size_t byte =
        positionOfOffset(offsetOf(buffer_.RowStart(row)) + column) - buffer_.RowStart(row);
    const Fixed x = xOf(row, byte) - static_cast<Fixed>(horizontalScrollBar()->value()) * kUnit;
    const int y = static_cast<int>(line - verticalScrollBar()->value()) * rowHeight_;
    return {kTextIndent + static_cast<int>(x / kUnit) + 1, y + rowHeight_ / 2};
}

void ByteTextEdit::setHorizontalOffset(int pixels) {
    horizontalScrollBar()->setValue(pixels);
}

int ByteTextEdit::visibleRows() const {
    return std::max(1, viewport()->height() / rowHeight_);
}

void ByteTextEdit::noteRowWidth(Fixed width) const {
    if (width <= widestRow_) return;
    widestRow_ = width;
    const_cast<ByteTextEdit*>(this)->updateScrollBars();
}

void ByteTextEdit::updateScrollBars() {
    QScrollBar* vertical = verticalScrollBar();
    const int rows = static_cast<int>(std::min<std::size_t>(buffer_.RowCount(), INT32_MAX));
    vertical->setRange(0, std::max(0, rows - visibleRows()));
    vertical->setPageStep(visibleRows());
    QScrollBar* horizontal = horizontalScrollBar();
    const Fixed widest = widestRow_ / kUnit + 2 * kTextIndent + layout_->cellWidth() / kUnit + 1;
    const int width = static_cast<int>(std::min<Fixed>(widest, INT32_MAX / 2));
    horizontal->setRange(0, std::max(0, width - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(static_cast<int>(std::max<Fixed>(1, layout_->cellWidth() / kUnit)));
}

void ByteTextEdit::ensureCursorVisible() {
    const long row = cursorLine();
    QScrollBar* vertical = verticalScrollBar();
    if (row < vertical->value()) vertical->setValue(static_cast<int>(row));
    if (row >= vertical->value() + visibleRows())
        vertical->setValue(static_cast<int>(row) - visibleRows() + 1);
    const std::size_t r = static_cast<std::size_t>(row);
    const Fixed x = xOf(r, cursor_ - buffer_.RowStart(r)) / kUnit;
    QScrollBar* horizontal = horizontalScrollBar();
    const int margin = viewport()->width() / 4;
    if (x < horizontal->value()) horizontal->setValue(static_cast<int>(std::max<Fixed>(0, x - margin)));
    if (x + 2 * kTextIndent >= horizontal->value() + viewport()->width()) {
        if (x > horizontal->maximum()) noteRowWidth(x * kUnit);
        horizontal->setValue(static_cast<int>(x) - viewport()->width() + margin);
    }
}

QRect ByteTextEdit::cursorRect() const {
    const std::size_t row = buffer_.RowOf(cursor_);
    const Fixed x = xOf(row, cursor_ - buffer_.RowStart(row)) / kUnit - horizontalScrollBar()->value();
    const int y = static_cast<int>(static_cast<long>(row) - verticalScrollBar()->value()) * rowHeight_;
    return {kTextIndent + static_cast<int>(x), y, 1, rowHeight_};
}

void ByteTextEdit::restartCaretBlink() {
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) {
        caretBlink_.start(flash / 2, this);
    } else {
        caretBlink_.stop();
    }
}

void ByteTextEdit::updateRows(std::size_t first, std::size_t last) {
    const auto top = static_cast<std::size_t>(verticalScrollBar()->value());
    const std::size_t bottom = top + static_cast<std::size_t>(visibleRows());
    if (last < top || first > bottom) return;
    const int from = static_cast<int>(std::max(first, top) - top);
    const int to = static_cast<int>(std::min(last, bottom) - top);
    viewport()->update(0, from * rowHeight_, viewport()->width(), (to - from + 1) * rowHeight_);
}

void ByteTextEdit::updateCaret() {
    viewport()->update(cursorRect().adjusted(-1, 0, 1, 0));
}

// ---- painting --------------------------------------------------------------------

void ByteTextEdit::drawPlainRun(QPainter& painter, std::string_view bytes, Fixed x, int baseline) const {
    if (!layout_->rawFont().isValid()) {
        painter.drawText(QPointF(pixels(x), baseline),
                         QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return;
    }
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(static_cast<qsizetype>(bytes.size()));
    positions.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        indexes.append(layout_->asciiGlyph(bytes[i]));
        positions.append(QPointF(pixels(x + static_cast<Fixed>(i) * layout_->cellWidth()), 0));
    }
    QGlyphRun run;
    run.setRawFont(layout_->rawFont());
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, baseline), run);
}

// A mark drawn once for each byte, kind and colouring: binary results are
// full of them, and a rounded box with text is slow to draw each time.
const QPixmap& ByteTextEdit::markPixmap(bool byteMark, char32_t byte, Fixed width, bool selected) const {
    const std::uint32_t key = byte | (byteMark ? 0x100U : 0U) | (selected ? 0x200U : 0U);
    const auto known = markPixmaps_.find(key);
    if (known != markPixmaps_.end()) return known->second;
    const QPalette& colours = palette();
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(QSize(static_cast<int>(std::ceil(pixels(width))), rowHeight_) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setPen(Qt::NoPen);
    const QRectF box(1, 1, pixels(width) - 2, rowHeight_ - 2);
    painter.drawRoundedRect(box, 2, 2);
    painter.setPen(colours.color(selected ? QPalette::Highlight : QPalette::Base));
    painter.setFont(layout_->markFont());
    painter.drawText(
        box, Qt::AlignCenter,
        TextLayout::markText(byteMark ? TextLayout::Kind::kByteMark : TextLayout::Kind::kControlMark, byte));
    painter.end();
    return markPixmaps_.emplace(key, std::move(pixmap)).first->second;
}

void ByteTextEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) markPixmaps_.clear();
    QAbstractScrollArea::changeEvent(event);
}

// Draws the cells of `row` between `left` and `right` (layout coordinates)
// with the painter's x at the view's left edge.
void ByteTextEdit::paintRow(QPainter& painter, std::size_t row, int y, Fixed left, Fixed right,
                            bool selectedText) const {
    const std::string_view bytes = buffer_.RowBytes(row);
    const QPalette& colours = palette();
    const QColor text = colours.color(selectedText ? QPalette::HighlightedText : QPalette::Text);
    const Fixed cellWidth = layout_->cellWidth();
    const int baseline = y + ascent_;
    const Checkpoint start = checkpointAtOrBefore(row, 0, left, true);
    painter.setPen(text);
    const Fixed end =
        layout_->forEachCell(bytes, start.byte, start.x, [&](const TextLayout::Cell& cell, Fixed x) {
            if (x >= right) return false;
            if (x + cell.width <= left) return true;
            const Fixed viewX = x - left;
            switch (cell.kind) {
                case TextLayout::Kind::kPlainRun: {
                    const auto skip = static_cast<std::size_t>(std::max<Fixed>(0, (left - x) / cellWidth));
                    const auto shown = std::min(cell.length - skip,
                                                static_cast<std::size_t>((right - left) / cellWidth + 2));
                    drawPlainRun(painter, bytes.substr(cell.byte + skip, shown),
                                 viewX + static_cast<Fixed>(skip) * cellWidth, baseline);
                    break;
                }
                case TextLayout::Kind::kCharacter: {
                    const char32_t character[] = {cell.codePoint};
                    painter.drawText(QPointF(pixels(viewX), baseline), QString::fromUcs4(character, 1));
                    break;
                }
                case TextLayout::Kind::kControlMark:
                case TextLayout::Kind::kByteMark:
                    painter.drawPixmap(QPointF(pixels(viewX), y),
                                       markPixmap(cell.kind == TextLayout::Kind::kByteMark, cell.codePoint,
                                                  cell.width, selectedText));
                    break;
                case TextLayout::Kind::kTab:
                    break;
            }
            return true;
        });
    if (bytes.size() < 2 * kCheckpointSpacing && start.byte == 0 && end < right) noteRowWidth(end);
}

void ByteTextEdit::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(event->rect(), colours.color(QPalette::Base));
    painter.setFont(layout_->font());
    painter.translate(kTextIndent, 0);
    const Fixed left = static_cast<Fixed>(horizontalScrollBar()->value()) * kUnit;
    const Fixed right = left + static_cast<Fixed>(viewport()->width()) * kUnit;
    const auto firstRow = static_cast<std::size_t>(verticalScrollBar()->value());
    const std::size_t lastRow =
        std::min(buffer_.RowCount(), firstRow + static_cast<std::size_t>(visibleRows()) + 1);
    const bool showSelection = hasSelection() && (!hideSelection_ || hasFocus());
    for (std::size_t row = firstRow; row < lastRow; ++row) {
        const int y = static_cast<int>(row - firstRow) * rowHeight_;
        if (y > event->rect().bottom()) break;
        if (y + rowHeight_ < event->rect().top()) continue;
        const std::size_t rowStart = buffer_.RowStart(row);
        const std::size_t rowEnd = buffer_.RowEnd(row);
        if (showSelection && selectionStart() <= rowEnd && selectionEnd() > rowStart) {
            const Fixed from = xOf(row, std::max(selectionStart(), rowStart) - rowStart) - left;
            Fixed to = xOf(row, std::min(selectionEnd(), rowEnd) - rowStart) - left;
            if (selectionEnd() > rowEnd) to += layout_->cellWidth();  // the line break is selected too
            const QRectF band(pixels(from), y, pixels(to - from), rowHeight_);
            painter.fillRect(band, colours.color(QPalette::Highlight));
            paintRow(painter, row, y, left, right, false);
            painter.save();
            painter.setClipRect(band);
            painter.fillRect(band, colours.color(QPalette::Highlight));
            paintRow(painter, row, y, left, right, true);
            painter.restore();
        } else {
            paintRow(painter, row, y, left, right, false);
        }
    }
    if (!preedit_.isEmpty()) {
        const QRect caret = cursorRect().translated(-kTextIndent, 0);
        const QRectF box(caret.x(), caret.y(), QFontMetricsF(layout_->font()).horizontalAdvance(preedit_),
                         rowHeight_);
        painter.fillRect(box, colours.color(QPalette::Base));
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(QPointF(box.x(), box.y() + ascent_), preedit_);
        painter.drawLine(box.bottomLeft() - QPointF(0, 1), box.bottomRight() - QPointF(0, 1));
    } else if (hasFocus() && caretShown_) {
        const QRect caret = cursorRect().translated(-kTextIndent, 0);
        painter.fillRect(QRect(caret.x(), caret.y(), 1, caret.height()), colours.color(QPalette::Text));
    }
}

void ByteTextEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ByteTextEdit::scrollContentsBy(int, int) {
    viewport()->update();
}

void ByteTextEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() == caretBlink_.timerId()) {
        caretShown_ = !caretShown_;
        updateCaret();
    } else if (event->timerId() == autoScroll_.timerId()) {
        const QRect view = viewport()->rect();
        if (lastMousePoint_.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        if (lastMousePoint_.y() > view.bottom())
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        if (lastMousePoint_.x() < 0)
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        if (lastMousePoint_.x() > view.right())
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        placeCursor(positionAt(lastMousePoint_), Move::kKeepAnchor);
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// ---- keyboard ----------------------------------------------------------------------

bool ByteTextEdit::handleMoveKey(QKeyEvent* event) {
    using Key = QKeySequence::StandardKey;
    struct Binding {
        Key move;
        Key select;
        std::size_t (ByteTextEdit::*target)(std::size_t) const;
    };
    const auto rowStartOf = [this](std::size_t p) { return buffer_.RowStart(buffer_.RowOf(p)); };
    const auto rowEndOf = [this](std::size_t p) { return buffer_.RowEnd(buffer_.RowOf(p)); };
    const Binding bindings[] = {
        {Key::MoveToNextChar, Key::SelectNextChar, &ByteTextEdit::nextCharacter},
        {Key::MoveToPreviousChar, Key::SelectPreviousChar, &ByteTextEdit::previousCharacter},
        {Key::MoveToNextWord, Key::SelectNextWord, &ByteTextEdit::wordEnd},
        {Key::MoveToPreviousWord, Key::SelectPreviousWord, &ByteTextEdit::wordStart},
    };
    for (const Binding& binding : bindings) {
        const bool select = event->matches(binding.select);
        if (select || event->matches(binding.move)) {
            moveCursor((this->*binding.target)(cursor_), select ? Move::kKeepAnchor : Move::kMoveAnchor);
            return true;
        }
    }
    const auto rowsBy = [this](long rows) {
        const long row = std::clamp(cursorLine() + rows, 0L, lineCount() - 1);
        const auto r = static_cast<std::size_t>(row);
        return buffer_.RowStart(r) + byteAtX(r, desiredX_);
    };
    struct Jump {
        Key move;
        Key select;
        std::function<std::size_t()> target;
        bool keepX;
    };
    const Jump jumps[] = {
        {Key::MoveToNextLine, Key::SelectNextLine, [&] { return rowsBy(1); }, true},
        {Key::MoveToPreviousLine, Key::SelectPreviousLine, [&] { return rowsBy(-1); }, true},
        {Key::MoveToNextPage, Key::SelectNextPage, [&] { return rowsBy(visibleRows()); }, true},
        {Key::MoveToPreviousPage, Key::SelectPreviousPage, [&] { return rowsBy(-visibleRows()); }, true},
        {Key::MoveToStartOfLine, Key::SelectStartOfLine, [&] { return rowStartOf(cursor_); }, false},
        {Key::MoveToEndOfLine, Key::SelectEndOfLine, [&] { return rowEndOf(cursor_); }, false},
        {Key::MoveToStartOfBlock, Key::SelectStartOfBlock, [&] { return rowStartOf(cursor_); }, false},
        {Key::MoveToEndOfBlock, Key::SelectEndOfBlock, [&] { return rowEndOf(cursor_); }, false},
        {Key::MoveToStartOfDocument, Key::SelectStartOfDocument, [] { return std::size_t{0}; }, false},
        {Key::MoveToEndOfDocument, Key::SelectEndOfDocument, [&] { return buffer_.Size(); }, false},
    };
    for (const Jump& jump : jumps) {
        const bool select = event->matches(jump.select);
        if (select || event->matches(jump.move)) {
            const bool paging = jump.move == Key::MoveToNextPage || jump.move == Key::MoveToPreviousPage;
            if (paging) {
                const int step = jump.move == Key::MoveToNextPage ? visibleRows() : -visibleRows();
                verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
            }
            moveCursor(jump.target(), select ? Move::kKeepAnchor : Move::kMoveAnchor, jump.keepX);
            return true;
        }
    }
    return false;
}

void ByteTextEdit::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (handleMoveKey(event)) return;
    if (event->matches(QKeySequence::SelectAll)) return selectAll();
    if (event->matches(QKeySequence::Copy)) return copy();
    if (readOnly_) {
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Cut)) return cut();
    if (event->matches(QKeySequence::Paste)) return paste();
    if (event->matches(QKeySequence::Undo)) return undo();
    if (event->matches(QKeySequence::Redo)) return redo();
    const auto eraseTo = [this](std::size_t other) {
        if (!hasSelection()) anchor_ = other;
        replaceSelection({});
        ensureCursorVisible();
    };
    if (event->matches(QKeySequence::Delete)) return eraseTo(nextCharacter(cursor_));
    if (event->matches(QKeySequence::DeleteEndOfWord)) return eraseTo(wordEnd(cursor_));
    if (event->matches(QKeySequence::DeleteStartOfWord)) return eraseTo(wordStart(cursor_));
    if (event->key() == Qt::Key_Backspace && (event->modifiers() & ~Qt::ShiftModifier) == 0) {
        return eraseTo(previousCharacter(cursor_));
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        replaceSelection(std::string(kAreaLineBreak));
        ensureCursorVisible();
        return;
    }
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (printable || text == QLatin1String("\t")) {
        insertText(text, true);
        ensureCursorVisible();
        return;
    }
    event->ignore();
    QAbstractScrollArea::keyPressEvent(event);
}

bool ByteTextEdit::focusNextPrevChild(bool next) {
    // Tab moves the focus on rather than typing a tab.
    return QWidget::focusNextPrevChild(next);
}

void ByteTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (readOnly_) {
        event->ignore();
        return;
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0)
        insertText(event->commitString(), true);
    preedit_ = event->preeditString();
    ensureCursorVisible();
    viewport()->update();
    event->accept();
}

QVariant ByteTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return !readOnly_;
        case Qt::ImCursorRectangle:
            return cursorRect();
        case Qt::ImFont:
            return layout_->font();
        case Qt::ImCursorPosition:
            return static_cast<int>(textOf(surroundingStart(), cursor_).size());
        case Qt::ImAnchorPosition:
            return static_cast<int>(
                textOf(surroundingStart(), std::clamp(anchor_, surroundingStart(), surroundingEnd())).size());
        case Qt::ImSurroundingText:
            return textOf(surroundingStart(), surroundingEnd());
        case Qt::ImCurrentSelection:
            return textOf(selectionStart(), selectionEnd());
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// What input methods see around the caret: its row, but no more than a
// stretch of it either side, so that a long row costs nothing per keystroke.
std::size_t ByteTextEdit::surroundingStart() const {
    const std::size_t rowStart = buffer_.RowStart(buffer_.RowOf(cursor_));
    return cursor_ - rowStart <= kSurroundingBytes ? rowStart
                                                   : characterStartAtOrBefore(cursor_ - kSurroundingBytes);
}

std::size_t ByteTextEdit::surroundingEnd() const {
    const std::size_t rowEnd = buffer_.RowEnd(buffer_.RowOf(cursor_));
    return rowEnd - cursor_ <= kSurroundingBytes ? rowEnd
                                                 : characterStartAtOrBefore(cursor_ + kSurroundingBytes);
}

// ---- mouse ---------------------------------------------------------------------------

void ByteTextEdit::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    leftPressedInside_ = event->button() == Qt::LeftButton && viewport()->rect().contains(point);
    if (event->button() != Qt::LeftButton) return;
    const std::size_t position = positionAt(point);
    pressPoint_ = point;
    selectingByWords_ = false;
    mayDragSelection_ = hasSelection() && position >= selectionStart() && position < selectionEnd() &&
                        !(event->modifiers() & Qt::ShiftModifier);
    if (!mayDragSelection_) {
        moveCursor(position,
                   (event->modifiers() & Qt::ShiftModifier) ? Move::kKeepAnchor : Move::kMoveAnchor);
    }
}

void ByteTextEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint point = event->position().toPoint();
    if (mayDragSelection_) {
        if ((point - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
        mayDragSelection_ = false;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(textOf(selectionStart(), selectionEnd()));
        drag->setMimeData(mime);
        const std::size_t from = selectionStart(), to = selectionEnd();
        const Qt::DropAction action =
            drag->exec(readOnly_ ? Qt::CopyAction : Qt::MoveAction | Qt::CopyAction);
        // A move into another widget takes the text out of this one.
        if (action == Qt::MoveAction && drag->target() != viewport() && !readOnly_) {
            anchor_ = from;
            cursor_ = to;
            replaceSelection({});
        }
        return;
    }
    lastMousePoint_ = point;
    if (viewport()->rect().contains(point)) {
        autoScroll_.stop();
    } else if (!autoScroll_.isActive()) {
        autoScroll_.start(kAutoScrollIntervalMs, this);
    }
    const std::size_t position = positionAt(point);
    if (selectingByWords_) {
        if (position < anchor_) {
            moveCursor(wordStart(position), Move::kKeepAnchor);
        } else {
            moveCursor(wordEnd(position), Move::kKeepAnchor);
        }
        return;
    }
    moveCursor(position, Move::kKeepAnchor);
}

void ByteTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // The click was reported for the first press; the second one adds none.
    leftPressedInside_ = false;
    if (event->button() != Qt::LeftButton) return;
    const std::size_t position = positionAt(event->position().toPoint());
    const std::size_t start = isWordByte(position) ? wordStart(nextCharacter(position)) : position;
    anchor_ = std::min(start, position);
    moveCursor(isWordByte(position) ? wordEnd(position) : nextCharacter(position), Move::kKeepAnchor);
    selectingByWords_ = true;
}

void ByteTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    autoScroll_.stop();
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && mayDragSelection_) {
        mayDragSelection_ = false;
        moveCursor(positionAt(point), Move::kMoveAnchor);  // a click into the selection drops it
    }
    const bool click =
        event->button() == Qt::LeftButton && leftPressedInside_ && viewport()->rect().contains(point);
    if (event->button() == Qt::LeftButton) leftPressedInside_ = false;
    if (click) emit clicked();
}

void ByteTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool editable = !readOnly_;
    const auto add = [&](const QString& text, QKeySequence::StandardKey key, void (ByteTextEdit::*run)(),
                         bool enabled) {
        QAction* action = menu.addAction(text, this, run);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    if (editable) {
        add(tr("&Undo"), QKeySequence::Undo, &ByteTextEdit::undo, buffer_.CanUndo());
        menu.addSeparator();
        add(tr("Cu&t"), QKeySequence::Cut, &ByteTextEdit::cut, hasSelection());
    }
    QAction* copyAction = menu.addAction(tr("&Copy"), this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    if (editable) {
        add(tr("&Paste"), QKeySequence::Paste, &ByteTextEdit::paste,
            !QGuiApplication::clipboard()->text().isEmpty());
        add(tr("&Delete"), QKeySequence::Delete, &ByteTextEdit::deleteSelection, hasSelection());
    }
    menu.addSeparator();
    add(tr("Select &All"), QKeySequence::SelectAll, &ByteTextEdit::selectAll, !isEmpty());
    if (!actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(actions());
    }
    menu.exec(event->globalPos());
}

// ---- focus and drops ----------------------------------------------------------------

void ByteTextEdit::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
    viewport()->update();
}

void ByteTextEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    caretBlink_.stop();
    if (!preedit_.isEmpty()) {
        preedit_.clear();
        QGuiApplication::inputMethod()->reset();
    }
    viewport()->update();
}

void ByteTextEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!readOnly_ && event->mimeData()->hasText()) event->acceptProposedAction();
}

void ByteTextEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (readOnly_ || !event->mimeData()->hasText()) return;
    placeCursor(positionAt(event->position().toPoint()), Move::kMoveAnchor);
    event->acceptProposedAction();
}

void ByteTextEdit::dropEvent(QDropEvent* event) {
    if (readOnly_ || !event->mimeData()->hasText()) return;
    std::size_t at = positionAt(event->position().toPoint());
    std::string bytes = bytesOfText(event->mimeData()->text());
    if (event->source() == this && event->dropAction() == Qt::MoveAction && hasSelection()) {
        // Moving within the area: take the text out, then put it in.
        const std::size_t from = selectionStart(), to = selectionEnd();
        if (at >= from && at <= to) return;
        anchor_ = from;
        cursor_ = to;
        replaceSelection({});
        if (at > to) at -= to - from;
        event->setDropAction(Qt::CopyAction);  // the source has nothing left to remove
    }
    placeCursor(at, Move::kMoveAnchor);
    replaceSelection(std::move(bytes));
    anchor_ = at;
    viewport()->update();
    event->acceptProposedAction();
}

// ---- character offsets -----------------------------------------------------------------

std::int64_t ByteTextEdit::offsetInRow(std::size_t row, std::size_t byteInRow) const {
    const std::string_view bytes = buffer_.RowBytes(row).substr(0, byteInRow);
    std::int64_t count = 0;
    layout_->forEachCell(bytes, 0, 0, [&](const TextLayout::Cell& cell, Fixed) {
        count += TextLayout::utf16Length(cell);
        return true;
    });
    return count;
}

void ByteTextEdit::countRowOffsets(std::size_t upToRow) const {
    if (rowOffsets_.empty()) rowOffsets_.push_back(0);
    while (rowOffsets_.size() <= upToRow) {
        const std::size_t row = rowOffsets_.size() - 1;
        const std::size_t length = buffer_.RowEnd(row) - buffer_.RowStart(row);
        rowOffsets_.push_back(rowOffsets_.back() + offsetInRow(row, length) + 2);  // and the CR LF
    }
}

std::int64_t ByteTextEdit::offsetOf(std::size_t position) const {
    const std::size_t row = buffer_.RowOf(position);
    countRowOffsets(row);
    const std::size_t inRow = position - buffer_.RowStart(row);
    const std::size_t length = buffer_.RowEnd(row) - buffer_.RowStart(row);
    return rowOffsets_[row] + offsetInRow(row, std::min(inRow, length)) +
           static_cast<std::int64_t>(inRow > length);
}

std::int64_t ByteTextEdit::characterCount() const {
    return offsetOf(buffer_.Size());
}

std::size_t ByteTextEdit::positionOfOffset(std::int64_t offset) const {
    countRowOffsets(buffer_.RowCount() - 1);
    offset = std::clamp<std::int64_t>(offset, 0, characterCount());
    const auto after = std::upper_bound(
        rowOffsets_.begin(), rowOffsets_.begin() + static_cast<std::ptrdiff_t>(buffer_.RowCount()), offset);
    const auto row = static_cast<std::size_t>(after - rowOffsets_.begin()) - 1;
    const std::string_view bytes = buffer_.RowBytes(row);
    std::int64_t left = offset - rowOffsets_[row];
    std::size_t found = bytes.size();
    layout_->forEachCell(bytes, 0, 0, [&](const TextLayout::Cell& cell, Fixed) {
        const std::int64_t units = TextLayout::utf16Length(cell);
        if (left < units) {
            found =
                cell.byte + (cell.kind == TextLayout::Kind::kPlainRun ? static_cast<std::size_t>(left) : 0);
            return false;
        }
        left -= units;
        return true;
    });
    if (found == bytes.size() && left > 0 && row + 1 < buffer_.RowCount())
        return buffer_.RowEnd(row) + 1;  // between CR and LF
    return buffer_.RowStart(row) + found;
}

}  // namespace hexlines
