// Combined normalization: picks Arabic normalization, Arabizi
// transliteration, both, or nothing by the script of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/name_table.hpp"
#include "normalize/script.hpp"

namespace qalamor {

// Which normalization was applied.
enum class NormalizeMethod : std::uint8_t { normalize_arabic, arabizi_to_arabic, mixed, none };

inline constexpr std::size_t kNormalizeMethodCount =
    static_cast<std::size_t>(NormalizeMethod::none) + 1;

inline constexpr Named<NormalizeMethod> kNormalizeMethodNames[] = {
    {NormalizeMethod::normalize_arabic, "normalize_arabic"},
    {NormalizeMethod::arabizi_to_arabic, "arabizi_to_arabic"},
    {NormalizeMethod::mixed, "mixed"},
    {NormalizeMethod::none, "none"},
};
static_assert(names_every_value(kNormalizeMethodNames, kNormalizeMethodCount));

// "normalize_arabic", "arabizi_to_arabic", "mixed" or "none".
constexpr std::string_view to_text(NormalizeMethod method) noexcept {
    return name_in(kNormalizeMethodNames, method);
}

struct NormalizeResult {
    std::string_view original;  // the text given, viewed: it must outlive the result
    std::string normalized;
    Script script = Script::unknown;
    NormalizeMethod method = NormalizeMethod::none;
};

class ArabiziDictionary;
class ArabiziReader;

// Normalizes `text` by its script, transliterating Latin letters with the
// words of `dictionary` and, when it is not null, `reader` in place of the
// letter table.
NormalizeResult normalize(std::string_view text, const ArabiziDictionary& dictionary,
                          const ArabiziReader* reader = nullptr);

}  // namespace qalamor
