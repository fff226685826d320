#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "fixed_cells.h"
#include "text_view/byte_search.h"
#include "text_view/edit_session.h"
#include "text_view/scroll_scale.h"

namespace hexlines {
namespace {

using namespace std::string_literals;
constexpr Fixed kCell = FixedCells::kCell;

std::shared_ptr<const CodePage> Utf8() {
    static const auto utf8 = std::make_shared<const CodePage>("UTF-8");
    return utf8;
}

struct Area {
    FixedCells cells;
    EditSession session;
    explicit Area(const std::string& text, std::shared_ptr<const CodePage> codePage = Utf8())
        : session(std::move(codePage), cells) {
        session.SetBytes(text);
    }
};

TEST(CellLayout, CutsARowIntoRunsCharactersTabsAndMarks) {
    FixedCells cells;
    const CellLayout layout(Utf8(), cells);
    const std::string row =
        "ab\t\xED\x95\x9C\x01\xFF"
        "e\xCC\x81";
    struct Expected {
        CellKind kind;
        std::size_t length;
        Fixed width;
    };
    const std::vector<Expected> expected = {
        {CellKind::kPlainRun, 2, 2 * kCell},  {CellKind::kTab, 1, 6 * kCell},  // to the 8th cell
        {CellKind::kCharacter, 3, 2 * kCell}, {CellKind::kControlMark, 1, 3 * kCell},
        {CellKind::kByteMark, 1, 3 * kCell},  {CellKind::kPlainRun, 1, kCell},
        {CellKind::kCharacter, 2, 0},  // a combining accent joins the e
    };
    std::vector<Expected> seen;
    layout.ForEachCell(row, 0, 0, [&](const Cell& cell, Fixed) {
        seen.push_back({cell.kind, cell.length, cell.width});
        return true;
    });
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, expected[i].kind) << i;
        EXPECT_EQ(seen[i].length, expected[i].length) << i;
        EXPECT_EQ(seen[i].width, expected[i].width) << i;
    }
}

TEST(CellLayout, AByteOrderMarkIsAMarkOfItsOwnWhereverItStands) {
    // Only where the code page reads the bytes as U+FEFF: 949 and 1252 have
    // no byte order mark, and UTF-16's FF FE is no UTF-8.
    struct Case {
        const char* codePage;
        std::string row;
        std::vector<std::pair<CellKind, std::size_t>> cells;  // kind, bytes
        std::u16string read;                                  // copied, and given to screen readers
    };
    const Case cases[] = {
        {"UTF-8",
         "\xEF\xBB\xBF"
         "ABC",
         {{CellKind::kBomMark, 3}, {CellKind::kPlainRun, 3}},
         u"\uFEFFABC"},
        {"UTF-8",
         "A\xEF\xBB\xBF\xEF\xBB\xBF"
         "B\xEF\xBB\xBF",
         {{CellKind::kPlainRun, 1},
          {CellKind::kBomMark, 3},
          {CellKind::kBomMark, 3},
          {CellKind::kPlainRun, 1},
          {CellKind::kBomMark, 3}},
         u"A\uFEFF\uFEFFB\uFEFF"},
        {"UTF-8",
         "\xFF\xFE"
         "A",
         {{CellKind::kByteMark, 1}, {CellKind::kByteMark, 1}, {CellKind::kPlainRun, 1}},
         u"\uFFFD\uFFFDA"},
        {"UTF-8",
         "\xEF\xBB"
         "A",
         {{CellKind::kByteMark, 1}, {CellKind::kByteMark, 1}, {CellKind::kPlainRun, 1}},
         u"\uFFFD\uFFFDA"},
        {"949", "\xEF\xBB\xBF\x41", {{CellKind::kCharacter, 2}, {CellKind::kCharacter, 2}}, u"\u7664\uD49E"},
        {"1252",
         "\xEF\xBB\xBF",
         {{CellKind::kCharacter, 1}, {CellKind::kCharacter, 1}, {CellKind::kCharacter, 1}},
         u"\u00EF\u00BB\u00BF"},
    };
    for (const Case& c : cases) {
        const Area area(c.row, std::make_shared<const CodePage>(c.codePage));
        std::vector<std::pair<CellKind, std::size_t>> seen;
        area.session.Layout().ForEachCell(c.row, 0, 0, [&](const Cell& cell, Fixed) {
            seen.emplace_back(cell.kind, cell.length);
            // As wide as the other marks, where a face would give it nothing.
            if (cell.kind == CellKind::kBomMark) {
                EXPECT_EQ(cell.width, 3 * kCell) << c.codePage;
            }
            return true;
        });
        EXPECT_EQ(seen, c.cells) << c.codePage << " " << c.row;
        EXPECT_EQ(area.session.Offsets().Text(0, c.row.size()), c.read) << c.codePage << " " << c.row;
    }
}

