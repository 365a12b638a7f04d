// The one description of every result record: its keys, their order and the
// value written under each. Whatever writes results (the Python binding, a
// JSON writer) visits these descriptions and decides only how each value is
// written, so the keys and their order are stated here and nowhere else.
//
// For each record type R:
//
//     template <class Visitor> void for_each_field(const R& r, Visitor&& v);
//
// calls `v(FieldKey key, const T& value)` once per key, in the order of the
// written result. `to_text(key)` gives the key's text. `value` is one of:
//   - bool;
//   - an unsigned integer (std::uint64_t);
//   - double;
//   - text: std::string or std::string_view, UTF-8;
//   - a labelled value (Script, NormalizeMethod, SemanticLabel, EntityType,
//     LanguageLabel) written as the text `to_text(value)` (TextValue below);
//   - std::optional<X>: absent is written as null (None in Python);
//   - std::vector<X>: a list, one X per item in order;
//   - another record type: a nested object, through its own for_each_field
//     (Record below).
// The value lives at least until the visitor returns. write_value (at the
// end) sorts a value into these kinds once for every writer.
//
// Records whose result is a list of token records (analyze without a mode,
// its compact mode and its selected keys) are described per token here; the
// choice among them is made in results/analyze.hpp.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "codeswitch/codeswitch.hpp"
#include "common/name_table.hpp"
#include "ner/ner_driver.hpp"
#include "normalize/combined.hpp"
#include "router/records.hpp"
#include "tokenizer/tokenizer.hpp"

