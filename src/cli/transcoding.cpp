/*
 * Converts lines between the locale's code page and a chosen one, reporting each line's losses as
 * it goes. TranscodedLines converts a whole batch before a command reads it; TranscodedOutputLines
 * converts each line a command puts out. Both count line numbers from the batch's first line, so
 * the reports name lines of the input.
 */
#include "cli/transcoding.h"

#include <vector>

#include "cli/output.h"

namespace hexlines {
namespace {

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

LineTranscoder::LineTranscoder(const std::string& codePage, bool toChosen)
    : locale_(CodePage::ForCurrentLocale()),
      chosen_(codePage),
      from_(toChosen ? locale_ : chosen_),
      to_(toChosen ? chosen_ : locale_),
      fromName_(NameOf(from_)),
      toName_(NameOf(to_)) {}

// The result views storage, so it holds only until storage is changed or used for the next line.
std::string_view LineTranscoder::Convert(std::string_view line, std::size_t lineNumber,
                                         std::string& storage) {
    const TranscodeLosses losses = Transcode(from_, to_, line, storage, InvalidBytes::kReplace);
    if (losses.invalidBytes > 0) {
        std::string replacement;
        // A trial run: the target may be unable to hold U+FFFD, and the message has to name the
        // character that was really written.
        const char* shown = to_.AppendCharacter(0xFFFD, replacement) ? "U+FFFD" : "'?'";
        PrintError("line " + std::to_string(lineNumber) + ": " +
                   Counted(losses.invalidBytes, "byte that is", "bytes that are") + " no character of " +
                   fromName_ + " became " + shown);
    }
    if (losses.unheldCharacters > 0) {
        PrintError("line " + std::to_string(lineNumber) + ": " +
                   Counted(losses.unheldCharacters, "character", "characters") + " that " + toName_ +
                   " cannot hold became '?'");
    }
    lostAny_ = lostAny_ || losses.Total() > 0;
    return storage;
}

std::string LineTranscoder::NameOf(const CodePage& codePage) const {
    // Told apart by address, so a chosen code page is not called the locale's even if the names
    // are equal.
    return &codePage == &locale_ ? "the locale's code page (" + locale_.Name() + ")"
                                 : "code page " + codePage.Name();
}

void TranscodedOutputLines::Append(std::string_view line) {
    out_.Append(transcoder_.Convert(line, lineNumber_++, converted_));
}

TranscodedLines::TranscodedLines(const InputLineList& lines, std::size_t firstLineNumber,
                                 LineTranscoder& transcoder) {
    std::string converted;
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
        text_.append(transcoder.Convert(lines.Get(i), firstLineNumber + i, converted));
        // Offsets are kept at first because text_ may move while it grows; views are taken only
        // once it is complete. An empty line repeats the previous end and still gets its own,
        // empty view, so the line count stays the same.
        ends.push_back(text_.size());
    }
    std::size_t begin = 0;
    for (const std::size_t end : ends) {
        views_.Add(std::string_view(text_).substr(begin, end - begin));
        begin = end;
    }
}

}  // namespace hexlines