TEST(CellLayout, UnicodeGivesWideCharactersTwoCellsAndTheRestOne) {
    const std::pair<char32_t, int> cases[] = {
        {U'A', 1},    {0x00E9, 1},   {0x0394, 1},   // Greek: ambiguous, one where the face does not say
        {0x0710, 1},  {0xFF76, 1},                  // Syriac; halfwidth katakana
        {0xD55C, 2},  {0x4E00, 2},   {0x3000, 2},   // Hangul, Han, the ideographic space
        {0xFF21, 2},  {0x1F600, 2},  {0x20000, 2},  // fullwidth A, an emoji, Han beyond the BMP
        {0x50000, 1}, {0x10FFFD, 1},                // unassigned; private use
    };
    for (const auto& [codePoint, cells] : cases)
        EXPECT_EQ(UnicodeCells(codePoint), cells) << std::hex << static_cast<std::uint32_t>(codePoint);
}

TEST(Motion, CharactersNeverStopInsideACharacterOrACrLf) {
    Area area("a\xED\x95\x9C\r\n\x01z");
    const Motion& moves = area.session.Moves();
    std::vector<std::size_t> forward{0};
    while (moves.NextCharacter(forward.back()) != forward.back())
        forward.push_back(moves.NextCharacter(forward.back()));
    EXPECT_EQ(forward, (std::vector<std::size_t>{0, 1, 4, 6, 7, 8}));
    std::vector<std::size_t> back{8};
    while (back.back() > 0) back.push_back(moves.PreviousCharacter(back.back()));
    EXPECT_EQ(back, (std::vector<std::size_t>{8, 7, 6, 4, 1, 0}));
    EXPECT_EQ(moves.BoundaryAtOrBefore(3), 1u);  // inside the Hangul syllable
    EXPECT_EQ(moves.BoundaryAtOrBefore(5), 4u);  // between CR and LF
}

TEST(Motion, TheCaretStepsOverAByteOrderMarkAsOneCharacterBesideItsMark) {
    Area area(
        "\xEF\xBB\xBF"
        "A\xEF\xBB\xBF");
    const Motion& moves = area.session.Moves();
    std::vector<std::size_t> forward{0};
    while (moves.NextCharacter(forward.back()) != forward.back())
        forward.push_back(moves.NextCharacter(forward.back()));
    EXPECT_EQ(forward, (std::vector<std::size_t>{0, 3, 4, 7}));
    std::vector<std::size_t> back{7};
    while (back.back() > 0) back.push_back(moves.PreviousCharacter(back.back()));
    EXPECT_EQ(back, (std::vector<std::size_t>{7, 4, 3, 0}));
    EXPECT_EQ(moves.BoundaryAtOrBefore(2), 0u);
    // Each boundary at its own x: the mark stands between them.
    const RowGeometry& geometry = area.session.Geometry();
    const std::vector<std::pair<std::size_t, Fixed>> boundaries = {
        {0, 0}, {3, 3 * kCell}, {4, 4 * kCell}, {7, 7 * kCell}};
    for (const auto& [byte, x] : boundaries) {
        EXPECT_EQ(geometry.XOf(0, byte), x) << byte;
        EXPECT_EQ(geometry.ByteAtX(0, x + kCell / 3), byte) << byte;
    }
    // One character each for screen readers.
    EXPECT_EQ(area.session.Offsets().OffsetOf(3), 1);
    EXPECT_EQ(area.session.Offsets().PositionOf(2), 4u);
}

TEST(Motion, WordsAsInQtsEditors) {
    struct Case {
        std::string text;
        std::vector<std::size_t> nextStarts;  // Ctrl+Right from 0 until the end
    };
    const Case cases[] = {
        {"abc def  ghi", {4, 9, 12}},
        {"a.b, c--d(e)", {1, 2, 3, 5, 6, 8, 9, 10, 11, 12}},
        {"snake_case x", {11, 12}},
        {"ab\r\ncd", {2, 4, 6}},                 // a row's end, then the next row's start
        {"\xED\x95\x9C\xEA\xB8\x80 z", {7, 8}},  // Hangul is a word
        {"\tx", {1, 2}},                         // leading white space is skipped
    };
    for (const Case& c : cases) {
        Area area(c.text);
        const Motion& moves = area.session.Moves();
        std::vector<std::size_t> starts;
        for (std::size_t at = 0; at < c.text.size();) starts.push_back(at = moves.NextWordStart(at));
        EXPECT_EQ(starts, c.nextStarts) << c.text;
        // Ctrl+Left goes back through the same stops, and to 0.
        std::vector<std::size_t> back;
        for (std::size_t at = c.text.size(); at > 0;) back.push_back(at = moves.PreviousWordStart(at));
        EXPECT_EQ(back.back(), 0u) << c.text;
    }
}

