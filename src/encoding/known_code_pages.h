#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace hexlines::encoding_detail {

// A code page the program offers by name, with what each system calls it.
struct KnownCodePage {
    std::string_view name;
    std::string_view description;
    // Other names a user may give it (besides CPnnn and windows-nnn for a
    // numbered one), upper case, letters and digits only.
    std::array<std::string_view, 3> aliases;
    std::string_view iconvName;
    unsigned windowsNumber;
};

std::span<const KnownCodePage> KnownCodePages();
// The system's name of a known code page (defined by the system's converter).
std::string SystemNameOf(const KnownCodePage& page);

}  // namespace hexlines::encoding_detail
