#include "ui/byte_text_edit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringEncoder>
#include <functional>

#include "byte_text_edit_accessible.h"
#include "commands/text_area.h"
#include "encoding/code_page.h"
#include "ui/control_pictures.h"

namespace hexlines {
namespace {

constexpr unsigned long kMargins = 5;
constexpr int kTextIndent = 2;

// Straight into a std::string, whose large buffers get huge pages (Qt's own
// byte arrays do not), without a QByteArray in between.
std::string utf8Of(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf8);
    std::string utf8(static_cast<std::size_t>(encoder.requiredSpace(text.size())), '\0');
    char* const end = encoder.appendToBuffer(utf8.data(), text);
    utf8.resize(static_cast<std::size_t>(end - utf8.data()));
    return utf8;
}

}  // namespace

ByteTextEdit::ByteTextEdit(std::shared_ptr<const CodePage> codePage, const QFont& font, QWidget* parent)
    : QsciScintillaBase(parent), codePage_(std::move(codePage)) {
    // The editor's own accessible object counts characters from the start of
    // the text on every update, which stalls typing in a large text.
    ByteTextEditAccessible::install();
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this,
            [this] { ByteTextEditAccessible::notifyCaretMoved(this); });
    // Plain text needs no style bytes: without them a large text takes half
    // the memory and loads faster.
    const long document =
        SendScintilla(SCI_CREATEDOCUMENT, 0UL,
                      static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE | SC_DOCUMENTOPTION_TEXT_LARGE));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    SendScintilla(SCI_SETEOLMODE, SC_EOL_CRLF);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);  // for text dropped in
    SendScintilla(SCI_SETWRAPMODE, SC_WRAP_NONE);
    // Nothing listens to modification events; sending them costs time per
    // keystroke on large texts.
    SendScintilla(SCI_SETMODEVENTMASK, 0);
    // Laying out a very long line is slow; keep the layouts of what is shown.
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    for (unsigned long margin = 0; margin < kMargins; ++margin)
        SendScintilla(SCI_SETMARGINWIDTHN, margin, 0L);
    SendScintilla(SCI_SETMARGINLEFT, 0UL, static_cast<long>(kTextIndent));
    SendScintilla(SCI_USEPOPUP, 0L);
    // Pasting goes through paste(), which is much cheaper on large texts.
    SendScintilla(SCI_CLEARCMDKEY, static_cast<unsigned long>('V' + (SCMOD_CTRL << 16)));
    SendScintilla(SCI_CLEARCMDKEY, static_cast<unsigned long>(SCK_INSERT + (SCMOD_SHIFT << 16)));
    applyFont(font);
    showControlPicturesAsNames();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void ByteTextEdit::applyFont(const QFont& font) {
    const QByteArray family = font.family().toUtf8();
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, family.constData());
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT,
                  static_cast<long>(points * static_cast<double>(SC_FONT_SIZE_MULTIPLIER)));
    SendScintilla(SCI_STYLECLEARALL);
}

template <typename Edit>
void ByteTextEdit::modify(Edit edit) {
    const bool readOnly = isReadOnly();
    if (readOnly) SendScintilla(SCI_SETREADONLY, 0L);
    edit();
    if (readOnly) SendScintilla(SCI_SETREADONLY, 1L);
}

std::string_view ByteTextEdit::bytes(std::string& storage) const {
    return codePage_->ToBytes(utf8Text(), storage);
}

void ByteTextEdit::setBytes(std::string_view bytes) {
    std::string decoded, shown;
    setUtf8Text(WithControlPictures(codePage_->ToText(bytes, decoded), shown));
}

bool ByteTextEdit::isEmpty() const {
    return SendScintilla(SCI_GETLENGTH) == 0;
}

void ByteTextEdit::clear() {
    modify([this] {
        SendScintilla(SCI_CLEARALL);
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    });
}