TEST(Motion, ADoubleClickTakesTheRunOfItsClass) {
    Area area("one, two  three");
    const Motion& moves = area.session.Moves();
    struct Case {
        std::size_t at, start, end;
    };
    for (const Case c : {Case{1, 0, 3}, Case{3, 3, 4}, Case{8, 8, 10}, Case{12, 10, 15}}) {
        EXPECT_EQ(moves.WordStartAround(c.at), c.start) << c.at;
        EXPECT_EQ(moves.WordEndAround(c.at), c.end) << c.at;
    }
}

TEST(RowGeometry, XAndByteOfEveryBoundaryAgree) {
    Area area("a\t\xED\x95\x9C\x01x");
    const RowGeometry& geometry = area.session.Geometry();
    const std::vector<std::pair<std::size_t, Fixed>> boundaries = {
        {0, 0}, {1, kCell}, {2, 8 * kCell}, {5, 10 * kCell}, {6, 13 * kCell}, {7, 14 * kCell}};
    for (const auto& [byte, x] : boundaries) {
        EXPECT_EQ(geometry.XOf(0, byte), x) << byte;
        EXPECT_EQ(geometry.ByteAtX(0, x), byte) << byte;
        EXPECT_EQ(geometry.ByteAtX(0, x + kCell / 3), byte) << "nearest boundary " << byte;
    }
    EXPECT_EQ(geometry.CharacterStart(0, 3), 2u);
}

// Counts what the font is asked, to show that a long row costs only what is
// looked at.
class CountingCells final : public CellMetrics {
public:
    Fixed CellWidth() const override { return kCell; }
    Fixed CharacterWidth(char32_t) const override {
        ++asked;
        return kCell;
    }
    Fixed MarkWidth(CellKind, unsigned char) const override {
        ++asked;
        return 3 * kCell;
    }
    mutable std::size_t asked = 0;
};

