/*
 * Cuts a row of bytes into cells (plain runs, tabs, marks, characters), measures them in Fixed
 * units and writes them out as UTF-16. SegmentAt decides what stands at a byte and CellAt adds its
 * width, while SkipCells passes over many cells at once and returns only the byte and x it
 * reached. SkipCells adds up widths by table, through SkipCellsInBulk where the code page allows
 * it, and both leave what the tables cannot answer to SkipLongerCell. The tables are filled on
 * first need from the code page and the metrics, inside const methods, and kept for later calls.
 * Positions are carried along as x because a tab's width depends on where it begins.
 */
#include "text_view/cell_layout.h"

#include <utf8proc.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "span_widths.h"

namespace hexlines {
namespace {

// True when a byte of the eight in `word` lies outside 0x20-0x7E.
bool HasNonPlainByte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    // A borrow or carry between bytes cannot falsify the answer: only a byte below 0x20 borrows
    // and only 0xFF carries, and either is itself outside the range, so the result is already
    // true.
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighBits;
    const std::uint64_t aboveOrAt7F = (word + kOnes * (0x80 - 0x7F)) | word;  // high bit set for >= 0x7F
    return ((below20 | aboveOrAt7F) & kHighBits) != 0;
}

constexpr char16_t kControlPictures = 0x2400;  // U+2400 + byte: the byte's picture
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kReplacementCharacter = 0xFFFD;

}  // namespace

// Zero-width and unprintable code points count as one cell too, so the result is never 0.
int UnicodeCells(char32_t codePoint) {
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(codePoint)) == 2 ? 2 : 1;
}

// Whole words are skipped while all eight bytes are plain; the byte loop then finds the exact end,
// in the word that failed or in the last few bytes. For "abcdefghi" and a tab, the first word
// takes 8, the loop takes the "i" and the result is 9.
std::size_t PlainAsciiPrefix(std::string_view bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (HasNonPlainByte(word)) break;
    }
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x7E) ++i;
    return i;
}

CellLayout::CellLayout(std::shared_ptr<const CodePage> codePage, const CellMetrics& metrics)
    : codePage_(std::move(codePage)), metrics_(metrics), cellWidth_(metrics.CellWidth()) {}

// Needs `byte` inside the row, as row[byte] is read once no plain run is found. The width stays 0
// for CellAt to fill in. A run is cut at kLongestRun, so a long plain stretch comes back as
// several cells.
Cell CellLayout::SegmentAt(std::string_view row, std::size_t byte) const {
    const std::size_t plain = PlainAsciiPrefix(row.substr(byte, kLongestRun));
    if (plain > 0) return {byte, plain, CellKind::kPlainRun, 0, 0};
    const auto first = static_cast<unsigned char>(row[byte]);
    // Tested before the control bytes, since a tab is also below 0x20 and would otherwise become a
    // mark.
    if (first == '\t') return {byte, 1, CellKind::kTab, U'\t', 0};
    if (first < 0x20 || first == 0x7F) return {byte, 1, CellKind::kControlMark, first, 0};
    const CodePage::Character character = codePage_->FirstCharacter(row.substr(byte));
    // Bytes that form no character are taken one at a time, so the next call can find a valid
    // character right behind this one.
    if (!character.valid) return {byte, 1, CellKind::kByteMark, first, 0};
    // Zero-width wherever it stands, it would leave nothing to see or to
    // put the caret beside.
    if (character.codePoint == kByteOrderMark)
        return {byte, character.length, CellKind::kBomMark, kByteOrderMark, 0};
    return {byte, character.length, CellKind::kCharacter, character.codePoint, 0};
}

Cell CellLayout::CellAt(std::string_view row, std::size_t byte, Fixed x) const {
    Cell cell = SegmentAt(row, byte);
    switch (cell.kind) {
        case CellKind::kPlainRun:
            cell.width = static_cast<Fixed>(cell.length) * cellWidth_;
            break;
        case CellKind::kTab:
            // The only width that depends on x: the same tab is narrower the closer x is to the
            // next stop.
            cell.width = NextTabStop(x) - x;
            break;
        case CellKind::kControlMark:
        case CellKind::kByteMark:
            cell.width = metrics_.MarkWidth(cell.kind, static_cast<unsigned char>(cell.codePoint));
            break;
        case CellKind::kCharacter:
            cell.width = characterWidth(cell.codePoint);
            break;
        case CellKind::kBomMark:
            cell.width = characterWidth(kByteOrderMark);
            break;
    }
    return cell;
}

