// Script detection: is a text Arabic script, Latin letters, a mix, or neither.
#pragma once

#include <cstdint>
#include <string_view>

namespace qalamor {

enum class Script : std::uint8_t { arabic, latin, mixed, unknown };

// "arabic", "latin", "mixed" or "unknown".
constexpr std::string_view to_text(Script script) noexcept {
    switch (script) {
        case Script::arabic:
            return "arabic";
        case Script::latin:
            return "latin";
        case Script::mixed:
            return "mixed";
        case Script::unknown:
            return "unknown";
    }
    return "";
}

Script detect_script(std::string_view text) noexcept;

}  // namespace qalamor
