/*
 * Presents an edit area's lines by index, as views of the area's own bytes; the count is taken
 * once, at construction.
 */
#include "ui/area_rows.h"

#include "commands/text_area.h"
#include "ui/byte_text_edit.h"

namespace hexlines {

AreaRows::AreaRows(const ByteTextEdit& area)
    : area_(area),
      count_(AreaLineCount(static_cast<std::size_t>(area.lineCount()), area.byteCount(),
                           area.lineBytes(static_cast<std::size_t>(area.lineCount()) - 1).empty())) {
    area.keepRowsStill();
}

std::string_view AreaRows::Get(std::size_t index) const {
    return area_.lineBytes(index);
}

}  // namespace hexlines
