// Random edits, undo and redo of an input, with the result following each
// one row by row (only the edited rows converted again), checked against
// the naive model: every row of the input converted afresh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "codec/hex_format.h"
#include "followed_results.h"
#include "fuzz_check.h"
#include "text_view/edit_session.h"

namespace {

using namespace hexlines;

class Cells final : public CellMetrics {
public:
    Fixed CellWidth() const override { return kFixedUnit; }
    Fixed CharacterWidth(char32_t) const override { return kFixedUnit; }
    Fixed MarkWidth(CellKind, unsigned char) const override { return kFixedUnit; }
};

// Bytes the commands treat each their own way, so that short inputs reach
// CR LF pairs made and split, errors, 0x and whole hex.
constexpr char kAlphabet[] = {'\r', '\n', '0', 'D', 'A', '4', '1', 'x', ' ', 'a'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t at = 0;
    const auto next = [&]() -> unsigned { return at < size ? data[at++] : 0; };
    const unsigned kind = next() % 4;
    const auto start = static_cast<std::int32_t>(next() % 5);
    LineCommand command;
    MostResult mostResult;
    if (kind < 2) {
        const HexFormat format = kind == 0 ? HexFormat::kPlain : HexFormat::kSpaced;
        command = [=](const InputLineList& in, OutputLineList& out) {
            HexLinesToStringEveryLine(in, start, out, format);
        };
        mostResult = [](std::size_t lines, std::size_t bytes) {
            return bytes + lines * kErrorLinePrefix.size();
        };
    } else {
        const HexStyle style{kind == 2 ? HexFormat::kPlain : HexFormat::kDump, false};
        command = [=](const InputLineList& in, OutputLineList& out) { StringLinesToHex(in, out, style); };
        mostResult = [=](std::size_t lines, std::size_t bytes) {
            return FormattedHexLinesSize(lines, bytes, style);
        };
    }
    Cells cells;
    EditSession session(std::make_shared<const CodePage>("UTF-8"), cells);
    FollowedResults followed(session.Buffer(), command, mostResult);
    while (at < size) {
        const unsigned op = next();
        EditUpdate update;
        if (op % 8 == 0) {
            update = session.Undo();
        } else if (op % 8 == 1) {
            update = session.Redo();
        } else {
            const std::size_t textSize = session.Buffer().Size();
            std::size_t from = next() * (textSize + 1) / 256, to = from + next() % 8;
            to = std::min(to, textSize);
            std::string with;
            for (unsigned n = op % 8 - 2; n > 0 && at < size; --n)
                with += kAlphabet[next() % sizeof kAlphabet];
            update = session.Replace(from, to, with);
        }
        if (!update.textChanged) continue;
        Check(update.rows);
        followed.Follow(session.Buffer(), *update.rows);
        const FreshResults fresh = ConvertEveryRow(session.Buffer().Bytes(), command);
        Check(followed.Output().Bytes() == fresh.text);
        for (std::size_t row = 0; row < fresh.firstRows.size(); ++row)
            Check(followed.Rows().RowsOf(row).first == fresh.firstRows[row]);
    }
    return 0;
}