TEST(RowGeometry, ALongRowIsMeasuredOnlyAsFarAsItIsLookedAt) {
    std::string row;
    for (int i = 0; i < 1'000'000; ++i) row += i % 2 == 0 ? "\xC3\xA9" : "\x01";  // é and a mark
    CountingCells cells;
    EditSession session(Utf8(), cells);
    session.SetBytes(row);
    const RowGeometry& geometry = session.Geometry();
    const Fixed x = geometry.XOf(0, 3000);
    EXPECT_EQ(x, 1000 * kCell + 1000 * 3 * kCell);
    EXPECT_LT(cells.asked, 10'000u);  // a few checkpoints' worth, not 10^6
    EXPECT_EQ(geometry.ByteAtX(0, x), 3000u);
    // Far out, the same answers as a walk from the row's start would give.
    EXPECT_EQ(geometry.XOf(0, 1'499'997), 499'999 * kCell + 499'999 * 3 * kCell);
    EXPECT_EQ(geometry.XOf(0, row.size()), 500'000 * 4 * kCell);
    EXPECT_EQ(geometry.WidestMeasured(), 500'000 * 4 * kCell);
}

// Marks as wide as their byte says, so that a sum in the wrong order or of
// the wrong bytes shows.
class VaryingMarks final : public CellMetrics {
public:
    Fixed CellWidth() const override { return kCell; }
    Fixed CharacterWidth(char32_t c) const override { return c >= 0x1100 ? 2 * kCell : kCell; }
    Fixed MarkWidth(CellKind kind, unsigned char byte) const override {
        return (kind == CellKind::kByteMark ? 5 : 2) * kCell + byte % 7;
    }
};

// Widths in a few steps along the bytes, as a fixed-pitch font gives them
// (control mnemonics of two or three letters, byte marks alike), which a
// row is measured from a vector at a time; characters of every width,
// combining marks none.
class SteppedMarks final : public CellMetrics {
public:
    Fixed CellWidth() const override { return kCell; }
    Fixed CharacterWidth(char32_t c) const override {
        if (c >= 0x300 && c < 0x370) return 0;
        return c >= 0x1100 ? 2 * kCell : kCell;
    }
    Fixed MarkWidth(CellKind kind, unsigned char byte) const override {
        if (kind == CellKind::kControlMark) return (byte >= 0x08 && byte < 0x10 ? 2 : 3) * kCell + 7;
        return 4 * kCell + (byte >= 0xE0 ? 5 : 0);
    }
};

// Every boundary's x from a walk along the whole row, asked of the row's
// geometry, which measures in bulk between checkpoints.
void ExpectEveryBoundaryWhereAWalkFindsIt(const std::string& row, std::shared_ptr<const CodePage> codePage,
                                          const CellMetrics& cells, const char* name) {
    std::mt19937 random(5);
    EditSession session(std::move(codePage), cells);
    session.SetBytes(row);
    std::vector<std::pair<std::size_t, Fixed>> boundaries;
    const Fixed end = session.Layout().ForEachCell(row, 0, 0, [&](const Cell& cell, Fixed x) {
        const std::size_t bytes = cell.kind == CellKind::kPlainRun ? cell.length : 1;
        for (std::size_t i = 0; i < bytes; ++i)
            boundaries.push_back({cell.byte + i, x + static_cast<Fixed>(i) * kCell});
        return true;
    });
    boundaries.push_back({row.size(), end});
    const RowGeometry& geometry = session.Geometry();
    // From far along first, then back: both ways of finding it.
    for (const std::size_t i : {boundaries.size() - 1, boundaries.size() / 2, std::size_t{5}}) {
        EXPECT_EQ(geometry.XOf(0, boundaries[i].first), boundaries[i].second) << name << " " << i;
        EXPECT_EQ(geometry.ByteAtX(0, boundaries[i].second), boundaries[i].first) << name << " " << i;
    }
    for (int check = 0; check < 300; ++check) {
        const auto& [byte, x] = boundaries[random() % boundaries.size()];
        EXPECT_EQ(geometry.XOf(0, byte), x) << name << " " << byte;
    }
    EXPECT_EQ(geometry.WidestMeasured(), end) << name;
}

TEST(RowGeometry, ALongRowMeasuredInBulkAgreesWithACellByCellWalk) {
    // Random bytes, tabs and characters of more bytes, in a code page of
    // each kind, with widths that are summed in bulk and widths that are
    // not; every boundary's x from a walk along the whole row.
    std::mt19937 random(11);
    const VaryingMarks varying;
    const SteppedMarks stepped;
    for (const auto& [name, cells] :
         std::vector<std::pair<const char*, const CellMetrics*>>{{"UTF-8", &varying},
                                                                 {"949", &varying},
                                                                 {"1252", &varying},
                                                                 {"UTF-8", &stepped},
                                                                 {"1252", &stepped}}) {
        const auto codePage = std::make_shared<const CodePage>(name);
        std::string row;
        while (row.size() < 60'000) {
            switch (random() % 5) {
                case 0:
                    row += std::string(random() % 9000, static_cast<char>(random() % 3 == 0 ? 0 : random()));
                    break;
                case 1:
                    row += std::string(random() % 200, 'a');
                    break;
                case 2:
                    row += "\t\xED\x95\x9C\xC7\xD1";  // a tab, 한 in UTF-8 and in 949
                    break;
                case 3:
                    // Valid and invalid sequences of every length, at every
                    // offset from a vector's start.
                    for (const char* piece :
                         {"\xC3\xA9", "\xCC\x81", "\xE0\xA4\x85", "\xE0\x80\x80", "\xED\xA0\x80",
                          "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF",
                          "\xF4\x90\x80\x80", "\xC3", "\xE2\x82", "\xBF", "A", "\xEF\xBB\xBF"})
                        if (random() % 2 == 0) row += piece;
                    break;
                default:
                    for (int i = 0; i < 100; ++i)
                        row += static_cast<char>(random() % 256 == 13 ? 'x' : random());
            }
        }
        row.erase(std::remove(row.begin(), row.end(), '\r'), row.end());
        ExpectEveryBoundaryWhereAWalkFindsIt(row, codePage, *cells, name);
    }
    // A tab at every place in a vector's block of 64 bytes, the first and
    // the last among them, after marks and a character of two bytes.
    std::string tabs;
    for (std::size_t i = 0; tabs.size() < 60'000; ++i)
        tabs += std::string(i % 67, '\x01') + "\t\xC3\xA9" + std::string(i % 5, 'a') + "\t\t";
    ExpectEveryBoundaryWhereAWalkFindsIt(tabs, std::make_shared<const CodePage>("UTF-8"), stepped, "tabs");
    ExpectEveryBoundaryWhereAWalkFindsIt(tabs, std::make_shared<const CodePage>("1252"), stepped, "tabs");
    // A character across each checkpoint's place (every 4 KiB), which the
    // bulk count must leave whole for the next span.
    std::string row;
    for (int i = 0; i < 20; ++i) row += std::string(4094, 'a') + "\xF0\x9F\x98\x80";
    for (const CellMetrics* cells : std::initializer_list<const CellMetrics*>{&varying, &stepped}) {
        ExpectEveryBoundaryWhereAWalkFindsIt(row, std::make_shared<const CodePage>("UTF-8"), *cells,
                                             "across");
        // Checkpoints stand on boundaries: a byte inside a character is
        // found in it, from whichever side.
        EditSession session(std::make_shared<const CodePage>("UTF-8"), *cells);
        session.SetBytes(row);
        const RowGeometry& geometry = session.Geometry();
        geometry.XOf(0, row.size());
        for (std::size_t start = 4094; start < row.size(); start += 4098) {
            for (std::size_t inside = start; inside < start + 4; ++inside)
                EXPECT_EQ(geometry.CharacterStart(0, inside), start) << inside;
            EXPECT_EQ(geometry.ByteAtX(0, geometry.XOf(0, start + 4)), start + 4) << start;
        }
    }
}

TEST(RowGeometry, ALongRowMeasuredAgainAfterTheCodePageChangesHasItsNewWidths) {
    // Each character a width of its own, so that a width kept from the
    // code page before shows.
    class ByCodePoint final : public CellMetrics {
    public:
        Fixed CellWidth() const override { return kCell; }
        Fixed CharacterWidth(char32_t c) const override { return kCell + static_cast<Fixed>(c % 7); }
        Fixed MarkWidth(CellKind, unsigned char) const override { return 3 * kCell; }
    } cells;
    // 한글가 in 949, three other characters of the same bytes in 936.
    std::string row;
    for (int i = 0; i < 3000; ++i) row += "\xC7\xD1\xB1\xDB\xB0\xA1 ";
    EditSession session(std::make_shared<const CodePage>("949"), cells);
    session.SetBytes(row);
    const Fixed korean = session.Geometry().XOf(0, row.size());
    session.SetCodePage(std::make_shared<const CodePage>("936"), IndexRows(row));
    const Fixed chinese = session.Geometry().XOf(0, row.size());
    const Fixed walked = session.Layout().ForEachCell(row, 0, 0, [](const Cell&, Fixed) { return true; });
    EXPECT_NE(korean, chinese);
    EXPECT_EQ(chinese, walked);
}

TEST(ScrollScale, TheBarReachesEveryPartOfARangeWiderThanItsInt) {
    constexpr std::int64_t kMost = ScrollScale::kMostBarValues;
    // Up to the bar's reach, a value is the position; beyond, scaled.
    for (const std::int64_t maximum :
         {std::int64_t{0}, std::int64_t{1000}, kMost, kMost + 1, std::int64_t{1} << 31,
          std::int64_t{19} << 30, std::int64_t{1} << 42, std::int64_t{1} << 62}) {
        SCOPED_TRACE(maximum);
        const ScrollScale scale(maximum);
        EXPECT_EQ(scale.BarMaximum(), static_cast<int>(std::min(maximum, kMost)));
        EXPECT_EQ(scale.PositionOf(0), 0);
        EXPECT_EQ(scale.PositionOf(scale.BarMaximum()), maximum);
        EXPECT_EQ(scale.BarValueOf(maximum), scale.BarMaximum());
        EXPECT_EQ(scale.BarValueOf(maximum + 5), scale.BarMaximum());
        EXPECT_EQ(scale.BarValueOf(-5), 0);
        // A bar value apart is as close as the bar can bring a position.
        const std::int64_t apart = maximum / std::max<std::int64_t>(1, scale.BarMaximum()) + 1;
        std::int64_t before = -1;
        for (const std::int64_t position : {maximum / 3, maximum / 2, maximum - maximum / 7, maximum - 1}) {
            if (position < 0) continue;
            const int value = scale.BarValueOf(position);
            if (!scale.Scaled()) {
                EXPECT_EQ(scale.PositionOf(value), position);
            } else {
                EXPECT_LE(std::abs(scale.PositionOf(value) - position), apart);
            }
            EXPECT_GE(scale.PositionOf(value), before);
            before = scale.PositionOf(value);
        }
        EXPECT_GE(scale.BarStepOf(1), 1);
        EXPECT_LE(std::abs(scale.PositionOf(scale.BarStepOf(maximum / 4)) - maximum / 4), apart);
    }
}

TEST(ByteSearch, FindsForwardAndBackwardWithOrWithoutCase) {
    const std::string text = "abc ABC aBc \xC3\xA9\xC3\x89 abcabc";
    struct Case {
        const char* needle;
        bool matchCase;
        std::size_t from;
        std::size_t forward;   // first at or after `from`
        std::size_t backward;  // last ending at or before `from`
    };
    const std::size_t none = ByteSearch::kNone;
    const Case cases[] = {
        {"abc", true, 0, 0, none},        {"abc", true, 1, 17, none},      {"abc", false, 1, 4, none},
        {"ABC", false, 5, 8, 0},          {"abc", false, 30, none, 20},    {"bca", false, 0, 18, none},
        {"\xC3\xA9", false, 0, 12, none}, {"\xC3\x89", true, 0, 14, none}, {"x", false, 0, none, none},
        {"abcabc", true, 17, 17, none},   {"", false, 0, none, none},
    };
    for (const Case& c : cases) {
        const ByteSearch search(c.needle, c.matchCase);
        EXPECT_EQ(search.Forward(text, c.from), c.forward) << c.needle << " from " << c.from;
        EXPECT_EQ(search.Backward(text, c.from), c.backward) << c.needle << " to " << c.from;
    }
}

TEST(ByteSearch, AgreesWithANaiveSearchAcrossPiecesAndTheGap) {
    // Random texts of few letters and rows, so that matches and near
    // misses are many; edits that change nothing, each far from the one
    // before, leave the text in pieces cut at row starts, with a gap in
    // the last one.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (std::size_t i = random() % (round % 2 == 0 ? 40 : 200); i > 0; --i)
            text += round % 3 == 0 ? "aAbB"[random() % 4] : "aAb\r\n"[random() % 5];
        std::string needle;
        for (std::size_t i = 1 + random() % 4; i > 0; --i)
            needle += round % 3 == 0 ? "aAbB"[random() % 4] : "aAb\r\n"[random() % 5];
        const bool matchCase = random() % 2 == 0;
        const auto fold = [&](std::string s) {
            if (!matchCase)
                std::transform(s.begin(), s.end(), s.begin(),
                               [](char c) { return static_cast<char>(std::tolower(c)); });
            return s;
        };
        const std::string foldedText = fold(text), foldedNeedle = fold(needle);
        TextBuffer buffer(static_cast<std::size_t>(round % 2));
        buffer.SetBytes(text);
        for (std::size_t edits = text.empty() ? 0 : 1 + random() % 5; edits > 0; --edits) {
            const std::size_t at = random() % text.size();
            buffer.Replace(at, at + 1, std::string(1, text[at]));
        }
        ASSERT_EQ(buffer.Copy(0, buffer.Size()), text);
        const ByteSearch search(needle, matchCase);
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const std::size_t forward = foldedText.find(foldedNeedle, from);
            const std::size_t backward = from < foldedNeedle.size()
                                             ? std::string::npos
                                             : foldedText.rfind(foldedNeedle, from - foldedNeedle.size());
            ASSERT_EQ(search.Forward(buffer, from), forward) << text << " / " << needle << " from " << from;
            ASSERT_EQ(search.Backward(buffer, from), backward) << text << " / " << needle << " to " << from;
        }
    }
}

TEST(EditSession, FindSelectsTheNextOrPreviousMatchAndWrapsAtTheEnds) {
    Area area("one Two\r\ntwo three TWO");
    EditSession& session = area.session;
    const auto find = [&](const char* needle, bool forward, bool matchCase) {
        const EditSession::Found found = session.Find(needle, forward, matchCase);
        return std::tuple(found.found, found.wrapped, session.SelectionStart(), session.SelectionEnd());
    };
    EXPECT_EQ(find("two", true, false), std::tuple(true, false, 4u, 7u));
    EXPECT_EQ(find("two", true, false), std::tuple(true, false, 9u, 12u));
    EXPECT_EQ(find("two", true, true), std::tuple(true, true, 9u, 12u));  // round to itself
    EXPECT_EQ(find("TWO", true, true), std::tuple(true, false, 19u, 22u));
    EXPECT_EQ(find("two", true, false), std::tuple(true, true, 4u, 7u));
    EXPECT_EQ(find("two", false, false), std::tuple(true, true, 19u, 22u));
    EXPECT_EQ(find("two", false, false), std::tuple(true, false, 9u, 12u));
    // A miss changes nothing.
    EXPECT_EQ(find("four", true, false), std::tuple(false, false, 9u, 12u));
    // A byte order mark is found by its bytes, not by a part of them.
    Area marked(
        "a\xEF\xBB\xBF"
        "b\xEF\xBB\xBF");
    EXPECT_TRUE(marked.session.Find("\xEF\xBB\xBF", true, true).found);
    EXPECT_EQ(std::pair(marked.session.SelectionStart(), marked.session.SelectionEnd()),
              (std::pair<std::size_t, std::size_t>(1, 4)));
    EXPECT_FALSE(marked.session.Find("\xBB\xBF", true, true).found);
    // A needle's bytes inside a double-byte character are no match: 갂 is
    // 81 41 in 949, its second byte an 'A'.
    Area korean("\x81\x41 A", std::make_shared<const CodePage>("949"));
    EXPECT_TRUE(korean.session.Find("A", true, true).found);
    EXPECT_EQ(korean.session.SelectionStart(), 3u);
    EXPECT_TRUE(korean.session.Find("A", true, true).wrapped);
    EXPECT_EQ(korean.session.SelectionStart(), 3u);
}

TEST(TextOffsets, CountUtf16UnitsWithOneUnitPerRowBreak) {
    // An astral character is two units; marks one; CR LF one; a lone CR is
    // a mark of its own.
    Area area("a\xF0\x9F\x98\x80\r\n\x01\r\xFF\r\nz");
    const TextOffsets& offsets = area.session.Offsets();
    EXPECT_EQ(offsets.CharacterCount(), 9);
    EXPECT_EQ(offsets.Text(0, area.session.Buffer().Size()), u"a\U0001F600\n\u2401\u240D\uFFFD\nz");
    EXPECT_EQ(offsets.Text(0, 11, u"\r\n"), u"a\U0001F600\r\n\u2401\u240D\uFFFD");
    struct Case {
        std::size_t position;
        std::int64_t offset;
    };
    for (const Case c :
         {Case{0, 0}, Case{1, 1}, Case{5, 3}, Case{6, 3}, Case{7, 4}, Case{10, 7}, Case{12, 8}}) {
        EXPECT_EQ(offsets.OffsetOf(c.position), c.offset) << c.position;
    }
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{5, 3}, Case{7, 4}, Case{12, 8}, Case{13, 9}}) {
        EXPECT_EQ(offsets.PositionOf(c.offset), c.position) << c.offset;
    }
    EXPECT_EQ(offsets.PositionOf(2), 1u);  // inside the astral character: its start
    // Asked first, before any row is counted, in the order that counts
    // rows only as far as each offset lies; beyond either end, the end.
    for (const Case c :
         {Case{5, 3}, Case{0, 0}, Case{12, 8}, Case{7, 4}, Case{13, 9}, Case{0, -4}, Case{13, 40}}) {
        const Area fresh("a\xF0\x9F\x98\x80\r\n\x01\r\xFF\r\nz");
        EXPECT_EQ(fresh.session.Offsets().PositionOf(c.offset), c.position) << c.offset;
        EXPECT_EQ(offsets.PositionOf(c.offset), c.position) << c.offset;
    }
}