const CellLayout::ByteWidths& CellLayout::byteWidths() const {
    if (byteWidths_) return *byteWidths_;
    auto widths = std::make_unique<ByteWidths>();
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        const char alone[] = {static_cast<char>(byte)};
        // Bytes that may lead a longer character are left out, as their width depends on what
        // follows; so are tabs, which depend on x. The others are measured through CellAt as a row
        // of one byte, so that skipping and CellAt agree.
        widths->alone[byte] = byte == '\t' || codePage_->MayStartLongerCharacter(byte)
                                  ? ByteWidths::kNotAlone
                                  : CellAt(std::string_view(alone, 1), 0, 0).width;
        widths->mark[byte] = metrics_.MarkWidth(CellKind::kByteMark, byte);
    }
    // UTF-8's lead bytes tell their lengths; a code page without lead
    // bytes has none to tell.
    bool leadsTellLengths = true;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool alone = widths->alone[byte] != ByteWidths::kNotAlone;
        // `counted` has a real width for every byte, with the mark's standing in where the byte is
        // not alone, so that it can be described by steps below.
        widths->counted[byte] = alone ? widths->alone[byte] : widths->mark[byte];
        if (!alone && byte != '\t' && !codePage_->IsUtf8()) leadsTellLengths = false;
    }
    // A tab's width comes from the tab spacing, not from here. Repeating its neighbour's value
    // avoids a needless step at the tab.
    widths->counted['\t'] = widths->counted['\t' - 1];
    // A byte's width is `base` plus the deltas of all steps up to it. If control marks are 10 wide
    // and plain bytes 7, base is 10 and the step at 0x20 has delta -3, so 'A' gives 10 - 3 = 7.
    widths->base = widths->counted[0];
    for (unsigned byte = 1; byte < 256; ++byte) {
        if (widths->counted[byte] == widths->counted[byte - 1]) continue;
        widths->steps.push_back(static_cast<std::uint8_t>(byte));
        widths->deltas.push_back(widths->counted[byte] - widths->counted[byte - 1]);
    }
    widths->inBulk = leadsTellLengths && widths->steps.size() <= SpanWidths::kMostSteps;
    byteWidths_ = std::move(widths);
    return *byteWidths_;
}

// Widths up to U+FFFF are asked of the metrics once and kept, -1 standing for one not asked yet;
// those above are asked each time. The byte order mark gets its mark's width, which CellAt relies
// on.
Fixed CellLayout::characterWidth(char32_t codePoint) const {
    if (codePoint > 0xFFFF) return metrics_.CharacterWidth(codePoint);
    if (bmpWidths_.empty()) bmpWidths_.assign(0x10000, -1);
    std::int32_t& width = bmpWidths_[codePoint];
    if (width < 0)
        width =
            static_cast<std::int32_t>(codePoint == kByteOrderMark ? metrics_.MarkWidth(CellKind::kBomMark, 0)
                                                                  : metrics_.CharacterWidth(codePoint));
    return width;
}

Fixed CellLayout::NextTabStop(Fixed x) const {
    // Qualified to reach the free function, which this member's name hides.
    return hexlines::NextTabStop(x, kTabCells * cellWidth_);
}

