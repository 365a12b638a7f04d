// Arabic orthographic normalization and the shared finishing step that
// collapses repeated letters and spaces and trims the ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qalamor {

// Collapses runs of U+0020 to one space and runs of one collapsible Arabic
// letter to one letter, then trims White_Space at both ends.
std::string collapse_repeats(std::u32string_view cps);

std::string normalize_arabic(std::string_view text);

// The same text as code points: writes them at `out`, which has room for
// text.size() of them (no input byte gives more than one), and returns their
// number.
std::size_t normalize_arabic(std::string_view text, char32_t* out);

}  // namespace qalamor
