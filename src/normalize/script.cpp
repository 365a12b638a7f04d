#include "normalize/script.hpp"

#include <cstddef>
#include <cstdint>

#include "unicode/char_classes.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {

Script detect_script(std::string_view text) noexcept {
    std::uint64_t arabic = 0;
    std::uint64_t latin = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            // Only ASCII letters count as Latin; accented letters are ignored.
            latin += ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
            ++pos;
            continue;
        }
        arabic += is_arabic_code_point(unicode::decode_next(text, pos));
    }

    if (arabic == 0 && latin == 0) return Script::unknown;
    if (latin == 0) return Script::arabic;
    if (arabic == 0) return Script::latin;
    const double ratio = static_cast<double>(latin) / static_cast<double>(arabic + latin);
    // Both bounds are strict: a share of exactly 15 % or 85 % is mixed.
    if (ratio < 0.15) return Script::arabic;
    if (ratio > 0.85) return Script::latin;
    return Script::mixed;
}

}  // namespace qalamor
