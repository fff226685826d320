// The x of the end of one long row, as Ctrl+End asks it in a fresh view:
// 256 MiB of zero bytes, of random bytes, of bytes of every kind and of
// Korean words, in UTF-8 (the Korean also in code page 949), with the
// widths of a fixed-pitch face (marks wider than a cell, two-letter and
// three-letter control names of their own widths) and no font.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "encoding/code_page.h"
#include "text_buffer/text_buffer.h"
#include "text_view/cell_layout.h"
#include "text_view/row_geometry.h"

namespace {

using namespace hexlines;

constexpr std::size_t kRowBytes = std::size_t{256} << 20;

class FaceLikeCells final : public CellMetrics {
public:
    static constexpr Fixed kCell = 460;  // 7.1875 pixels
    Fixed CellWidth() const override { return kCell; }
    Fixed CharacterWidth(char32_t c) const override {
        if (c >= 0x300 && c < 0x370) return 0;
        return UnicodeCells(c) * kCell;
    }
    Fixed MarkWidth(CellKind kind, unsigned char byte) const override {
        const bool twoLetters =
            kind == CellKind::kControlMark && (byte == 0x08 || (byte >= 0x0A && byte <= 0x0F) ||
                                               byte == 0x19 || (byte >= 0x1C && byte <= 0x1F));
        return twoLetters ? 1408 : 1792;
    }
};

std::string Row(int kind) {
    std::mt19937_64 random(7);
    std::string row(kRowBytes, '\0');
    if (kind == 0) return row;
    for (std::size_t i = 0; i < row.size(); i += 8) {
        const std::uint64_t word = random();
        for (std::size_t j = 0; j < 8; ++j) row[i + j] = static_cast<char>(word >> (8 * j));
    }
    if (kind == 3 || kind == 4) {
        // Korean words and spaces: Hangul is three bytes in UTF-8, two in 949.
        const std::string_view word = kind == 3 ? "\xED\x95\x9C\xEA\xB8\x80 " : "\xC7\xD1\xB1\xDB ";
        row.clear();
        while (row.size() < kRowBytes) row += word;
        row.resize(kRowBytes - kRowBytes % word.size());
        return row;
    }
    if (kind == 2) {
        // Mostly printable ASCII with a tab, a control byte, an invalid
        // byte and characters of two and three bytes among them.
        constexpr std::string_view kPieces[] = {"a",    "Z",    " ",        "~",           "\t",
                                                "\x01", "\xFF", "\xC3\xA9", "\xED\x95\x9C"};
        row.clear();
        while (row.size() < kRowBytes) row += kPieces[random() % std::size(kPieces)];
        row.resize(kRowBytes);
    }
    for (char& byte : row)
        if (byte == '\r') byte = 0;  // one row
    return row;
}

void RowEndX(benchmark::State& state) {
    TextBuffer buffer;
    buffer.SetBytes(Row(static_cast<int>(state.range(0))));
    FaceLikeCells cells;
    const CellLayout layout(std::make_shared<const CodePage>(state.range(0) == 4 ? "949" : "UTF-8"), cells);
    for (auto _ : state) {
        RowGeometry geometry(buffer, layout);
        benchmark::DoNotOptimize(geometry.XOf(0, buffer.Size()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.Size()));
}
// 0: zero bytes, 1: random bytes, 2: mixed bytes, 3: Korean in UTF-8, 4: Korean in 949.
BENCHMARK(RowEndX)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