// Moves `byte` and `x` past one cell that the table of single bytes cannot answer. Returns false,
// with both unchanged, only when a character reaches past `end`. Needs byte < end.
bool CellLayout::SkipLongerCell(std::string_view row, std::size_t& byte, std::size_t end, Fixed& x) const {
    const auto first = static_cast<unsigned char>(row[byte]);
    if (first == '\t') {
        x = NextTabStop(x);
        ++byte;
        return true;
    }
    if (!codePage_->IsUtf8() && byte + 2 <= end) {
        // A double-byte code page's characters are met again and again:
        // their widths kept by their two bytes.
        if (pairWidths_.empty()) pairWidths_.assign(0x10000, kPairNotKnown);
        // The index is the first byte times 256 plus the second: 0x81 0x40 is kept at 0x8140.
        std::int32_t& kept = pairWidths_[std::size_t{first} << 8 | static_cast<unsigned char>(row[byte + 1])];
        if (kept == kPairNotKnown) {
            // Two bytes that are no character may begin a longer one.
            const CodePage::Character pair = codePage_->FirstCharacter(row.substr(byte, 2));
            kept = pair.valid && pair.length == 2 ? static_cast<std::int32_t>(characterWidth(pair.codePoint))
                                                  : kPairNoCharacter;
        }
        // Both kPairNotKnown and kPairNoCharacter must stay negative, or they would be added to x
        // as widths.
        if (kept >= 0) {
            x += kept;
            byte += 2;
            return true;
        }
    }
    // Decodes from the row rather than only up to `end`, so that a character cut by `end` is
    // recognised as crossing it and not measured as a broken byte. A three-byte character at 10
    // with `end` at 12 returns false.
    const CodePage::Character character = codePage_->FirstCharacter(row.substr(byte, 4));
    if (!character.valid) {
        x += byteWidths().mark[first];
        ++byte;
        return true;
    }
    if (byte + character.length > end) return false;
    x += characterWidth(character.codePoint);
    byte += character.length;
    return true;
}

// Returns where it stopped and the x there. The byte is short of `end` when a character crosses
// it, so callers cannot assume that `end` was reached.
std::pair<std::size_t, Fixed> CellLayout::SkipCells(std::string_view row, std::size_t byte, std::size_t end,
                                                    Fixed x) const {
    const ByteWidths& widths = byteWidths();
    end = std::min(end, row.size());
    if (widths.inBulk) return SkipCellsInBulk(row, byte, end, x);
    const auto* bytes = reinterpret_cast<const unsigned char*>(row.data());
    constexpr std::size_t kBlock = 8;
    constexpr std::size_t kRunAtLeast = 64;
    bool runTried = false;
    while (byte < end) {
        // Eight at a time while each is a cell of its own: one that is not
        // makes the sum negative.
        while (byte + kBlock <= end) {
            Fixed sum = 0;
            for (std::size_t i = 0; i < kBlock; ++i) sum += widths.alone[bytes[byte + i]];
            // Relies on kNotAlone being so far below zero that the widths of seven other bytes
            // cannot lift the sum back to zero.
            if (sum < 0) break;
            x += sum;
            byte += kBlock;
            // The rest as a run of one byte (a row of zeros), counted: its
            // bytes are all one when it equals itself moved by one. Tried
            // once a call, so that a long run that ends short of `end`
            // costs one comparison, not one every eight bytes.
            const std::size_t rest = end - byte;
            if (!runTried && rest >= kRunAtLeast && bytes[byte] == bytes[byte - 1]) {
                runTried = true;
                // Compares [byte - 1, end - 1) with [byte, end), so nothing at or past `end` is
                // read. The byte before was just summed, which shows that the repeated one is
                // alone.
                if (std::memcmp(bytes + byte - 1, bytes + byte, rest) == 0) {
                    x += static_cast<Fixed>(rest) * widths.alone[bytes[byte]];
                    byte = end;
                }
            }
        }
        // One at a time up to the one that is not alone, which ended the
        // eight.
        for (; byte < end && widths.alone[bytes[byte]] != ByteWidths::kNotAlone; ++byte)
            x += widths.alone[bytes[byte]];
        if (byte >= end || !SkipLongerCell(row, byte, end, x)) break;
    }
    return {byte, x};
}

