#pragma once

#include <string_view>

#include "encoding/code_page.h"

namespace hexlines {

// Whether `bytes` stand for the same characters in both code pages, told
// without reading them character by character: the same code page, or bytes
// 0-127 only in two code pages that keep ASCII (every offered one does).
// False says only that reading them would be needed to know.
bool ReadsAlike(const CodePage& one, const CodePage& other, std::string_view bytes);

}  // namespace hexlines