void ByteTextEdit::setUndoEnabled(bool enabled) {
    SendScintilla(SCI_SETUNDOCOLLECTION, enabled ? 1L : 0L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void ByteTextEdit::setReadOnly(bool readOnly) {
    SendScintilla(SCI_SETREADONLY, readOnly ? 1L : 0L);
}

bool ByteTextEdit::isReadOnly() const {
    return SendScintilla(SCI_GETREADONLY) != 0;
}

// The pictures of control bytes drawn as the editor draws control
// characters: a blob holding the byte's short name.
void ByteTextEdit::showControlPicturesAsNames() {
    for (unsigned char byte = 0; byte <= 0x20; ++byte) {
        const unsigned char control = byte == 0x20 ? 0x7F : byte;
        const std::string picture = ControlPicture(control);
        SendScintilla(SCI_SETREPRESENTATION, picture.c_str(), ControlMnemonic(control));
    }
}

void ByteTextEdit::setHideSelection(bool hide) {
    hideSelection_ = hide;
    SendScintilla(SCI_HIDESELECTION, (hide && !hasFocus()) ? 1L : 0L);
}

std::string_view ByteTextEdit::utf8Text() const {
    const auto length = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
    const auto* text = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return {text, length};
}

void ByteTextEdit::setUtf8Text(std::string_view text) {
    modify([this, text] {
        SendScintilla(SCI_CLEARALL);
        SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(text.size() + 1));
        // Appending takes a length, so a text holding zero bytes goes in whole.
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    });
}

long ByteTextEdit::selectionStartLine() const {
    return SendScintilla(SCI_LINEFROMPOSITION,
                         static_cast<unsigned long>(SendScintilla(SCI_GETSELECTIONSTART)));
}

void ByteTextEdit::selectAll() {
    SendScintilla(SCI_SELECTALL);
}

void ByteTextEdit::goToLine(long line) {
    SendScintilla(SCI_GOTOLINE, static_cast<unsigned long>(line));
}

void ByteTextEdit::moveCursorToEnd() {
    SendScintilla(SCI_DOCUMENTEND);
}

long ByteTextEdit::lineCount() const {
    return SendScintilla(SCI_GETLINECOUNT);
}

long ByteTextEdit::cursorLine() const {
    return SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
}

long ByteTextEdit::cursorColumn() const {
    return SendScintilla(SCI_GETCOLUMN, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
}

QPoint ByteTextEdit::pointAt(long line, long column) const {
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long position = SendScintilla(SCI_FINDCOLUMN, static_cast<unsigned long>(line), column);
    const long x = SendScintilla(SCI_POINTXFROMPOSITION, 0UL, position);
    const long y = SendScintilla(SCI_POINTYFROMPOSITION, 0UL, lineStart);
    return {static_cast<int>(x) + 1, static_cast<int>(y) + lineHeight() / 2};
}

int ByteTextEdit::lineHeight() const {
    return static_cast<int>(SendScintilla(SCI_TEXTHEIGHT, 0UL));
}

void ByteTextEdit::setHorizontalOffset(int pixels) {
    SendScintilla(SCI_SETXOFFSET, static_cast<unsigned long>(pixels));
}

void ByteTextEdit::paste() {
    if (isReadOnly()) return;
    // One conversion and at most one line-break pass, and room made once,
    // instead of the several copies the editor's own paste makes.
    const std::string text = WithCrLfBreaks(utf8Of(QGuiApplication::clipboard()->text()));
    SendScintilla(SCI_BEGINUNDOACTION);
    SendScintilla(SCI_REPLACESEL, 0UL, "");
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH)) + text.size() + 1);
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(text.size()), text.data());
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_SCROLLCARET);
}

void ByteTextEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    QsciScintillaBase::keyPressEvent(event);
}

void ByteTextEdit::mousePressEvent(QMouseEvent* event) {
    leftPressedInside_ =
        event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint());
    QsciScintillaBase::mousePressEvent(event);
}

void ByteTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // The click was reported for the first press; the second one adds none.
    leftPressedInside_ = false;
    QsciScintillaBase::mouseDoubleClickEvent(event);
}

void ByteTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    QsciScintillaBase::mouseReleaseEvent(event);
    const bool click = event->button() == Qt::LeftButton && leftPressedInside_ &&
                       viewport()->rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) leftPressedInside_ = false;
    if (click) emit clicked();
}

void ByteTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool editable = !isReadOnly();
    const bool hasSelection = SendScintilla(SCI_GETSELECTIONEMPTY) == 0;
    auto addAction = [&](const QString& text, QKeySequence::StandardKey key, const std::function<void()>& run,
                         bool enabled) {
        QAction* action = menu.addAction(text, run);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    auto add = [&](const QString& text, QKeySequence::StandardKey key, unsigned int message, bool enabled) {
        addAction(
            text, key, [this, message] { SendScintilla(message); }, enabled);
    };
    if (editable) {
        add(tr("&Undo"), QKeySequence::Undo, SCI_UNDO, SendScintilla(SCI_CANUNDO) != 0);
        menu.addSeparator();
        add(tr("Cu&t"), QKeySequence::Cut, SCI_CUT, hasSelection);
    }
    add(tr("&Copy"), QKeySequence::Copy, SCI_COPY, hasSelection);
    if (editable) {
        addAction(
            tr("&Paste"), QKeySequence::Paste, [this] { paste(); },
            !QGuiApplication::clipboard()->text().isEmpty());
        add(tr("&Delete"), QKeySequence::Delete, SCI_CLEAR, hasSelection);
    }
    menu.addSeparator();
    add(tr("Select &All"), QKeySequence::SelectAll, SCI_SELECTALL, SendScintilla(SCI_GETLENGTH) > 0);
    if (!actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(actions());
    }
    menu.exec(event->globalPos());
}

void ByteTextEdit::focusInEvent(QFocusEvent* event) {
    QsciScintillaBase::focusInEvent(event);
    if (hideSelection_) SendScintilla(SCI_HIDESELECTION, 0L);
}

void ByteTextEdit::focusOutEvent(QFocusEvent* event) {
    QsciScintillaBase::focusOutEvent(event);
    if (hideSelection_) SendScintilla(SCI_HIDESELECTION, 1L);
}

bool ByteTextEdit::focusNextPrevChild(bool next) {
    // Tab moves the focus on rather than typing a tab.
    return QWidget::focusNextPrevChild(next);
}

}  // namespace hexlines