TEST(TextOffsets, ALongRowIsCountedFromMarksAlongIt) {
    // Marks every 16 bytes on a row of Hangul, astral characters and marks:
    // the same offsets as the plain count, also after an edit.
    FixedCells cells;
    std::string row;
    for (int i = 0; i < 50; ++i) row += "\xED\x95\x9C\xF0\x9F\x98\x80\x01z";
    EditSession marked(Utf8(), cells, 16), plain(Utf8(), cells, 1 << 20);
    for (EditSession* s : {&marked, &plain}) {
        s->SetBytes(row + "\r\n" + row);
        s->Replace(200, 200, "\xC3\xA9");
    }
    const std::size_t size = marked.Buffer().Size();
    for (std::size_t p = 0; p <= size; p = marked.Moves().NextCharacter(p)) {
        EXPECT_EQ(marked.Offsets().OffsetOf(p), plain.Offsets().OffsetOf(p)) << p;
        EXPECT_EQ(marked.Offsets().PositionOf(plain.Offsets().OffsetOf(p)), p) << p;
        if (p == size) break;
    }
}

TEST(EditSession, KeysMoveSelectAndEditAsInQtsEditors) {
    struct Step {
        EditAction action;
        std::string text;  // after the action
        std::size_t anchor, cursor;
    };
    Area area("abc def\r\nxy");
    EditSession& s = area.session;
    const std::vector<Step> steps = {
        {EditAction::kMoveNextWord, "abc def\r\nxy", 4, 4},
        {EditAction::kSelectNextCharacter, "abc def\r\nxy", 4, 5},
        {EditAction::kSelectNextCharacter, "abc def\r\nxy", 4, 6},
        {EditAction::kMovePreviousCharacter, "abc def\r\nxy", 4, 4},  // to the selection's start
        {EditAction::kSelectPreviousCharacter, "abc def\r\nxy", 4, 3},
        {EditAction::kMoveNextCharacter, "abc def\r\nxy", 4, 4},  // to its end
        {EditAction::kSelectPreviousRow, "abc def\r\nxy", 4, 0},  // the first row: to the start
        {EditAction::kMoveTextEnd, "abc def\r\nxy", 11, 11},
        {EditAction::kDeletePreviousWord, "abc def\r\n", 9, 9},
        {EditAction::kDeletePreviousCharacter, "abc def", 7, 7},  // the whole CR LF
        {EditAction::kDeletePreviousCharacter, "abc de", 6, 6},
        {EditAction::kUndo, "abc def\r\n", 9, 9},  // the run of deletes at once
        {EditAction::kUndo, "abc def\r\nxy", 11, 11},
        {EditAction::kRedo, "abc def\r\n", 9, 9},
        {EditAction::kInsertLineBreak, "abc def\r\n\r\n", 11, 11},
        {EditAction::kSelectPreviousRow, "abc def\r\n\r\n", 11, 9},
        {EditAction::kSelectAll, "abc def\r\n\r\n", 0, 11},
        {EditAction::kDeleteNextCharacter, "", 0, 0},
    };
    for (const Step& step : steps) {
        s.Perform(step.action, 10);
        EXPECT_EQ(s.Buffer().Bytes(), step.text) << static_cast<int>(step.action);
        EXPECT_EQ(s.Anchor(), step.anchor) << static_cast<int>(step.action);
        EXPECT_EQ(s.Cursor(), step.cursor) << static_cast<int>(step.action);
    }
    s.SetBytes("kept");
    EXPECT_FALSE(s.Perform(EditAction::kDeletePreviousCharacter, 10, false).textChanged);
    EXPECT_EQ(s.Buffer().Bytes(), "kept");
}

