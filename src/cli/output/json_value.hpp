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

// The JSON text of each kind of value (results/fields.hpp, write_value),
// and of the results that are not values of a record: a variant of results,
// and the lists of token records of analyze.
struct JsonWriter {
    JsonOut& out;

    void boolean(bool value) {
        out.append(value ? std::string_view("true") : std::string_view("false"));
    }
    void integer(std::uint64_t value) { append_json_uint(out, value); }
    void real(double value) { append_json_double(out, value); }
    void text(std::string_view value) { append_json_string(out, value); }
    void null() { out.append("null"); }
    template <class Items>
    void list(const Items& items) {
        append_json_list(out, items, [this](const auto& item) { append_json(out, item); });
    }
    template <class R>
    void record(const R& value) {
        out.push_back('{');
        for_each_field(value, JsonMembers{out});
        out.push_back('}');
    }
    template <class T>
    void other(const T& value) {
        if constexpr (IsVariant<T>::value) {
            std::visit([this](const auto& alternative) { append_json(out, alternative); }, value);
        } else {
            append_json_value(out, value);
        }
    }
};

template <class T>
void append_json(JsonOut& out, const T& value) {
    write_value(JsonWriter{out}, value);
}

}  // namespace qalamor::cli