// `byte` must not be past `end`: the difference is unsigned and would wrap to a huge run length.
std::pair<std::size_t, Fixed> CellLayout::SkipCellsInBulk(std::string_view row, std::size_t byte,
                                                          std::size_t end, Fixed x) const {
    const ByteWidths& widths = byteWidths();
    const auto* bytes = reinterpret_cast<const unsigned char*>(row.data());
    // A run of one byte to `end` (a row of zeros) counted at once: its bytes
    // are all one when it equals itself moved by one.
    constexpr std::size_t kRunAtLeast = 64;
    // Looking at the byte 63 places on rejects most ordinary text before the whole comparison is
    // paid for.
    if (end - byte >= kRunAtLeast && bytes[byte] == bytes[byte + kRunAtLeast - 1] &&
        widths.alone[bytes[byte]] != ByteWidths::kNotAlone &&
        std::memcmp(bytes + byte, bytes + byte + 1, end - byte - 1) == 0)
        return {end, x + static_cast<Fixed>(end - byte) * widths.alone[bytes[byte]]};
    SpanWidths span;
    span.counted = widths.counted.data();
    span.base = widths.base;
    span.steps = widths.steps.data();
    span.deltas = widths.deltas.data();
    span.stepCount = widths.steps.size();
    span.tabSpacing = kTabCells * cellWidth_;
    span.utf8 = codePage_->IsUtf8();
    // Sized before its pointer is taken; otherwise characterWidth, called back during the sum,
    // would allocate the table and leave `span` with the old pointer.
    if (bmpWidths_.empty()) bmpWidths_.assign(0x10000, -1);
    span.bmpWidths = bmpWidths_.data();
    // Captures nothing; the layout comes back through `context`, set to `this` below.
    span.characterWidth = [](const void* layout, char32_t codePoint) {
        return static_cast<const CellLayout*>(layout)->characterWidth(codePoint);
    };
    span.context = this;
    while (byte < end) {
        const SpanEnd summed = SumSpanWidths(row, byte, end, x, span);
        // No progress means the sum could not take the next cell, so one is taken below or the
        // loop ends; without that it would spin.
        if (summed.byte > byte) {
            byte = summed.byte;
            x = summed.x;
            continue;
        }
        // The row's last bytes, or a character that crosses the end: a
        // cell at a time.
        if (widths.alone[bytes[byte]] != ByteWidths::kNotAlone) {
            x += widths.alone[bytes[byte]];
            ++byte;
        } else if (!SkipLongerCell(row, byte, end, x)) {
            break;
        }
    }
    return {byte, x};
}

// Has to agree with what WriteUtf16 writes for each kind, as it tells how much room a cell needs.
std::int64_t CellLayout::Utf16Length(const Cell& cell) {
    if (cell.kind == CellKind::kPlainRun) return static_cast<std::int64_t>(cell.length);
    return cell.kind == CellKind::kCharacter && cell.codePoint > 0xFFFF ? 2 : 1;
}

// `out` needs room for Utf16Length(cell) units; the result points behind the last one written, and
// no terminator is added.
char16_t* CellLayout::WriteUtf16(std::string_view row, const Cell& cell, char16_t* out) {
    switch (cell.kind) {
        case CellKind::kPlainRun:
            for (std::size_t i = 0; i < cell.length; ++i)
                *out++ = static_cast<char16_t>(static_cast<unsigned char>(row[cell.byte + i]));
            return out;
        case CellKind::kTab:
            *out++ = u'\t';
            return out;
        case CellKind::kControlMark:
            *out++ = cell.codePoint == 0x7F ? kDeletePicture
                                            : static_cast<char16_t>(kControlPictures + cell.codePoint);
            return out;
        case CellKind::kByteMark:
            *out++ = kReplacementCharacter;
            return out;
        case CellKind::kBomMark:
            *out++ = static_cast<char16_t>(kByteOrderMark);
            return out;
        case CellKind::kCharacter:
            if (cell.codePoint > 0xFFFF) {
                // U+1F600 leaves 0xF600: its upper bits 0x3D give 0xD83D and its lower ten bits
                // 0x200 give 0xDE00.
                const char32_t above = cell.codePoint - 0x10000;
                *out++ = static_cast<char16_t>(0xD800 + (above >> 10));
                *out++ = static_cast<char16_t>(0xDC00 + (above & 0x3FF));
            } else {
                *out++ = static_cast<char16_t>(cell.codePoint);
            }
            return out;
    }
    return out;
}

}  // namespace hexlines
