// The nine Python functions: each binds and converts its arguments, calls
// one operation of the core and writes the result as new Python objects.
// One row per function gives its name and parameter names; the method
// table, the argument binder and the text signature are all made from it.
#include "python/entries.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codeswitch/codeswitch.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_driver.hpp"
#include "normalize/arabic.hpp"
#include "normalize/arabizi.hpp"
#include "normalize/combined.hpp"
#include "normalize/script.hpp"
#include "python/binding.hpp"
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

// ---------------------------------------------------------- the functions

Ref analyze(const Arguments& args) {
    const std::string_view phrase = args.text(0);
    const auto mode = args.optional_text(1);
    const auto fields = args.text_list(2);
    return std::visit(AnalyzeWriter{}, analyze_phrase(phrase, standard_knowledge(), mode, fields));
}

Ref run_ner(const Arguments& args) {
    const std::string_view phrase = args.text(0);
    const auto labels = args.text_list(1);
    const NerConfig config = args.config(2);
    return record_dict(qalamor::run_ner(phrase, standard_knowledge(), config, labels));
}

Ref run_codeswitch(const Arguments& args) {
    return record_dict(analyze_codeswitch(args.text(0), standard_knowledge()));
}

Ref lookup(const Arguments& args) {
    return record_dict(analyze_word(standard_knowledge().lexicon, args.text(0), false, false));
}

Ref normalize_arabic(const Arguments& args) {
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

Ref arabizi_to_arabic(const Arguments& args) {
    return str(qalamor::arabizi_to_arabic(args.text(0), standard_knowledge().arabizi));
}

Ref normalize(const Arguments& args) {
    return record_dict(qalamor::normalize(args.text(0), standard_knowledge().arabizi));
}

Ref tokenize(const Arguments& args) {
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

Ref detect_script(const Arguments& args) {
    return str(to_text(qalamor::detect_script(args.text(0))));
}

// --------------------------------------------------------------- the table

// One function of the module: every parameter after the first is optional
// and defaults to None.
struct FunctionRow {
    const char* name;
    std::array<const char*, kMaxParameters> parameters;  // unused places are null
    Ref (*body)(const Arguments&);

    constexpr std::size_t parameter_count() const {
        std::size_t n = 0;
        while (n < parameters.size() && parameters[n] != nullptr) ++n;
        return n;
    }
    constexpr FunctionSignature signature() const {
        return {name, std::span<const char* const>(parameters.data(), parameter_count()), 1};
    }
};

// In registration order.
constexpr FunctionRow kFunctions[] = {
    {"analyze", {"phrase", "mode", "fields"}, analyze},
    {"run_ner", {"phrase", "labels", "config"}, run_ner},
    {"run_codeswitch", {"phrase"}, run_codeswitch},
    {"lookup", {"word"}, lookup},
    {"normalize_arabic", {"text"}, normalize_arabic},
    {"arabizi_to_arabic", {"text"}, arabizi_to_arabic},
    {"normalize", {"text"}, normalize},
    {"tokenize", {"text"}, tokenize},
    {"detect_script", {"text"}, detect_script},
};
constexpr std::size_t kFunctionCount = std::size(kFunctions);

// The vector-call entry of row I.
template <std::size_t I>
PyObject* entry(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        static constexpr FunctionSignature kSignature = kFunctions[I].signature();
        return kFunctions[I].body(Arguments(kSignature, args, nargsf, kwnames));
    });
}

// "name(a, b=None, c=None)\n--\n\n": the text signature the interpreter
// reports, and nothing else, as the function's documentation.
std::string text_signature(const FunctionRow& row) {
    const FunctionSignature sig = row.signature();
    std::string text = row.name;
    text += '(';
    for (std::size_t p = 0; p < sig.parameters.size(); ++p) {
        if (p > 0) text += ", ";
        text += sig.parameters[p];
        if (p >= sig.required) text += "=None";
    }
    text += ")\n--\n\n";
    return text;
}

template <std::size_t... I>
std::array<PyMethodDef, kFunctionCount> make_methods(
    const std::array<std::string, kFunctionCount>& docs, std::index_sequence<I...>) {
    return {PyMethodDef{kFunctions[I].name,
                        reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entry<I>)),
                        METH_FASTCALL | METH_KEYWORDS, docs[I].c_str()}...};
}

}  // namespace

std::span<const PyMethodDef> method_table() {
    // Made once; the interpreter keeps pointers to the entries and their
    // documentation for the life of the process.
    static const std::array<std::string, kFunctionCount> docs = [] {
        std::array<std::string, kFunctionCount> texts;
        for (std::size_t i = 0; i < kFunctionCount; ++i) texts[i] = text_signature(kFunctions[i]);
        return texts;
    }();
    static const std::array<PyMethodDef, kFunctionCount> methods =
        make_methods(docs, std::make_index_sequence<kFunctionCount>{});
    return methods;
}

}  // namespace qalamor::py
