#pragma once

#include <string>
#include <string_view>

// Texts of the program's identity and error reports; plain functions so the
// rules are testable without a display.
namespace hexlines {

// The executable's file name without its directory, cut before its first
// ".", every character after the first in lower case: "TOOL.EXE" -> "Tool".
std::string ApplicationTitle(std::string_view executablePath);

// The text of the box shown when the program fails before its window runs.
std::string StartupFailureText(std::string_view className, std::string_view moduleName, const void* address,
                               std::string_view message);

}  // namespace hexlines