namespace qalamor {

// Every key of every result record.
enum class FieldKey : std::uint8_t {
    text,
    is_punct,
    char_offset,
    original,
    normalized,
    script,
    method,
    token,
    index,
    entries,
    stem,
    semantic,
    confidence,
    lang,
    latin_word,
    prob,
    category,
    matched_stem,
    stripped_prefix,
    stripped_suffix,
    latin,
    entities,
    tokens,
    entity_type,
    start,
    end,
    token_indices,
    ner_tag,
    spans,
    stats,
    darija,
    fr,
    en,
    es,
    num,
    punct,
    other,
    unknown,
};

inline constexpr std::size_t kFieldKeyCount = static_cast<std::size_t>(FieldKey::unknown) + 1;

// The key texts, in the order of the enumeration: one table for the whole
// program rather than an array built in each call.
inline constexpr std::string_view kFieldKeyNames[] = {
    "text",
    "is_punct",
    "char_offset",
    "original",
    "normalized",
    "script",
    "method",
    "token",
    "index",
    "entries",
    "stem",
    "semantic",
    "confidence",
    "lang",
    "latin_word",
    "prob",
    "category",
    "matched_stem",
    "stripped_prefix",
    "stripped_suffix",
    "latin",
    "entities",
    "tokens",
    "entity_type",
    "start",
    "end",
    "token_indices",
    "ner_tag",
    "spans",
    "stats",
    "darija",
    "fr",
    "en",
    "es",
    "num",
    "punct",
    "other",
    "unknown",
};
static_assert(std::size(kFieldKeyNames) == kFieldKeyCount);

constexpr std::string_view to_text(FieldKey key) noexcept {
    return kFieldKeyNames[static_cast<std::size_t>(key)];
}

// ------------------------------------------------------------------ tokens

template <class Visitor>
void for_each_field(const TokenView& r, Visitor&& v) {
    v(FieldKey::text, r.text);
    v(FieldKey::is_punct, r.is_punct);
    v(FieldKey::char_offset, r.char_offset);
}

template <class Visitor>
void for_each_field(const Token& r, Visitor&& v) {
    for_each_field(TokenView{r.text, r.char_offset, r.is_punct}, v);
}

// ---------------------------------------------------------- normalization

template <class Visitor>
void for_each_field(const NormalizeResult& r, Visitor&& v) {
    v(FieldKey::original, r.original);
    v(FieldKey::normalized, r.normalized);
    v(FieldKey::script, r.script);
    v(FieldKey::method, r.method);
}

// -------------------------------------------------------- token analysis

template <class Visitor>
void for_each_field(const Entry& r, Visitor&& v) {
    v(FieldKey::lang, r.lang);
    v(FieldKey::latin_word, r.latin_word);
    v(FieldKey::prob, r.prob);
    v(FieldKey::category, r.category);
}

template <class Visitor>
void for_each_field(const StemMatch& r, Visitor&& v) {
    v(FieldKey::matched_stem, r.matched_stem);
    v(FieldKey::stripped_prefix, r.stripped_prefix);
    v(FieldKey::stripped_suffix, r.stripped_suffix);
    v(FieldKey::normalized, r.normalized);
}

// The full token record (also the result of lookup).
template <class Visitor>
void for_each_field(const TokenAnalysis& r, Visitor&& v) {
    v(FieldKey::token, r.token);
    v(FieldKey::index, r.index);
    v(FieldKey::char_offset, r.char_offset);
    v(FieldKey::entries, r.entries);
    v(FieldKey::stem, r.stem);
    v(FieldKey::semantic, r.semantic);
    v(FieldKey::confidence, r.confidence);
}

// The first reading of a token, which the compact record and the selected
// keys "lang", "latin" and "category" report.
inline const Entry* first_entry(const TokenAnalysis& r) noexcept {
    return r.entries.empty() ? nullptr : &r.entries.front();
}

inline std::optional<LanguageLabel> first_language(const TokenAnalysis& r) noexcept {
    const Entry* first = first_entry(r);
    return first ? std::optional<LanguageLabel>(first->lang) : std::nullopt;
}

// The compact token record: the token, its index and its first reading's
// language.
struct CompactRecord {
    const TokenAnalysis& record;
};

template <class Visitor>
void for_each_field(const CompactRecord& r, Visitor&& v) {
    v(FieldKey::token, r.record.token);
    v(FieldKey::index, r.record.index);
    v(FieldKey::lang, first_language(r.record));
}

// The keys a caller may select from a token record.
enum class TokenField : std::uint8_t {
    token,
    index,
    char_offset,
    entries,
    stem,
    semantic,
    confidence,
    lang,
    latin,
    category,
};

inline constexpr std::size_t kTokenFieldCount = static_cast<std::size_t>(TokenField::category) + 1;

inline constexpr Named<TokenField> kTokenFieldNames[] = {
    {TokenField::token, "token"},
    {TokenField::index, "index"},
    {TokenField::char_offset, "char_offset"},
    {TokenField::entries, "entries"},
    {TokenField::stem, "stem"},
    {TokenField::semantic, "semantic"},
    {TokenField::confidence, "confidence"},
    {TokenField::lang, "lang"},
    {TokenField::latin, "latin"},
    {TokenField::category, "category"},
};
static_assert(names_every_value(kTokenFieldNames, kTokenFieldCount));

// A token record cut down to the selected keys, in the order given.
struct SelectedFields {
    const TokenAnalysis& record;
    std::span<const TokenField> fields;
};

template <class Visitor>
void for_each_field(const SelectedFields& s, Visitor&& v) {
    const TokenAnalysis& r = s.record;
    const Entry* first = first_entry(r);
    for (TokenField field : s.fields) {
        switch (field) {
            case TokenField::token:
                v(FieldKey::token, r.token);
                break;
            case TokenField::index:
                v(FieldKey::index, r.index);
                break;
            case TokenField::char_offset:
                v(FieldKey::char_offset, r.char_offset);
                break;
            case TokenField::entries:
                v(FieldKey::entries, r.entries);
                break;
            case TokenField::stem:
                v(FieldKey::stem, r.stem);
                break;
            case TokenField::semantic:
                v(FieldKey::semantic, r.semantic);
                break;
            case TokenField::confidence:
                v(FieldKey::confidence, r.confidence);
                break;
            case TokenField::lang:
                v(FieldKey::lang, first_language(r));
                break;
            case TokenField::latin:
                v(FieldKey::latin, first ? first->latin_word : std::optional<std::string_view>());
                break;
            case TokenField::category:
                v(FieldKey::category,
                  first ? std::optional<std::string_view>(first->category) : std::nullopt);
                break;
        }
    }
}

// ------------------------------------------------------ entity recognition

template <class Visitor>
void for_each_field(const EntitySpan& r, Visitor&& v) {
    v(FieldKey::text, r.text);
    v(FieldKey::entity_type, r.entity_type);
    v(FieldKey::start, r.start);
    v(FieldKey::end, r.end);
    v(FieldKey::token_indices, r.token_indices);
    v(FieldKey::confidence, r.confidence);
}

template <class Visitor>
void for_each_field(const NerTokenTag& r, Visitor&& v) {
    v(FieldKey::token, r.token);
    v(FieldKey::index, r.index);
    v(FieldKey::ner_tag, r.label);
}

template <class Visitor>
void for_each_field(const NerResult& r, Visitor&& v) {
    v(FieldKey::entities, r.entities);
    v(FieldKey::tokens, r.tokens);
}

// ---------------------------------------------------------- code-switching

template <class Visitor>
void for_each_field(const CodeSwitchSpan& r, Visitor&& v) {
    v(FieldKey::text, r.text);
    v(FieldKey::lang, r.lang);
    v(FieldKey::start, r.start);
    v(FieldKey::end, r.end);
}

template <class Visitor>
void for_each_field(const CodeSwitchToken& r, Visitor&& v) {
    v(FieldKey::token, r.token);
    v(FieldKey::index, r.index);
    v(FieldKey::lang, r.lang);
    v(FieldKey::latin, r.latin);
    v(FieldKey::confidence, r.confidence);
}

template <class Visitor>
void for_each_field(const CodeSwitchStats& r, Visitor&& v) {
    v(FieldKey::darija, r.darija);
    v(FieldKey::fr, r.fr);
    v(FieldKey::en, r.en);
    v(FieldKey::es, r.es);
    v(FieldKey::num, r.num);
    v(FieldKey::punct, r.punct);
    v(FieldKey::other, r.other);
    v(FieldKey::unknown, r.unknown);
}

template <class Visitor>
void for_each_field(const CodeSwitchResult& r, Visitor&& v) {
    v(FieldKey::spans, r.spans);
    v(FieldKey::tokens, r.tokens);
    v(FieldKey::stats, r.stats);
}

// ----------------------------------------------------------- value kinds

// A visitor that accepts every key and value; used to recognise records.
struct IgnoreFields {
    template <class T>
    void operator()(FieldKey, const T&) const noexcept {}
};

// A type with a description above: written as a nested object.
template <class T>
concept Record = requires(const T& r) {
    for_each_field(r, IgnoreFields{});
};

// A labelled value written as its text.
template <class T>
concept TextValue = requires(const T& value) {
    { to_text(value) } -> std::convertible_to<std::string_view>;
};

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
inline constexpr bool kIsVector = false;
template <class T, class A>
inline constexpr bool kIsVector<std::vector<T, A>> = true;

// ---------------------------------------------------------- writing values

// Writes one value of a record description through `writer`, which decides
// how each kind of value is written (a Python object, JSON text...):
//   writer.boolean(bool), writer.integer(std::uint64_t), writer.real(double),
//   writer.text(std::string_view), writer.null() for an absent optional,
//   writer.list(const std::vector<X>&), which writes each item (through
//   write_value again), and writer.record(const R&), which visits the
//   record's fields. A labelled value goes to writer.label(value) when the
//   writer has it, else to writer.text(to_text(value)). A value of any other
//   type goes to writer.other(value), for the writers that know more types.
// Returns what the writer's member returns.
template <class Writer, class T>
decltype(auto) write_value(Writer&& writer, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return writer.boolean(value);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return writer.integer(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return writer.real(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return writer.text(std::string_view(value));
    } else if constexpr (kIsOptional<T>) {
        if (value) return write_value(writer, *value);
        return writer.null();
    } else if constexpr (kIsVector<T>) {
        return writer.list(value);
    } else if constexpr (TextValue<T>) {
        if constexpr (requires { writer.label(value); }) {
            return writer.label(value);
        } else {
            return writer.text(to_text(value));
        }
    } else if constexpr (Record<T>) {
        return writer.record(value);
    } else {
        return writer.other(value);
    }
}

}  // namespace qalamor
