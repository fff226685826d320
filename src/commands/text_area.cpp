/*
 * Counts lines as a text area does and turns line breaks into the area's own. Whole texts and
 * texts in pieces share one search for a lone CR or LF, so a CR LF pair within a piece is copied
 * as it stands. File text takes a path of its own, where only lone LFs are converted and a lone CR
 * stays. A text given in pieces needs Finish() after its last Append().
 */
#include "commands/text_area.h"

#include <cstring>

#include "codec/line_breaks.h"

namespace hexlines {

BufferLines::BufferLines(const TextBuffer& buffer)
    : buffer_(buffer),
      count_(
          AreaLineCount(buffer.RowCount(), buffer.Size(), buffer.RowBytes(buffer.RowCount() - 1).empty())) {
    buffer.SettleGap();
}

// An empty last row is not counted as a line: two rows with the last one empty give 1. An empty
// text gives 0 whatever its rows.
std::size_t AreaLineCount(std::size_t rowCount, std::size_t textSize, bool lastRowEmpty) {
    if (textSize == 0) return 0;
    return lastRowEmpty ? rowCount - 1 : rowCount;
}

namespace {

// Index of the first lone CR or lone LF at or after `from`, or size.
std::size_t FindLoneBreak(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        const char* found = static_cast<const char*>(std::memchr(text.data() + i, '\n', text.size() - i));
        const std::size_t lf = found == nullptr ? text.size() : static_cast<std::size_t>(found - text.data());
        // The search for a CR stops at the LF, so a CR found here is the first break: in
        // "a\r\nb\nc" the pair at 1 is passed over and 4 is returned.
        const void* cr = std::memchr(text.data() + i, '\r', lf - i);
        if (cr != nullptr) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
            if (at + 1 == lf && lf < text.size()) {
                i = lf;  // a CR LF pair; go on behind it
                continue;
            }
            return at;
        }
        return lf;
    }
    return text.size();
}

}  // namespace

std::string WithCrLfBreaks(std::string text) {
    if (FindLoneBreak(text, 0) == text.size()) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    CrLfBreaksAppender appender(out);
    appender.Append(text);
    appender.Finish();
    return out;
}

FileLines FileLinesAsAreaText(std::string bytes) {
    std::size_t lineFeeds = 0, loneLineFeeds = 0;
    for (std::size_t lf = bytes.find('\n'); lf != std::string::npos; lf = bytes.find('\n', lf + 1)) {
        ++lineFeeds;
        loneLineFeeds += lf == 0 || bytes[lf - 1] != '\r';
    }
    FileLines lines;
    lines.lineBreaks = LineBreakStyleOf(lineFeeds, lineFeeds - loneLineFeeds);
    if (loneLineFeeds == 0) {
        lines.text = std::move(bytes);
        return lines;
    }
    std::string& text = lines.text;
    text.reserve(bytes.size() + loneLineFeeds);
    std::size_t from = 0;
    for (std::size_t lf = bytes.find('\n'); lf != std::string::npos; lf = bytes.find('\n', lf + 1)) {
        // `from` stays put, so the pair is copied whole with the next stretch.
        if (lf > 0 && bytes[lf - 1] == '\r') continue;
        text.append(bytes, from, lf - from).append(kAreaLineBreak);
        from = lf + 1;
    }
    text.append(bytes, from);
    return lines;
}

void CrLfBreaksAppender::Append(std::string_view piece) {
    if (piece.empty()) return;
    if (crHeld_) {
        out_.append(kAreaLineBreak);
        if (piece.front() == '\n') piece.remove_prefix(1);
        crHeld_ = false;
    }
    // A CR at the end may be half of a pair, so it waits for the next piece: "a\r" and then "\nb"
    // give one break, not two.
    crHeld_ = piece.ends_with('\r');
    if (crHeld_) piece.remove_suffix(1);
    std::size_t from = 0;
    for (std::size_t lone = FindLoneBreak(piece, 0); lone < piece.size(); lone = FindLoneBreak(piece, from)) {
        out_.append(piece, from, lone - from);
        out_.append(kAreaLineBreak);
        from = lone + 1;
    }
    out_.append(piece, from);
}

void CrLfBreaksAppender::Finish() {
    // No LF can follow any more, so the held CR is a break by itself.
    if (crHeld_) out_.append(kAreaLineBreak);
    crHeld_ = false;
}

}  // namespace hexlines