TEST(EditSession, ASelectionDraggedWithinTheAreaMovesItsExactBytesInOneStep) {
    struct Case {
        std::size_t anchor, cursor, at;
        std::string moved;
        std::size_t movedTo;  // where the moved bytes start
    };
    // A zero byte, a byte that starts no character and a CR LF travel as
    // they are, never as the pictures the area's text shows for them.
    const std::string text = "a\0b\xFF\r\nxyz"s;
    const Case cases[] = {
        {1, 4, 8, "a\r\nxy\0b\xFFz"s, 5},  // forwards
        {6, 1, 8, "axy\0b\xFF\r\nz"s, 3},  // selected backwards, CR LF included
        {7, 9, 1, "ayz\0b\xFF\r\nx"s, 1},  // backwards
        {1, 4, 2, text, 1},                // into the selection: nothing
    };
    for (const Case& c : cases) {
        Area area(text);
        EditSession& s = area.session;
        s.Select(c.anchor, c.cursor);
        s.MoveSelection(c.at);
        EXPECT_EQ(s.Buffer().Bytes(), c.moved) << c.at;
        if (c.moved == text) {
            EXPECT_EQ(s.SelectionStart(), std::min(c.anchor, c.cursor));  // nothing moved, still selected
            continue;
        }
        // The caret behind the moved bytes, nothing selected, as after a
        // drop in Qt's editors.
        const std::size_t length = std::max(c.anchor, c.cursor) - std::min(c.anchor, c.cursor);
        EXPECT_FALSE(s.HasSelection()) << c.at;
        EXPECT_EQ(s.Cursor(), c.movedTo + length) << c.at;
        s.Undo();
        EXPECT_EQ(s.Buffer().Bytes(), text) << c.at;  // one step
    }
}

