// Writes any result value as JSON text, as json.dumps(value,
// ensure_ascii=False) writes the Python object the module returns for it:
// records through their field descriptions (results/fields.hpp) as objects
// with ", " and ": " separators, lists, optionals as null, labels as their
// text.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "cli/output/json_text.hpp"
#include "results/analyze.hpp"
#include "results/fields.hpp"

namespace qalamor::cli {

template <class T>
void append_json(JsonOut& out, const T& value);

// `"key": ` for every key, and `, "key": ` for a key after the first, made
// once from the keys' own text and kept in fixed-size arrays, so that a
// member costs one fixed-size copy.
struct MemberPrefix {
    char text[32];
    std::size_t size;
};

static_assert(std::ranges::all_of(kFieldKeyNames, [](std::string_view key) {
    return std::size(", \"\": ") + key.size() <= std::size(MemberPrefix{}.text);
}));

struct MemberPrefixes {
    std::array<MemberPrefix, kFieldKeyCount> first;
    std::array<MemberPrefix, kFieldKeyCount> next;
};

inline constexpr MemberPrefixes kMemberPrefixes = [] {
    MemberPrefixes prefixes{};
    for (std::size_t i = 0; i < kFieldKeyCount; ++i) {
        const std::string_view key = kFieldKeyNames[i];
        for (const auto& [prefix, separator] :
             {std::pair{&prefixes.first[i], std::string_view("\"")},
              std::pair{&prefixes.next[i], std::string_view(", \"")}}) {
            std::size_t n = 0;
            for (char c : separator) prefix->text[n++] = c;
            for (char c : key) prefix->text[n++] = c;
            for (char c : std::string_view("\": ")) prefix->text[n++] = c;
            prefix->size = n;
        }
    }
    return prefixes;
}();

// Writes the fields of one record as the members of a JSON object.
struct JsonMembers {
    JsonOut& out;
    bool first = true;

    template <class T>
    void operator()(FieldKey key, const T& value) {
        const auto index = static_cast<std::size_t>(key);
        const MemberPrefix& prefix =
            first ? kMemberPrefixes.first[index] : kMemberPrefixes.next[index];
        out.append_padded(prefix.text, prefix.size);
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
void append_json_list(JsonOut& out, const Items& items, Item&& item) {
    out.push_back('[');
    bool first = true;
    for (const auto& element : items) {
        if (!first) out.append(", ");
        first = false;
        item(element);
    }
    out.push_back(']');
}

inline void append_json_value(JsonOut& out, const TokenRecords& r) {
    append_json(out, r.records);
}

inline void append_json_value(JsonOut& out, const CompactRecords& r) {
    append_json_list(out, r.records,
                     [&](const TokenAnalysis& record) { append_json(out, CompactRecord{record}); });
}

inline void append_json_value(JsonOut& out, const SelectedRecords& r) {
    append_json_list(out, r.records, [&](const TokenAnalysis& record) {
        append_json(out, SelectedFields{record, r.fields});
    });
}

template <class T>
void append_json(JsonOut& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        out.append(value ? std::string_view("true") : std::string_view("false"));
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
