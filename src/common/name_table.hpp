// The one table of names of an enumeration: one row per value, in the
// enumeration's order, giving the text that results show and that parsing
// accepts. Each enumeration declares its table beside it with
//
//     inline constexpr Named<E> kENames[] = {{E::a, "a"}, {E::b, "b"}};
//     static_assert(names_every_value(kENames, kECount));
//
// so that a value added without its row, or a row out of place, stops the
// build; to_text and the parsing of the enumeration both read that table.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qalamor {

template <class Enum>
struct Named {
    Enum value;
    std::string_view name;
};

// True when the table has one row per value of an enumeration of `count`
// values and row i names value i.
template <class Enum, std::size_t N>
consteval bool names_every_value(const Named<Enum> (&table)[N], std::size_t count) {
    if (N != count) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(table[i].value) != i) return false;
    }
    return true;
}

// The name of `value` in its table.
template <class Enum, std::size_t N>
constexpr std::string_view name_in(const Named<Enum> (&table)[N], Enum value) noexcept {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? table[i].name : std::string_view();
}

// The value named exactly `text`, if any.
template <class Enum, std::size_t N>
constexpr std::optional<Enum> value_named(const Named<Enum> (&table)[N],
                                          std::string_view text) noexcept {
    for (const Named<Enum>& row : table) {
        if (row.name == text) return row.value;
    }
    return std::nullopt;
}

}  // namespace qalamor