TEST(EditSession, RowMovesKeepTheColumnTheCaretCameFrom) {
    Area area("abcdef\r\nx\r\nabcdef");
    EditSession& s = area.session;
    s.MoveTo(5, false);
    s.Perform(EditAction::kMoveNextRow, 10);
    EXPECT_EQ(s.Cursor(), 9u);  // the end of "x"
    s.Perform(EditAction::kMoveNextRow, 10);
    EXPECT_EQ(s.Cursor(), 16u);  // column 5 again
}

TEST(EditSession, ReportsEachEditAsAScreenReaderReadsIt) {
    struct Case {
        std::string text;
        std::size_t from, to;
        std::string with;
        std::int64_t offset;
        std::u16string removed, inserted;
    };
    const Case cases[] = {
        {"abc", 1, 1, "xy", 1, u"", u"xy"},
        {"abc", 0, 2, "", 0, u"ab", u""},
        {"ab\r\ncd", 2, 4, "", 2, u"\n", u""},
        {"ab\r\ncd", 1, 5, "Z", 1, u"b\nc", u"Z"},
        // Joining a lone CR and LF into a break changes how both read.
        {"a\rx\nb", 2, 3, "", 1, u"\u240Dx\u240A", u"\n"},
        {"\xED\x95\x9C", 3, 3, "\xEA\xB8\x80", 1, u"", u"\uAE00"},
    };
    for (const Case& c : cases) {
        Area area(c.text);
        area.session.SetReportTexts(true);
        const EditUpdate update = area.session.Replace(c.from, c.to, c.with);
        ASSERT_TRUE(update.accessibleChange.has_value()) << c.text;
        EXPECT_EQ(update.accessibleChange->offset, c.offset) << c.text;
        EXPECT_EQ(update.accessibleChange->removed, c.removed) << c.text;
        EXPECT_EQ(update.accessibleChange->inserted, c.inserted) << c.text;
    }
    Area quiet("abc");
    EXPECT_FALSE(quiet.session.Replace(0, 1, "").accessibleChange.has_value());
    // A large result is announced by its start; the whole stays readable.
    constexpr std::size_t kLongest = AccessibleTextChange::kLongestText;
    Area large(std::string(3 * kLongest, 'q'));
    large.session.SetReportTexts(true);
    const EditUpdate replaced =
        large.session.SetBytes(std::string(kLongest, 'r') + "\r\n" + std::string(kLongest, 'r'));
    EXPECT_EQ(replaced.accessibleChange->removed, std::u16string(kLongest, u'q'));
    EXPECT_EQ(replaced.accessibleChange->inserted, std::u16string(kLongest, u'r'));
    EXPECT_EQ(large.session.Offsets().CharacterCount(), static_cast<std::int64_t>(2 * kLongest + 1));
}

TEST(EditSession, ADoubleByteCodePageMovesByWholeCharacters) {
    const auto cp949 = std::make_shared<const CodePage>("949");
    Area area(
        "A\xC7\xD1"
        "B",
        cp949);  // 한 between A and B, its trail byte D1 no letter
    const Motion& moves = area.session.Moves();
    EXPECT_EQ(moves.NextCharacter(1), 3u);
    EXPECT_EQ(moves.PreviousCharacter(3), 1u);
    Area trailIsALetter("\xB0\x41x", cp949);  // a pair whose trail byte is 'A'
    EXPECT_EQ(trailIsALetter.session.Moves().PreviousCharacter(2), 0u);
    EXPECT_EQ(trailIsALetter.session.Offsets().CharacterCount(), 2);
}

}  // namespace
}  // namespace hexlines
