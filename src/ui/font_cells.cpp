#include "font_cells.h"

#include <QChar>
#include <QFontInfo>
#include <cmath>

#include "ui/control_pictures.h"

namespace hexlines {
namespace {

constexpr double kMarkPadding = 4.0;  // pixels around a mark's text

bool IsZeroWidth(char32_t codePoint) {
    if ((codePoint >= 0x1160 && codePoint <= 0x11FF) || (codePoint >= 0xD7B0 && codePoint <= 0xD7FF))
        return true;
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
           category == QChar::Other_Format;
}

}  // namespace

FontCells::FontCells(const QFont& font)
    : font_(font),
      markFont_(font),
      metrics_(font),
      markMetrics_(font),
      cellWidth_(std::llround(metrics_.horizontalAdvance(QLatin1Char('0')) * kFixedUnit)) {
    markFont_.setPixelSize(std::max(7, QFontInfo(font).pixelSize() - 3));
    markMetrics_ = QFontMetricsF(markFont_);
    rawFont_ = QRawFont::fromFont(font_);
    if (!rawFont_.isValid()) return;
    QString ascii;
    for (char c = 0x20; c < 0x7F; ++c) ascii += QLatin1Char(c);
    const QList<quint32> found = rawFont_.glyphIndexesForString(ascii);
    for (qsizetype i = 0; i < found.size() && i < static_cast<qsizetype>(asciiGlyphs_.size()); ++i) {
        asciiGlyphs_[static_cast<std::size_t>(i)] = found[i];
    }
}

Fixed FontCells::CharacterWidth(char32_t codePoint) const {
    if (IsZeroWidth(codePoint)) return 0;
    const int cells = UnicodeCells(codePoint);
    // A character the face has no glyph for is drawn by a fallback face of
    // the system's, which is not asked: a row of random bytes holds hundreds
    // of thousands of different characters, and asking costs microseconds
    // each. Wide characters are two cells in any face.
    if (cells == 2 || !rawFont_.isValid() || !rawFont_.supportsCharacter(codePoint))
        return cells * cellWidth_;
    // The face's own glyph decides, so that a Korean face's wide Greek or
    // box drawing keeps two cells.
    return glyphAdvance(codePoint) * kFixedUnit > 1.5 * static_cast<double>(cellWidth_) ? 2 * cellWidth_
                                                                                        : cellWidth_;
}

double FontCells::glyphAdvance(char32_t codePoint) const {
    const auto known = glyphAdvances_.find(codePoint);
    if (known != glyphAdvances_.end()) return known->second;
    const char32_t text[] = {codePoint};
    const double advance = metrics_.horizontalAdvance(QString::fromUcs4(text, 1));
    glyphAdvances_.emplace(codePoint, advance);
    return advance;
}

Fixed FontCells::MarkWidth(CellKind kind, unsigned char byte) const {
    const std::uint32_t key = static_cast<std::uint32_t>(kind) << 8 | byte;
    const auto known = markWidths_.find(key);
    if (known != markWidths_.end()) return known->second;
    const double width = markMetrics_.horizontalAdvance(markText(kind, byte)) + 2 * kMarkPadding;
    const Fixed fixed = std::llround(std::ceil(width) * kFixedUnit);
    markWidths_.emplace(key, fixed);
    return fixed;
}

QString FontCells::markText(CellKind kind, unsigned char byte) {
    if (kind == CellKind::kControlMark) return QString::fromLatin1(ControlMnemonic(byte));
    if (kind == CellKind::kBomMark) return QString::fromLatin1(kByteOrderMarkName);
    return QLatin1Char('x') +
           QString::number(static_cast<uint>(byte), 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

}  // namespace hexlines
