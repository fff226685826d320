#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/area_text_pieces.h"
#include "commands/job_control.h"
#include "commands/line_break_style.h"

namespace hexlines {

// A file read as a text area's text, or why not.
struct AreaFile {
    enum class Outcome {
        kRead,
        kCannotOpen,       // `error` says why
        kCannotRead,       // `error` says why
        kNotEnoughMemory,  // the system could not give what the text needs
        kCancelled,
    };
    Outcome outcome = Outcome::kRead;
    int error = 0;  // errno
    // The bytes read: all of them, or as far as the reading came.
    std::uint64_t bytesRead = 0;
    // What the file's lines make in an area, and the style of its breaks
    // (FileLinesAsAreaText).
    std::string text;
    LineBreakStyle lineBreaks = LineBreakStyle::kLf;
};

// Reads the file at `utf8Path` whole, as a job: a regular file by its size
// (progress in bytes of that size), anything else (a FIFO, a device, a
// socket) as a stream to its end (progress in bytes, no total). Opening
// never waits for a FIFO's writer, and the job looks at `control` at least
// every few tenths of a second, also while no bytes come. Before each
// allocation in proportion to the text (and the area's row index, a word a
// line) it asks the memory budget, so an input without an end stops there
// instead of taking the system's last memory.
AreaFile ReadAreaFile(const std::string& utf8Path, JobControl& control);

// Writes the pieces into the existing file at `utf8Path` that is not a
// regular one (a device, a FIFO, a socket: it cannot be replaced by a new
// file the way a regular one can) as they are, as a job: progress in bytes,
// and Cancel looked at between writes, while a FIFO waits for its reader,
// and while the reader does not read. Returns 0, or the errno of the
// failure ("No space left on device" from a full device, "Broken pipe" when
// the reader goes).
int WriteIntoSpecialFile(const std::string& utf8Path, AreaTextPieces& pieces, JobControl& control);

// What writing a file in place came to.
struct InPlaceWrite {
    enum class Outcome {
        kWritten,
        kFailed,          // `error` says why; the file has its old bytes
        kNoRoomForCopy,   // none of the folders could take a copy of the
                          // old bytes (`oldSize`); the file was not touched
        kMayBeIncomplete  // `error` says why, and putting the old bytes
                          // back failed too: they are in `keptCopy`
    };
    Outcome outcome = Outcome::kWritten;
    int error = 0;  // errno
    std::uint64_t oldSize = 0;
    std::string keptCopy;
};

// Writes the pieces into the existing regular file at `utf8Path` (a link's
// target) itself, as a job, for a file that a new one cannot replace
// without losing what makes it that file (platform::WayToSave): its other
// names, its owner, a bind mount. Its old bytes are copied first into a
// file of this user's own in the first of `copyFolders` with room for them,
// so that a failure or Cancel part way puts them back; the copy is removed
// once the file is written or put back. A disk without room for the new
// bytes is said before the file is touched. Progress is in bytes of the
// copy and the new bytes together; Cancel is looked at between writes, and
// after it the old bytes are put back before JobCancelled leaves.
InPlaceWrite WriteInPlace(const std::string& utf8Path, const std::vector<std::string>& copyFolders,
                          AreaTextPieces& pieces, JobControl& control);

}  // namespace hexlines
