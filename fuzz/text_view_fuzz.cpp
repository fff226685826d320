// Random keys, edits, selections, undo and redo on a text area's editing
// core, checked against a naive model: the bytes as a plain string, the
// text a screen reader reads made afresh by a full scan, and every
// character boundary found by walking each row from its start. And a long
// row made of the input, summed in bulk, ends where a walk of its cells
// ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "text_view/byte_search.h"
#include "text_view/edit_session.h"
#include "text_view/row_geometry.h"

namespace {

using namespace hexlines;

// Widths for the editing session. Each is above zero, so no two boundaries in a row share an x and
// the way from byte to x and back can be checked exactly.
class UnitCells final : public CellMetrics {
public:
    Fixed CellWidth() const override { return 64; }
    Fixed CharacterWidth(char32_t c) const override { return c >= 0x1100 ? 128 : 64; }
    // Gives 128, 192 or 256 by the byte, so a mark measured with the wrong byte is likely to shift
    // what follows it.
    Fixed MarkWidth(CellKind, unsigned char byte) const override { return 64 * (2 + byte % 3); }
};

// Widths the vector pass sums in bulk: a few steps among the 256 bytes.
class SteppedCells final : public CellMetrics {
public:
    Fixed CellWidth() const override { return 64; }
    Fixed CharacterWidth(char32_t c) const override {
        // Characters of no width must add nothing to the sum while still taking up bytes.
        if (c >= 0x300 && c < 0x370) return 0;
        return c >= 0x1100 ? 128 : 64;
    }
    Fixed MarkWidth(CellKind kind, unsigned char byte) const override {
        return kind == CellKind::kControlMark && byte >= 0x08 && byte < 0x10 ? 130 : 190;
    }
};

// Builds one row longer than two checkpoint spacings by repeating the input, then compares two
// ways of finding its end: the geometry's XOf and a walk over each cell.
void CheckLongRow(const std::uint8_t* data, std::size_t size, std::shared_ptr<const CodePage> codePage) {
    if (size == 0) return;
    std::string row;
    while (row.size() < 2 * RowGeometry::kCheckpointSpacing + 64)
        row.append(reinterpret_cast<const char*>(data), size);
    // Rows break only at CR LF, so without CRs the text stays one row, and LFs may remain in it.
    std::erase(row, '\r');  // one row
    // Removing the CRs may leave too little; an input of CRs alone leaves an empty row.
    if (row.size() < 2 * RowGeometry::kCheckpointSpacing) return;
    SteppedCells cells;
    EditSession session(std::move(codePage), cells);
    session.SetBytes(row);
    // The callback returns true for each cell so that the walk goes on to the end of the row.
    const Fixed end = session.Layout().ForEachCell(row, 0, 0, [](const Cell&, Fixed) { return true; });
    Check(session.Geometry().XOf(0, row.size()) == end);
}

// The rows' bytes and where each starts, split at CR LF only.
struct NaiveRows {
    // Starts with one empty row at 0, so an empty text has one row and a text ending in CR LF has
    // an empty last row.
    std::vector<std::size_t> starts{0};
    std::vector<std::string> rows{""};
    explicit NaiveRows(const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // At the last byte compare sees one byte only, so a CR at the very end is no break.
            // "a\r\nb" gives the rows "a" and "b" with starts 0 and 3.
            if (text.compare(i, 2, "\r\n") == 0) {
                rows.emplace_back();
                starts.push_back(i + 2);
                ++i;
            } else {
                rows.back() += text[i];
            }
        }
    }
};

