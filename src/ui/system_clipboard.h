#pragma once

#include <QClipboard>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/selection.h"

namespace hexlines {

// The clipboard and the primary selection between the areas and other
// programs. On X11 and Wayland another program's text is read over the
// display system by a job (platform::ReadSelectionText), never by the
// toolkit on the window's thread; on Wayland our own text is also served by
// a thread of the clipboard's, since Qt's plugin writes it on the window's
// thread as a UTF-16 copy converted again for each reader.
class SystemClipboard {
public:
    // Before any window is shown: a compositor tells the clipboard to a
    // program when its window takes the focus.
    static void prepare();
    // Makes `text` the clipboard or the primary selection.
    static void offer(QClipboard::Mode mode, const QString& text);
    // No text of ours as the primary selection.
    static void clearSelection();
    // Whether the text is this program's, which the toolkit then hands over
    // at once.
    static bool holdsOurs(QClipboard::Mode mode);
    // Whether Paste may give text, told at once: never by asking another
    // program what it offers, which waits for the program.
    static bool mayPaste();
    // The display system whose clipboard a job can read, if any.
    static std::optional<platform::DisplaySystem> jobReadable();
    // Another program's text, on a job's thread (see ReadSelectionText).
    static platform::SelectionText read(
        platform::DisplaySystem system, QClipboard::Mode mode,
        const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress);

private:
    // Takes the Wayland clipboard over, once; false where it cannot.
    static bool ownWaylandClipboard();
};

}  // namespace hexlines
