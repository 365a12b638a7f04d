// The nine Python functions: each binds and converts its arguments, calls
// one operation of the core and writes the result as new Python objects.
// Their names and parameters come from the table shared with the tool
// (api/functions.hpp); the method table, the argument binder and the text
// signature are all made from it, and one row here gives each its body.
#include "python/entries.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/functions.hpp"
#include "codeswitch/codeswitch.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_driver.hpp"
#include "normalize/arabic.hpp"
#include "normalize/arabizi.hpp"
#include "normalize/combined.hpp"
#include "normalize/script.hpp"
#include "python/arguments.hpp"
#include "python/boundary.hpp"
#include "python/conversions.hpp"
#include "results/analyze.hpp"
#include "results/fields.hpp"
#include "router/word_analysis.hpp"
#include "tokenizer/tokenizer.hpp"

namespace qalamor::py {
namespace {

// ------------------------------------------------------------ the results

template <typename Record>
Ref record_list(const std::vector<Record>& records) {
    return list_of(records, [](const Record& record) { return record_dict(record); });
}

struct AnalyzeWriter {
    Ref operator()(const TokenRecords& result) const { return record_list(result.records); }

    Ref operator()(const CompactRecords& result) const {
        return list_of(result.records, [](const TokenAnalysis& record) {
            return record_dict(CompactRecord{record});
        });
    }

    Ref operator()(const SelectedRecords& result) const {
        Ref list = new_list(0);
        for (const TokenAnalysis& record : result.records) {
            list_append(list, record_dict(SelectedFields{record, result.fields}));
        }
        return list;
    }

    Ref operator()(const NerResult& result) const { return record_dict(result); }
    Ref operator()(const CodeSwitchResult& result) const { return record_dict(result); }
};

}  // namespace

Ref analyze_object(const AnalyzeResult& result) {
    return std::visit(AnalyzeWriter{}, result);
}

namespace {

// ---------------------------------------------------------- the functions

// Each body reads the knowledge, if at all, only once its arguments are
// converted: a function that needs none (tokenize, detect_script,
// normalize_arabic) never makes the standard knowledge.

Ref analyze(KnowledgeSource knowledge, const Arguments& args) {
    const std::string_view phrase = args.text(0);
    const auto mode = args.optional_text(1);
    const auto fields = args.text_list(2);
    return analyze_object(analyze_phrase(phrase, knowledge.get(), mode, fields));
}

Ref run_ner(KnowledgeSource knowledge, const Arguments& args) {
    const std::string_view phrase = args.text(0);
    const auto labels = args.text_list(1);
    const NerConfig config = args.config(2);
    return record_dict(qalamor::run_ner(phrase, knowledge.get(), config, labels));
}

Ref run_codeswitch(KnowledgeSource knowledge, const Arguments& args) {
    const std::string_view phrase = args.text(0);
    return record_dict(analyze_codeswitch(phrase, knowledge.get()));
}

Ref lookup(KnowledgeSource knowledge, const Arguments& args) {
    const std::string_view word = args.text(0);
    return record_dict(analyze_word(knowledge.get().lexicon, word, false, false));
}

Ref normalize_arabic(KnowledgeSource, const Arguments& args) {
    // The text is made from its code points: no UTF-8 to decode again. A
    // line's worth of them stays on the stack.
    const std::string_view text = args.text(0);
    std::array<char32_t, 512> line;
    std::unique_ptr<char32_t[]> longer;
    char32_t* out = line.data();
    if (text.size() > line.size()) {
        longer = std::make_unique_for_overwrite<char32_t[]>(text.size());
        out = longer.get();
    }
    const std::size_t count = qalamor::normalize_arabic(text, out);
    return built(
        PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, out, static_cast<Py_ssize_t>(count)));
}

Ref arabizi_to_arabic(KnowledgeSource knowledge, const Arguments& args) {
    const std::string_view text = args.text(0);
    return str(qalamor::arabizi_to_arabic(text, knowledge.get().arabizi,
                                          knowledge.get().arabizi_reader.get()));
}

Ref normalize(KnowledgeSource knowledge, const Arguments& args) {
    const std::string_view text = args.text(0);
    return record_dict(
        qalamor::normalize(text, knowledge.get().arabizi, knowledge.get().arabizi_reader.get()));
}

Ref tokenize(KnowledgeSource, const Arguments& args) {
    // The tokens become their dictionaries a batch at a time, as the scan
    // meets them: no vector of tokens, nor a copy of any token's text, is
    // made. The dictionaries wait in `dicts` so that the list is made once,
    // with its final length, rather than grown item by item.
    const std::string_view text = args.text(0);
    std::vector<Ref> dicts;
    dicts.reserve(std::min(text.size() / 4 + 1, kTokenBatch));
    for_each_token(text, [&dicts](std::span<const TokenView> tokens) {
        for (const TokenView& token : tokens) dicts.push_back(record_dict(token));
    });
    Ref list = new_list(static_cast<Py_ssize_t>(dicts.size()));
    for (std::size_t i = 0; i < dicts.size(); ++i) {
        list_set(list, static_cast<Py_ssize_t>(i), std::move(dicts[i]));
    }
    return list;
}

Ref detect_script(KnowledgeSource, const Arguments& args) {
    return str(to_text(qalamor::detect_script(args.text(0))));
}

// --------------------------------------------------------------- the table

using api::Function;
using api::kFunctionCount;

// One function of the module: every parameter after the first is optional
// and defaults to None.
struct FunctionRow {
    Function function;
    Ref (*body)(KnowledgeSource, const Arguments&);

