// Combined normalization: picks Arabic normalization, Arabizi
// transliteration, both, or nothing by the script of the text.
#pragma once

#include <string>
#include <string_view>

namespace qalamor {

struct NormalizeResult {
    std::string normalized;
    std::string_view script;  // constant label from detect_script
    std::string_view method;  // "normalize_arabic", "arabizi_to_arabic", "mixed", "none"
};

NormalizeResult normalize(std::string_view text);

}  // namespace qalamor