void AppendUtf16(char32_t c, std::u16string& out) {
    if (c > 0xFFFF) {
        // U+1F600 less 0x10000 is 0xF600: its upper bits give 0xD83D and its low ten bits 0xDE00.
        out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// The accessible text and every boundary (a position the caret may take).
struct Naive {
    std::u16string text;
    std::set<std::size_t> boundaries;
    std::vector<std::int64_t> offsetOfBoundary;  // parallel to the sorted boundaries
    // Walks each row from its start, since in a multi-byte code page where a character begins
    // depends on the bytes before it. A CR LF becomes one LF in the text, and no boundary is put
    // between its two bytes.
    Naive(const std::string& bytes, const CodePage& codePage) {
        const NaiveRows rows(bytes);
        for (std::size_t r = 0; r < rows.rows.size(); ++r) {
            if (r > 0) text += u'\n';
            const std::string& row = rows.rows[r];
            for (std::size_t i = 0; i < row.size();) {
                boundaries.insert(rows.starts[r] + i);
                const auto b = static_cast<unsigned char>(row[i]);
                if (b >= 0x20 && b < 0x7F) {
                    text += static_cast<char16_t>(b);
                    ++i;
                } else if (b == '\t') {
                    text += u'\t';
                    ++i;
                } else if (b < 0x20 || b == 0x7F) {
                    // Each control byte is read as one symbol, 0x01 as U+2401. A lone CR or LF
                    // comes here too, because only the pair breaks a row.
                    text += b == 0x7F ? u'\u2421' : static_cast<char16_t>(0x2400 + b);
                    ++i;
                } else {
                    const CodePage::Character c = codePage.FirstCharacter(std::string_view(row).substr(i));
                    if (c.valid) {
                        AppendUtf16(c.codePoint, text);
                        i += c.length;
                    } else {
                        // An invalid byte stands for itself: one U+FFFD, one step, and a boundary
                        // on either side.
                        text += u'\uFFFD';
                        ++i;
                    }
                }
            }
            // The row's end is a boundary as well, and the only one an empty row has.
            boundaries.insert(rows.starts[r] + row.size());
        }
    }
};

// A brace list has no ending NUL, so sizeof counts exactly the bytes to draw from.
const char kAlphabet[] = {'a',    'b',    ' ',    '.',    '\r',   '\n',   '\t',   '\x01', '\x7F',
                          '\xC3', '\xA9', '\xED', '\x95', '\x9C', '\xF0', '\x9F', '\x98', '\x80',
                          '\xFF', '\xB0', 'A',    '\xC7', '\xEF', '\xBB', '\xBF'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    // Past the end it gives 0, so a step begun on the last byte still gets all its values.
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    // Static, so each code page is made once and shared by all later runs.
    static const auto utf8 = std::make_shared<const CodePage>("UTF-8");
    static const auto cp949 = std::make_shared<const CodePage>("949");
    const auto codePage = next() % 2 == 0 ? utf8 : cp949;
    CheckLongRow(data, size, codePage);
    UnitCells cells;
    // Offset marks every few bytes, so that short texts use them too.
    EditSession session(codePage, cells, 1 + next() % 4);
    session.SetReportTexts(true);
    // The accessible text after the step before; a new session is empty.
    std::u16string before = u"";
    while (at < size) {
        const std::uint8_t op = next();
        EditUpdate update;
        // Positions are drawn modulo textSize + 1, so the end of the text can be picked and an
        // empty text does not divide by zero.
        const std::size_t textSize = session.Buffer().Size();
        switch (op % 5) {
            case 0:
            case 1:
                update = session.Perform(static_cast<EditAction>(next() % 32), 1 + next() % 4);
                break;
            case 2: {
                std::string bytes;
                for (std::size_t n = next() % 6; n > 0; --n) bytes += kAlphabet[next() % sizeof kAlphabet];
                update = session.ReplaceSelection(
                    bytes, op & 0x80 ? TextBuffer::Merge::kTyping : TextBuffer::Merge::kNone);
                break;
            }
            case 3:
                // An end may fall inside a character or between a CR and its LF; the checks below
                // want both caret and anchor on boundaries all the same.
                update = session.Select(next() % (textSize + 1), next() % (textSize + 1));
                break;
            case 4:
                if ((op & 0x40) != 0) {  // a drag within the area: the selected bytes, moved
                    const std::string old(session.Buffer().Bytes());
                    const std::size_t from = session.SelectionStart(), to = session.SelectionEnd();
                    // Brought to a boundary first, so that the model and the session use the same
                    // target and no character is split.
                    const std::size_t target = session.Moves().BoundaryAtOrBefore(next() % (textSize + 1));
                    update = session.MoveSelection(target);
                    std::string expected = old;
                    // A target within the selection or at either of its ends leaves the text as it
                    // was.
                    if (target < from || target > to) {
                        expected.erase(from, to - from);
                        // A target behind the selection moves left by the bytes erased. In
                        // "abcdef", moving bytes 1 to 3 to target 5 erases to "adef" and inserts
                        // at 3, giving "adebcf".
                        expected.insert(target > to ? target - (to - from) : target, old, from, to - from);
                    }
                    Check(session.Buffer().Bytes() == expected);
                    break;
                }
                update = session.SelectWordsBetween(next() % (textSize + 1), next() % (textSize + 1));
                break;
        }
        {
            // A search around the gap where the edit left it (before
            // Bytes() moves it) agrees with a naive one.
            const TextBuffer& buffer = session.Buffer();
            std::string text = buffer.Copy(0, buffer.Size()), needle;
            for (std::size_t n = 1 + next() % 3; n > 0; --n) needle += kAlphabet[next() % sizeof kAlphabet];
            const bool matchCase = next() % 2 == 0;
            const std::size_t from = next() % (text.size() + 1);
            const ByteSearch search(needle, matchCase);
            // Folds ASCII letters only, in text and needle alike. It comes after search is built,
            // so ByteSearch gets the needle as drawn and must do its own folding.
            if (!matchCase) {
                for (std::string* s : {&text, &needle})
                    for (char& c : *s)
                        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
            }
            Check(search.Forward(buffer, from) == text.find(needle, from));
            // The match must end at or before from, so the last start allowed is from less the
            // needle's length. The test ahead of it keeps that subtraction from wrapping.
            Check(search.Backward(buffer, from) ==
                  (from < needle.size() ? std::string::npos : text.rfind(needle, from - needle.size())));
        }
        const std::string bytes(session.Buffer().Bytes());
        const Naive naive(bytes, *codePage);
        // The caret and the anchor stand on boundaries.
        Check(naive.boundaries.count(session.Cursor()) == 1);
        Check(naive.boundaries.count(session.Anchor()) == 1);
        // Offsets and the text agree with a full scan.
        const TextOffsets& offsets = session.Offsets();
        Check(offsets.Text(0, bytes.size()) == naive.text);
        // Counts UTF-16 units, so a character above U+FFFF counts as two though it has one
        // boundary at its start.
        Check(offsets.CharacterCount() == static_cast<std::int64_t>(naive.text.size()));
        std::int64_t offset = 0;
        std::size_t previous = 0;
        // The set runs in ascending order, so previous is the neighbouring boundary and offsets
        // may not go down.
        for (const std::size_t boundary : naive.boundaries) {
            const std::int64_t found = offsets.OffsetOf(boundary);
            Check(found >= offset);
            offset = found;
            // An offset must lead back to its boundary, except where a CR LF begins at the
            // previous one.
            Check(offsets.PositionOf(found) == boundary || bytes.compare(previous, 2, "\r\n") == 0);
            // Position 0 has no character before it. For the rest, one step back and one step
            // forward must join the same two neighbours.
            if (boundary > 0) Check(session.Moves().PreviousCharacter(boundary) == previous);
            if (boundary > 0) Check(session.Moves().NextCharacter(previous) == boundary);
            previous = boundary;
        }
        // A reported change turns the text before it into the text after it.
        if (std::getenv("TEXT_VIEW_FUZZ_TRACE") != nullptr) {
            // Printed ahead of the change checks, so a step that aborts there has already been
            // shown.
            std::fprintf(stderr, "op %d: %zu bytes, cursor %zu anchor %zu;", op % 5, bytes.size(),
                         session.Cursor(), session.Anchor());
            for (const char c : bytes) std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
            if (update.accessibleChange)
                std::fprintf(stderr, "; change at %lld: -%zu +%zu",
                             static_cast<long long>(update.accessibleChange->offset),
                             update.accessibleChange->removed.size(),
                             update.accessibleChange->inserted.size());
            std::fprintf(stderr, "\n");
        }
        if (update.accessibleChange) {
            const AccessibleTextChange& change = *update.accessibleChange;
            // The sign is tested before the cast, which would turn a negative offset into a huge
            // one.
            Check(change.offset >= 0 && static_cast<std::size_t>(change.offset) <= before.size());
            // The removed text must be what stood at that offset before the step; the lengths
            // alone could agree by chance.
            Check(before.compare(static_cast<std::size_t>(change.offset), change.removed.size(),
                                 change.removed) == 0);
            std::u16string after = before;
            after.replace(static_cast<std::size_t>(change.offset), change.removed.size(), change.inserted);
            Check(after == naive.text);
        } else {
            // An edit may go unreported only if it reads the same, as when one invalid byte
            // replaces another and both read as U+FFFD.
            Check(!update.textChanged || before == naive.text);
        }
        before = naive.text;
        // Geometry: every boundary's x leads back to it.
        const TextBuffer& buffer = session.Buffer();
        // The caret's boundary is the one tested after each step, so the steps that move it spread
        // the test over the text.
        const std::size_t row = buffer.RowOf(session.Cursor());
        const std::size_t inRow = session.Cursor() - buffer.RowStart(row);
        Check(session.Geometry().ByteAtX(row, session.Geometry().XOf(row, inRow)) == inRow);
    }
    return 0;
}
