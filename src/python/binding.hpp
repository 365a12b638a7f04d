// The binding layer shared by every Python function of the module: argument
// binding and conversion with fixed messages, result builders, interned
// result keys, and the boundary wrapper that turns every failure into a
// Python exception.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "python/py_ref.hpp"
#include "router/records.hpp"

namespace qalamor::py {

// ------------------------------------------------------------- signatures

struct FunctionSignature {
    const char* name;  // used in messages as name + "()"
    std::span<const char* const> parameters;
    std::size_t required;
};

// One slot per parameter: a borrowed object, or null when not given.
template <std::size_t N>
using Slots = std::array<PyObject*, N>;

// Matches positional and keyword arguments to the signature's parameters.
// `slots` must have one element per parameter. Throws PythonError.
void bind_arguments(const FunctionSignature& sig, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, std::span<PyObject*> slots);

// ------------------------------------------------------------ conversions

// A borrowed UTF-8 view of a str argument (the interpreter's cached UTF-8).
std::string_view text_argument(PyObject* slot, const char* name);
std::optional<std::string_view> optional_text_argument(PyObject* slot, const char* name);
std::optional<std::vector<std::string>> text_list_argument(PyObject* slot, const char* name);
NerConfig config_argument(PyObject* slot, const char* name);

// Rewrites a pending conversion failure of parameter `name`: an exact
// TypeError gets the "argument '<name>': " prefix; others pass unchanged.
[[noreturn]] void argument_error(PythonError error, const char* name);

// --------------------------------------------------------- result builders

enum class Key : std::uint8_t {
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
    count_  // number of keys
};

// The interned key object, created once per process.
PyObject* key(Key k);

Ref new_dict();
Ref new_list(Py_ssize_t size);
void dict_set(const Ref& dict, Key k, Ref value);
void dict_set(const Ref& dict, PyObject* key, Ref value);
void list_set(const Ref& list, Py_ssize_t i, Ref value);  // fills a new list
void list_append(const Ref& list, Ref value);
Ref str(std::string_view utf8);
Ref integer(std::uint64_t value);
Ref real(double value);
Ref boolean(bool value);
Ref none();
Ref optional_str(const std::optional<std::string_view>& value);

// A list of the final length with one converted object per item, in order.
template <typename Range, typename Convert>
Ref list_of(const Range& items, Convert&& convert) {
    Ref list = new_list(static_cast<Py_ssize_t>(std::size(items)));
    Py_ssize_t i = 0;
    for (const auto& item : items) list_set(list, i++, convert(item));
    return list;
}

// The "entries" list and the "stem" value of a token-analysis dictionary.
Ref entry_list(const std::vector<Entry>& entries);
Ref stem_dict(const TokenAnalysis& record);

// The token-analysis dictionary shared by lookup and analyze.
Ref token_analysis_dict(const TokenAnalysis& record);

// ----------------------------------------------------------------- boundary

// Runs `body` and converts its outcome into a return value for the
// interpreter: the new object, or null with the matching exception set.
template <typename Body>
PyObject* call_entry(Body&& body) noexcept;

// Sets the Python exception for the C++ exception being handled. Defined in
// binding.cpp; used by call_entry.
void set_error_from_current_exception() noexcept;

// Gives the calling thread the C++ runtime's thread-local exception state
// while memory is still available (see binding.cpp). Called at import and at
// the start of every call.
void prepare_thread() noexcept;

template <typename Body>
PyObject* call_entry(Body&& body) noexcept {
    prepare_thread();
    try {
        return body().release();
    } catch (...) {
        set_error_from_current_exception();
        return nullptr;
    }
}

}  // namespace qalamor::py
