#include "commands/digit_links.h"

#include <algorithm>

#include "commands/line_commands.h"

namespace hexlines {
namespace {

// A lenient reading is walked from a mark kept every this many units.
constexpr std::size_t kMarkUnits = 4096;

struct Layout {
    std::size_t prefix;
    std::size_t separator;
};

// How "String -> Hex" writes each byte under every format but Dump.
Layout LayoutOf(HexFormat format) {
    switch (format) {
        case HexFormat::kSpaced:
        case HexFormat::kColons:
            return {0, 1};  // "41 42", "41:42"
        case HexFormat::kCBytes:
            return {2, 2};  // "0x41, 0x42"
        case HexFormat::kEscaped:
            return {2, 0};  // "\x41\x42"
        case HexFormat::kUrl:
            return {1, 0};  // "%41%42"
        case HexFormat::kPlain:
        case HexFormat::kDump:
            break;
    }
    return {0, 0};
}

bool IsDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == ':' || c == '-' || c == ',';
}

enum class Step { kUnit, kEnd, kFail };

// The next byte's unit of the lenient reading (AppendLenientHexDecoded's
// steps) from `at`: its prefix (0x, \x or %) and two digits of either case
// behind any separators. kFail where the reading gives up on the text (it
// is then read as source code or is an error line).
Step NextLenientUnit(std::string_view text, std::size_t& at, std::size_t& begin) {
    const std::size_t end = text.size();
    while (at < end && IsSeparator(text[at])) ++at;
    if (at == end) return Step::kEnd;
    begin = at;
    const char c = text[at];
    const bool xFollows = at + 1 < end && (text[at + 1] == 'x' || (text[at + 1] == 'X' && c == '0'));
    if ((c == '\\' && xFollows && text[at + 1] == 'x') || (c == '0' && xFollows)) {
        at += 2;
    } else if (c == '%') {
        at += 1;
    }
    if (at + 1 >= end || !IsDigit(text[at]) || !IsDigit(text[at + 1])) return Step::kFail;
    at += 2;
    return Step::kUnit;
}

}  // namespace

DigitLinks::DigitLinks(const LinkedCommand& command, std::string_view input, std::string_view output)
    : toHex_(command.kind == LinkedCommand::Kind::kToHex) {
    if (command.format == HexFormat::kDump) return;  // a dump line's columns are left unlinked
    if (toHex_) {
        const Layout layout = LayoutOf(command.format);
        const std::size_t unit = layout.prefix + 2 + layout.separator;
        if (input.empty() || output.size() != unit * input.size() - layout.separator) return;
        stride_ = unit;
        length_ = layout.prefix + 2;
        count_ = input.size();
        return;
    }
    const std::string_view text = TrimAndCut(input, command.start);
    if (text.size() < 2) return;  // an empty result line
    first_ = static_cast<std::size_t>(text.data() - input.data());
    if (command.format == HexFormat::kPlain) {
        // An error line is longer than the text it quotes, the bytes are
        // half as long: the length tells them apart.
        const std::size_t prefix = text.starts_with("0x") ? 2 : 0;
        if (output.size() != (text.size() - prefix) / 2) return;
        first_ += prefix;
        count_ = output.size();
        return;
    }
    text_ = text;
    regular_ = false;
    if (!WalkLenient() || count_ != output.size()) {
        count_ = 0;
        marks_.clear();
    }
}

bool DigitLinks::WalkLenient() {
    std::size_t at = 0, begin = 0;
    for (;;) {
        switch (NextLenientUnit(text_, at, begin)) {
            case Step::kEnd:
                return count_ > 0;
            case Step::kFail:
                return false;
            case Step::kUnit:
                if (count_ % kMarkUnits == 0) marks_.push_back(begin);
                ++count_;
                break;
        }
    }
}

template <typename Visit>
void DigitLinks::Walk(std::size_t k, std::size_t position, Visit visit) const {
    // The mark of unit k, or the last one at or before `position`.
    std::size_t mark = k / kMarkUnits;
    if (position != 0) {
        mark = static_cast<std::size_t>(std::upper_bound(marks_.begin(), marks_.end(), position) -
                                        marks_.begin());
        mark = mark == 0 ? 0 : mark - 1;
    }
    std::size_t at = marks_[mark], begin = 0;
    for (std::size_t unit = mark * kMarkUnits; unit < count_; ++unit) {
        NextLenientUnit(text_, at, begin);
        if (!visit(unit, Unit{first_ + begin, first_ + at})) return;
    }
}

DigitLinks::Unit DigitLinks::UnitAt(std::size_t k) const {
    if (regular_) return {first_ + k * stride_, first_ + k * stride_ + length_};
    Unit found{0, 0};
    Walk(k, 0, [&](std::size_t unit, Unit u) {
        found = u;
        return unit < k;
    });
    return found;
}

std::optional<ByteSpan> DigitLinks::UnitsOf(ByteSpan bytes) const {
    const std::size_t end = std::min(bytes.end, count_);
    if (!Linked() || bytes.begin >= end) return std::nullopt;
    return ByteSpan{UnitAt(bytes.begin).begin, UnitAt(end - 1).end};
}

std::optional<ByteSpan> DigitLinks::BytesOf(ByteSpan digits) const {
    if (!Linked() || digits.Empty()) return std::nullopt;
    if (regular_) {
        // The units that end behind the span's start and begin before its end.
        const std::size_t firstEnd = first_ + length_;
        const std::size_t from = digits.begin < firstEnd ? 0 : (digits.begin - firstEnd) / stride_ + 1;
        if (digits.end <= first_ || from >= count_) return std::nullopt;
        const std::size_t to = std::min((digits.end - 1 - first_) / stride_ + 1, count_);
        if (from >= to) return std::nullopt;
        return ByteSpan{from, to};
    }
    if (digits.end <= first_) return std::nullopt;
    std::optional<std::size_t> from;
    std::size_t to = 0;
    Walk(0, std::max(digits.begin, first_) - first_, [&](std::size_t unit, Unit u) {
        if (u.begin >= digits.end) return false;
        if (u.end > digits.begin) {
            if (!from) from = unit;
            to = unit + 1;
        }
        return true;
    });
    if (!from) return std::nullopt;
    return ByteSpan{*from, to};
}

std::optional<ByteSpan> DigitLinks::OutputOf(ByteSpan span) const {
    return toHex_ ? UnitsOf(span) : BytesOf(span);
}

std::optional<ByteSpan> DigitLinks::InputOf(ByteSpan span) const {
    return toHex_ ? BytesOf(span) : UnitsOf(span);
}

}  // namespace hexlines
