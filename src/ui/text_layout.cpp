/*
 * Cuts a row of bytes into cells and measures them. forEachCell asks cellAt for the cell at a
 * byte, then moves on by its length and width, so each cell follows from the place of the one
 * before it. Widths of characters and marks are measured once and kept in maps that const methods
 * fill, so two threads must not share a layout without a lock. The font is fixed in the
 * constructor, and those widths hold for it alone.
 */
#include "text_layout.h"

#include <QChar>
#include <QFontInfo>
#include <cmath>
#include <cstring>

#include "ui/control_pictures.h"

namespace hexlines {
namespace {

constexpr int kTabCells = 8;
constexpr double kMarkPadding = 4.0;  // pixels around a mark's text

// True when a byte of the eight in `word` lies outside 0x20-0x7E.
bool HasNonPlainByte(std::uint64_t word) {
    // Tests eight bytes at once by moving each verdict into the byte's high bit. Borrows and
    // carries can spoil a neighbour's bit, but they start at a byte that is itself outside the
    // range, so the answer for the whole word is right.
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    // 0x1F - 0x20 wraps to 0xFF and sets the bit; 0x20 gives 0 and does not. Masking with ~word
    // leaves bytes from 0x80 up to the other test.
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighBits;
    const std::uint64_t aboveOrAt7F = (word + kOnes * (0x80 - 0x7F)) | word;  // high bit set for >= 0x7F
    return ((below20 | aboveOrAt7F) & kHighBits) != 0;
}

bool IsZeroWidth(char32_t codePoint) {
    // These are Hangul vowels and final consonants that join the syllable before them. Unicode
    // classes them as letters, so the category test below would miss them.
    if ((codePoint >= 0x1160 && codePoint <= 0x11FF) || (codePoint >= 0xD7B0 && codePoint <= 0xD7FF))
        return true;
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
           category == QChar::Other_Format;
}

}  // namespace

std::size_t PlainAsciiPrefix(std::string_view bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        // memcpy reads the word at any alignment. Byte order does not matter, as the test asks
        // just whether some byte fails.
        std::memcpy(&word, bytes.data() + i, sizeof word);
        // The loop below finds the exact byte, and also takes a tail of fewer than eight. Eleven
        // printable bytes and a tab give 8 here and 3 there.
        if (HasNonPlainByte(word)) break;
    }
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x7E) ++i;
    return i;
}

// The cell width is measured with metrics_, so metrics_ must stay declared before cellWidth_. An
// advance of 7.8 pixels becomes 499 units.
TextLayout::TextLayout(const QFont& font, std::shared_ptr<const CodePage> codePage)
    : font_(font),
      markFont_(font),
      metrics_(font),
      markMetrics_(font),
      codePage_(std::move(codePage)),
      cellWidth_(std::llround(metrics_.horizontalAdvance(QLatin1Char('0')) * kUnit)) {
    markFont_.setPixelSize(std::max(7, QFontInfo(font).pixelSize() - 3));
    // Metrics do not follow later changes of a font, so they are taken again after the new size is
    // set.
    markMetrics_ = QFontMetricsF(markFont_);
    rawFont_ = QRawFont::fromFont(font_);
    // The glyph table then stays at zeros, so callers have to check rawFont() before they use
    // asciiGlyph.
    if (!rawFont_.isValid()) return;
    QString ascii;
    for (char c = 0x20; c < 0x7F; ++c) ascii += QLatin1Char(c);
    const QList<quint32> found = rawFont_.glyphIndexesForString(ascii);
    for (qsizetype i = 0; i < found.size() && i < static_cast<qsizetype>(asciiGlyphs_.size()); ++i) {
        asciiGlyphs_[static_cast<std::size_t>(i)] = found[i];
    }
}

// Has to agree with the length of textOf. A character above U+FFFF, such as U+1F600, is a
// surrogate pair and counts 2.
std::int64_t TextLayout::utf16Length(const Cell& cell) {
    if (cell.kind == Kind::kPlainRun) return static_cast<std::int64_t>(cell.length);
    return cell.kind == Kind::kCharacter && cell.codePoint > 0xFFFF ? 2 : 1;
}

