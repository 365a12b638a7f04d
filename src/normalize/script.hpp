// Script detection: is a text Arabic script, Latin letters, a mix, or neither.
#pragma once

#include <string_view>

namespace qalamor {

// U+0600..U+06FF, U+0750..U+077F, U+08A0..U+08FF, U+FB50..U+FDFF, U+FE70..U+FEFF.
bool is_arabic_code_point(char32_t cp) noexcept;

// One of the constant labels "arabic", "latin", "mixed", "unknown".
std::string_view detect_script(std::string_view text) noexcept;

}  // namespace qalamor
