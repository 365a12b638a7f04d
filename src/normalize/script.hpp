// Script detection: is a text Arabic script, Latin letters, a mix, or neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/name_table.hpp"

namespace qalamor {

enum class Script : std::uint8_t { arabic, latin, mixed, unknown };

inline constexpr std::size_t kScriptCount = static_cast<std::size_t>(Script::unknown) + 1;

inline constexpr Named<Script> kScriptNames[] = {
    {Script::arabic, "arabic"},
    {Script::latin, "latin"},
    {Script::mixed, "mixed"},
    {Script::unknown, "unknown"},
};
static_assert(names_every_value(kScriptNames, kScriptCount));

// "arabic", "latin", "mixed" or "unknown".
constexpr std::string_view to_text(Script script) noexcept {
    return name_in(kScriptNames, script);
}

Script detect_script(std::string_view text) noexcept;

}  // namespace qalamor