TextLayout::Cell TextLayout::cellAt(std::string_view row, std::size_t byte, Fixed x) const {
    // Runs are cut into pieces, so that a cell of a long row is found
    // without scanning the rest of the row.
    const std::size_t plain = PlainAsciiPrefix(row.substr(byte, kLongestRun));
    // The caller must pass a byte inside the row, since row[byte] is read below. A run of 10000
    // bytes comes as cells of 4096, 4096 and 1808.
    if (plain > 0) return {byte, plain, Kind::kPlainRun, 0, static_cast<Fixed>(plain) * cellWidth_};
    const auto first = static_cast<unsigned char>(row[byte]);
    if (first == '\t') {
        const Fixed tab = kTabCells * cellWidth_;
        // With cells of 512 units a tab stop is 4096. At x 1000 the tab is 3096 wide; at x 4096,
        // already on a stop, it is a full 4096, so its width is never zero.
        return {byte, 1, Kind::kTab, U'\t', (x / tab + 1) * tab - x};
    }
    if (first < 0x20 || first == 0x7F)
        return {byte, 1, Kind::kControlMark, first, markWidth(Kind::kControlMark, first)};
    const CodePage::Character character = codePage_->FirstCharacter(row.substr(byte));
    // One byte is taken and the next is tried as a new start. A valid character must have a length
    // of at least 1, or forEachCell would not move on.
    if (!character.valid) return {byte, 1, Kind::kByteMark, first, markWidth(Kind::kByteMark, first)};
    return {byte, character.length, Kind::kCharacter, character.codePoint,
            characterWidth(character.codePoint)};
}

TextLayout::Fixed TextLayout::characterWidth(char32_t codePoint) const {
    const auto known = characterWidths_.find(codePoint);
    if (known != characterWidths_.end()) return known->second;
    Fixed width = 0;
    if (!IsZeroWidth(codePoint)) {
        // Faces stand in for characters the font lacks, with widths of their
        // own; one or two whole cells keep the columns aligned.
        const char32_t text[] = {codePoint};
        const double advance = metrics_.horizontalAdvance(QString::fromUcs4(text, 1)) * kUnit;
        // With cells of 512 units the limit is 768: an advance of 900 takes two cells, 700 takes
        // one.
        width = advance > 1.5 * static_cast<double>(cellWidth_) ? 2 * cellWidth_ : cellWidth_;
    }
    characterWidths_.emplace(codePoint, width);
    return width;
}

TextLayout::Fixed TextLayout::markWidth(Kind kind, char32_t byte) const {
    // The added bit keeps the kinds apart: a byte mark for 0x80 has the key 0x180.
    const std::uint32_t key = (kind == Kind::kByteMark ? 0x100U : 0U) | byte;
    const auto known = markWidths_.find(key);
    if (known != markWidths_.end()) return known->second;
    const double width = markMetrics_.horizontalAdvance(markText(kind, byte)) + 2 * kMarkPadding;
    // Marks are whole pixels wide: text of 15.3 pixels with its padding is 23.3, so 24 pixels or
    // 1536 units.
    const Fixed fixed = std::llround(std::ceil(width) * kUnit);
    markWidths_.emplace(key, fixed);
    return fixed;
}

QString TextLayout::markText(Kind kind, char32_t byte) {
    if (kind == Kind::kControlMark)
        return QString::fromLatin1(ControlMnemonic(static_cast<unsigned char>(byte)));
    // toUpper applies to the digits and not to the x, so 0xab reads "xAB".
    return QLatin1Char('x') +
           QString::number(static_cast<uint>(byte), 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

QString TextLayout::textOf(std::string_view row, const Cell& cell) {
    switch (cell.kind) {
        case Kind::kPlainRun:
            return QString::fromLatin1(row.data() + cell.byte, static_cast<qsizetype>(cell.length));
        case Kind::kTab:
            return QStringLiteral("\t");
        case Kind::kControlMark: {
            const std::string picture = ControlPicture(static_cast<unsigned char>(cell.codePoint));
            return QString::fromUtf8(picture.data(), static_cast<qsizetype>(picture.size()));
        }
        case Kind::kByteMark:
            // The byte's value is lost here; text made from the cell cannot be turned back into
            // it.
            return QString(QChar::ReplacementCharacter);
        case Kind::kCharacter: {
            const char32_t text[] = {cell.codePoint};
            return QString::fromUcs4(text, 1);
        }
    }
    return {};
}

}  // namespace hexlines
