#pragma once

#include <cstddef>
#include <string_view>

#include "commands/line_list.h"

namespace hexlines {

class ByteTextEdit;

// A text area's lines as the commands read them, straight from the rows the
// area has already found: no second pass over a large text. The rows are
// read in place, also from another thread, and stay valid until the area's
// text changes.
class AreaRows final : public InputLineList {
public:
    explicit AreaRows(const ByteTextEdit& area);
    std::size_t Count() const override { return count_; }
    std::string_view Get(std::size_t index) const override;

private:
    const ByteTextEdit& area_;
    std::size_t count_;
};

}  // namespace hexlines
