#include "normalize/combined.hpp"

#include "normalize/arabic.hpp"
#include "normalize/arabizi.hpp"
#include "normalize/script.hpp"

namespace qalamor {

NormalizeResult normalize(std::string_view text) {
    const std::string_view script = detect_script(text);
    if (script == "arabic") return {normalize_arabic(text), script, "normalize_arabic"};
    if (script == "latin") return {arabizi_to_arabic(text), script, "arabizi_to_arabic"};
    if (script == "mixed") return {normalize_arabic(arabizi_to_arabic(text)), script, "mixed"};
    return {std::string(text), script, "none"};
}

}  // namespace qalamor
