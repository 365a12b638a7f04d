// The nine functions, described once for both front ends: the Python module
// (src/python) and the command-line tool (src/cli), which share the core and
// must agree on every function's name, parameters and results. Each front
// end keeps one table of its own (the Python bodies, the tool's runs) keyed
// by Function, and checks at compile time that it has one row per function.
//
// Adding a function: a value of Function and its row in kFunctions; its body
// in src/python/entries.cpp and its run in src/cli/running/commands.cpp (the
// build stops until both are there); its result type among the Outcome
// alternatives (src/cli/running/commands.hpp) and, for a new record, its
// description in src/results/fields.hpp; its signature in the type stubs
// (src/python/qalamor-stubs/__init__.pyi). A new optional parameter is a
// value of Parameter with its row in kParameters, its conversion in
// python/arguments.hpp and its option row in src/cli/running/options.cpp
// (the build stops until that row is there).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "router/records.hpp"

namespace qalamor::api {

// In the order the tool lists its commands.
enum class Function : std::uint8_t {
    tokenize,
    detect_script,
    normalize_arabic,
    arabizi_to_arabic,
    normalize,
    lookup,
    analyze,
    run_ner,
    run_codeswitch,
};

inline constexpr std::size_t kFunctionCount =
    static_cast<std::size_t>(Function::run_codeswitch) + 1;

// ------------------------------------------------------------- parameters

// Every parameter of a function. The first parameter of each function is the
// text it works on (given as a line of input by the tool); every other one is
// optional, None by default, and is an option of the tool's command.
enum class Parameter : std::uint8_t {
    none,  // no parameter: fills the unused places of a row
    text,
    word,
    phrase,
    mode,
    fields,
    labels,
    config,
};

inline constexpr std::size_t kParameterCount = static_cast<std::size_t>(Parameter::config) + 1;

struct ParameterInfo {
    Parameter parameter;
    const char* name;         // the Python keyword
    std::string_view option;  // the tool's option giving it; empty for the text
    std::string_view usage;   // how the command's usage line shows the option
    std::string_view help;    // the option's lines in the command's help
};

inline constexpr ParameterInfo kParameters[] = {
    {Parameter::none, nullptr, {}, {}, {}},
    {Parameter::text, "text", {}, {}, {}},
    {Parameter::word, "word", {}, {}, {}},
    {Parameter::phrase, "phrase", {}, {}, {}},
    {Parameter::mode, "mode", "--mode", "[--mode M]",
     "  --mode M              \"compact\", \"ner\" or \"codeswitch\" (without it: the full\n"
     "                        token records)\n"},
    {Parameter::fields, "fields", "--fields", "[--fields a,b,c]",
     "  --fields a,b,c        the keys to keep in each token record, comma-separated:\n"
     "                        token, index, char_offset, entries, stem, semantic,\n"
     "                        confidence, lang, latin, category\n"},
    {Parameter::labels, "labels", "--labels", "[--labels L1,L2]",
     "  --labels L1,L2        keep only these entity types, comma-separated (PERSON,LOC)\n"},
    {Parameter::config, "config", "--config", "[--config JSON]",
     "  --config JSON         switches as a JSON object of booleans, such as\n"
     "                        '{\"disable_ner_triggers\": true}'; the switches are\n"
     "                        disable_lexicon, disable_morphology, disable_semantic,\n"
     "                        disable_temporal and disable_ner_triggers\n"},
};

constexpr const ParameterInfo& parameter_info(Parameter parameter) noexcept {
    return kParameters[static_cast<std::size_t>(parameter)];
}

// The switches of the recognizer's configuration: the keys of run_ner's
// `config` (a dict in Python, a JSON object for the tool), in order. Other
// keys are ignored.
struct NerSwitch {
    std::string_view name;
    bool NerConfig::*field;
};

inline constexpr NerSwitch kNerSwitches[] = {
    {"disable_lexicon", &NerConfig::disable_lexicon},
    {"disable_morphology", &NerConfig::disable_morphology},
    {"disable_semantic", &NerConfig::disable_semantic},
    {"disable_temporal", &NerConfig::disable_temporal},
    {"disable_ner_triggers", &NerConfig::disable_ner_triggers},
};
// NerConfig is nothing but its switches: one more field needs its name here.
static_assert(sizeof(NerConfig) == std::size(kNerSwitches) * sizeof(bool));

// -------------------------------------------------------------- functions

// The most parameters a function takes.
inline constexpr std::size_t kMaxParameters = 3;

// What the tool's HTML view (--format html) can show of a function's result.
enum class HtmlResult : std::uint8_t {
    none,
    entities,
    languages,
    by_mode,  // analyze: the entities with --mode ner, the languages with --mode codeswitch
};

struct FunctionInfo {
    Function function;
    const char* name;                                  // the Python function and the tool's command
    std::array<Parameter, kMaxParameters> parameters;  // unused places are Parameter::none
    // Whether the result lists token records, which the tool's progress
    // report counts.
    bool counts_tokens;
    HtmlResult html;
    std::string_view summary;  // one line of the tool's help
    // What one result is, for the tool's help: "a string" gives "Each output
    // line is a string, as qalamor.name(text) returns it."; empty gives
    // "Each output line is what qalamor.name(text) returns."
    std::string_view returns;
    std::string_view html_help;  // what the HTML view shows, for the tool's help

