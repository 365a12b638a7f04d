// Script detection: is a text Arabic script, Latin letters, a mix, or neither.
#pragma once

#include <string_view>

namespace qalamor {

// One of the constant labels "arabic", "latin", "mixed", "unknown".
std::string_view detect_script(std::string_view text) noexcept;

}  // namespace qalamor
