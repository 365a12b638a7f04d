// Writes any result value as JSON text, as json.dumps(value,
// ensure_ascii=False) writes the Python object the module returns for it:
// records through their field descriptions (results/fields.hpp) as objects
// with ", " and ": " separators, lists, optionals as null, labels as their
// text.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "cli/json_text.hpp"
#include "results/analyze.hpp"
#include "results/fields.hpp"

namespace qalamor::cli {

template <class T>
void append_json(std::string& out, const T& value);

// `"key": ` for every key, and `, "key": ` for a key after the first, made
// once from the keys' own text, so that a member costs one append.
struct MemberPrefixes {
    std::array<std::string, kFieldKeyCount> first;
    std::array<std::string, kFieldKeyCount> next;
};

inline const MemberPrefixes kMemberPrefixes = [] {
    MemberPrefixes prefixes;
    for (std::size_t i = 0; i < kFieldKeyCount; ++i) {
        std::string& first = prefixes.first[i];
        first.append("\"");
        first.append(to_text(static_cast<FieldKey>(i)));
        first.append("\": ");
        prefixes.next[i] = ", " + first;
    }
    return prefixes;
}();

// Writes the fields of one record as the members of a JSON object.
struct JsonMembers {
    std::string& out;
    bool first = true;

    template <class T>
    void operator()(FieldKey key, const T& value) {
        const auto index = static_cast<std::size_t>(key);
        out.append(first ? kMemberPrefixes.first[index] : kMemberPrefixes.next[index]);
        first = false;
        append_json(out, value);
    }
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

template <class Items, class Item>
void append_json_list(std::string& out, const Items& items, Item&& item) {
    out.push_back('[');
    bool first = true;
    for (const auto& element : items) {
        if (!first) out.append(", ");
        first = false;
        item(element);
    }
    out.push_back(']');
}

inline void append_json_value(std::string& out, const TokenRecords& r) {
    append_json(out, r.records);
}

inline void append_json_value(std::string& out, const CompactRecords& r) {
    append_json_list(out, r.records,
                     [&](const TokenAnalysis& record) { append_json(out, CompactRecord{record}); });
}

inline void append_json_value(std::string& out, const SelectedRecords& r) {
    append_json_list(out, r.records, [&](const TokenAnalysis& record) {
        append_json(out, SelectedFields{record, r.fields});
    });
}

template <class T>
void append_json(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out.append(value ? "true" : "false");
    } else if constexpr (std::is_unsigned_v<T>) {
        append_json_uint(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        append_json_double(out, value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        append_json_string(out, value);
    } else if constexpr (IsOptional<T>::value) {
        if (value) {
            append_json(out, *value);
        } else {
            out.append("null");
        }
    } else if constexpr (IsVector<T>::value) {
        append_json_list(out, value, [&](const auto& item) { append_json(out, item); });
    } else if constexpr (IsVariant<T>::value) {
        std::visit([&](const auto& alternative) { append_json(out, alternative); }, value);
    } else if constexpr (Record<T>) {
        out.push_back('{');
        for_each_field(value, JsonMembers{out});
        out.push_back('}');
    } else if constexpr (TextValue<T>) {
        append_json_string(out, to_text(value));
    } else {
        append_json_value(out, value);
    }
}

}  // namespace qalamor::cli