    constexpr std::size_t parameter_count() const noexcept {
        std::size_t n = 0;
        while (n < parameters.size() && parameters[n] != Parameter::none) ++n;
        return n;
    }
    constexpr bool takes(Parameter parameter) const noexcept {
        for (Parameter p : parameters) {
            if (p == parameter) return true;
        }
        return false;
    }
};

inline constexpr FunctionInfo kFunctions[] = {
    {Function::tokenize,
     "tokenize",
     {Parameter::text},
     true,
     HtmlResult::none,
     "tokens with their code-point offsets",
     "a list of tokens",
     {}},
    {Function::detect_script,
     "detect_script",
     {Parameter::text},
     false,
     HtmlResult::none,
     "the script: \"arabic\", \"latin\", \"mixed\" or \"unknown\"",
     "a string",
     {}},
    {Function::normalize_arabic,
     "normalize_arabic",
     {Parameter::text},
     false,
     HtmlResult::none,
     "Arabic orthographic normalization",
     "a string",
     {}},
    {Function::arabizi_to_arabic,
     "arabizi_to_arabic",
     {Parameter::text},
     false,
     HtmlResult::none,
     "Arabizi transliterated into Arabic script",
     "a string",
     {}},
    {Function::normalize,
     "normalize",
     {Parameter::text},
     false,
     HtmlResult::none,
     "the normalization chosen by script",
     "an object",
     {}},
    {Function::lookup,
     "lookup",
     {Parameter::word},
     true,
     HtmlResult::none,
     "the lexicon readings of one word per line",
     "an object",
     {}},
    {Function::analyze,
     "analyze",
     {Parameter::phrase, Parameter::mode, Parameter::fields},
     true,
     HtmlResult::by_mode,
     "the analysis of every token (--mode, --fields)",
     {},
     "with --mode ner or --mode codeswitch,\n"
     "                        the entities or the languages of each line"},
    {Function::run_ner,
     "run_ner",
     {Parameter::phrase, Parameter::labels, Parameter::config},
     true,
     HtmlResult::entities,
     "named entities and per-token tags (--labels, --config)",
     "an object",
     "the entities of each line marked"},
    {Function::run_codeswitch,
     "run_codeswitch",
     {Parameter::phrase},
     true,
     HtmlResult::languages,
     "the language of every token, spans and shares",
     "an object",
     "each token coloured by its language"},
};

// True when a table of rows keyed by T::function has one row per function,
// row i keying function i.
template <class Row, std::size_t N>
consteval bool one_row_per_function(const Row (&rows)[N]) {
    if (N != kFunctionCount) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(rows[i].function) != i) return false;
    }
    return true;
}

// True when a table has one row per function, in any order.
template <class Row, std::size_t N>
consteval bool each_function_once(const Row (&rows)[N]) {
    if (N != kFunctionCount) return false;
    std::array<bool, kFunctionCount> seen{};
    for (const Row& row : rows) {
        const auto i = static_cast<std::size_t>(row.function);
        if (i >= kFunctionCount || seen[i]) return false;
        seen[i] = true;
    }
    return true;
}

static_assert(one_row_per_function(kFunctions));
static_assert([] {
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        if (static_cast<std::size_t>(kParameters[i].parameter) != i) return false;
    }
    return std::size(kParameters) == kParameterCount;
}());

constexpr const FunctionInfo& function_info(Function function) noexcept {
    return kFunctions[static_cast<std::size_t>(function)];
}

constexpr std::string_view function_name(Function function) noexcept {
    return function_info(function).name;
}

constexpr std::optional<Function> function_named(std::string_view name) noexcept {
    for (const FunctionInfo& info : kFunctions) {
        if (info.name == name) return info.function;
    }
    return std::nullopt;
}

// The Python names of a function's parameters, in order, for the argument
// binder (the first parameter is required, the others default to None).
struct ParameterNames {
    std::array<const char*, kMaxParameters> names{};
    std::size_t count = 0;
};

inline constexpr std::array<ParameterNames, kFunctionCount> kParameterNames = [] {
    std::array<ParameterNames, kFunctionCount> all{};
    for (std::size_t f = 0; f < kFunctionCount; ++f) {
        const FunctionInfo& info = kFunctions[f];
        all[f].count = info.parameter_count();
        for (std::size_t p = 0; p < all[f].count; ++p) {
            all[f].names[p] = parameter_info(info.parameters[p]).name;
        }
    }
    return all;
}();

}  // namespace qalamor::api