    constexpr const char* name() const { return api::function_info(function).name; }
    constexpr FunctionSignature signature() const {
        const api::ParameterNames& parameters =
            api::kParameterNames[static_cast<std::size_t>(function)];
        return {name(), std::span<const char* const>(parameters.names.data(), parameters.count), 1};
    }
};

// In registration order (the order of the module's __all__).
constexpr FunctionRow kFunctions[] = {
    {Function::analyze, analyze},
    {Function::run_ner, run_ner},
    {Function::run_codeswitch, run_codeswitch},
    {Function::lookup, lookup},
    {Function::normalize_arabic, normalize_arabic},
    {Function::arabizi_to_arabic, arabizi_to_arabic},
    {Function::normalize, normalize},
    {Function::tokenize, tokenize},
    {Function::detect_script, detect_script},
};
static_assert(api::each_function_once(kFunctions), "every function needs its body here");

// The vector-call entry of row I: the module's function, over the standard
// knowledge.
template <std::size_t I>
PyObject* entry(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        static constexpr FunctionSignature kSignature = kFunctions[I].signature();
        return kFunctions[I].body(KnowledgeSource{}, Arguments(kSignature, args, nargsf, kwnames));
    });
}

const Knowledge* (*g_knowledge_of)(PyObject* self) = nullptr;

// The same entry as a method of an object that holds its own knowledge.
template <std::size_t I>
PyObject* method_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargsf,
                       PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        static constexpr FunctionSignature kSignature = kFunctions[I].signature();
        return kFunctions[I].body(KnowledgeSource{g_knowledge_of(self)},
                                  Arguments(kSignature, args, nargsf, kwnames));
    });
}

// "name(a, b=None, c=None)\n--\n\n": the text signature the interpreter
// reports, and nothing else, as the function's documentation. A method's
// starts with "$self, ", which the interpreter drops from what it shows.
std::string text_signature(const FunctionRow& row, bool method = false) {
    const FunctionSignature sig = row.signature();
    std::string text = row.name();
    text += method ? "($self" : "(";
    for (std::size_t p = 0; p < sig.parameters.size(); ++p) {
        if (p > 0 || method) text += ", ";
        text += sig.parameters[p];
        if (p >= sig.required) text += "=None";
    }
    text += ")\n--\n\n";
    return text;
}

using Entry = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

template <std::size_t... I>
std::array<PyMethodDef, kFunctionCount> make_methods(
    const std::array<std::string, kFunctionCount>& docs,
    const std::array<Entry, kFunctionCount>& entries, std::index_sequence<I...>) {
    return {PyMethodDef{kFunctions[I].name(),
                        reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entries[I])),
                        METH_FASTCALL | METH_KEYWORDS, docs[I].c_str()}...};
}

template <std::size_t... I>
constexpr std::array<Entry, kFunctionCount> function_entries(std::index_sequence<I...>) {
    return {entry<I>...};
}

template <std::size_t... I>
constexpr std::array<Entry, kFunctionCount> method_entries(std::index_sequence<I...>) {
    return {method_entry<I>...};
}

const std::array<std::string, kFunctionCount>& docs() {
    static const std::array<std::string, kFunctionCount> texts = [] {
        std::array<std::string, kFunctionCount> made;
        for (std::size_t i = 0; i < kFunctionCount; ++i) made[i] = text_signature(kFunctions[i]);
        return made;
    }();
    return texts;
}

const std::array<std::string, kFunctionCount>& method_docs() {
    static const std::array<std::string, kFunctionCount> texts = [] {
        std::array<std::string, kFunctionCount> made;
        for (std::size_t i = 0; i < kFunctionCount; ++i) {
            made[i] = text_signature(kFunctions[i], true);
        }
        return made;
    }();
    return texts;
}

}  // namespace

std::span<const PyMethodDef> method_table() {
    // Made once; the interpreter keeps pointers to the entries and their
    // documentation for the life of the process.
    static const std::array<PyMethodDef, kFunctionCount> methods =
        make_methods(docs(), function_entries(std::make_index_sequence<kFunctionCount>{}),
                     std::make_index_sequence<kFunctionCount>{});
    return methods;
}

std::span<const PyMethodDef> knowledge_method_table(const Knowledge* (*knowledge_of)(PyObject*)) {
    g_knowledge_of = knowledge_of;
    static const std::array<PyMethodDef, kFunctionCount> methods =
        make_methods(method_docs(), method_entries(std::make_index_sequence<kFunctionCount>{}),
                     std::make_index_sequence<kFunctionCount>{});
    return methods;
}

}  // namespace qalamor::py
