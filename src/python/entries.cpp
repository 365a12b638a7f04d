// The nine Python functions: each binds and converts its arguments, calls
// one operation of the core and converts the result into new Python objects.
#include "python/entries.hpp"

#include <utility>

#include "codeswitch/codeswitch.hpp"
#include "ner/ner_driver.hpp"
#include "normalize/arabic.hpp"
#include "normalize/arabizi.hpp"
#include "normalize/combined.hpp"
#include "normalize/script.hpp"
#include "python/binding.hpp"
#include "router/lexicon.hpp"
#include "router/router.hpp"
#include "router/word_analysis.hpp"
#include "tokenizer/tokenizer.hpp"

namespace qalamor::py {
namespace {

constexpr const char* kPhraseModeFields[] = {"phrase", "mode", "fields"};
constexpr const char* kPhraseLabelsConfig[] = {"phrase", "labels", "config"};
constexpr const char* kPhrase[] = {"phrase"};
constexpr const char* kWord[] = {"word"};
constexpr const char* kText[] = {"text"};

constexpr FunctionSignature kAnalyze{"analyze", kPhraseModeFields, 1};
constexpr FunctionSignature kRunNer{"run_ner", kPhraseLabelsConfig, 1};
constexpr FunctionSignature kRunCodeswitch{"run_codeswitch", kPhrase, 1};
constexpr FunctionSignature kLookup{"lookup", kWord, 1};
constexpr FunctionSignature kNormalizeArabic{"normalize_arabic", kText, 1};
constexpr FunctionSignature kArabiziToArabic{"arabizi_to_arabic", kText, 1};
constexpr FunctionSignature kNormalize{"normalize", kText, 1};
constexpr FunctionSignature kTokenize{"tokenize", kText, 1};
constexpr FunctionSignature kDetectScript{"detect_script", kText, 1};

template <std::size_t N>
Slots<N> bind(const FunctionSignature& sig, PyObject* const* args, Py_ssize_t nargsf,
              PyObject* kwnames) {
    Slots<N> slots{};
    bind_arguments(sig, args, PyVectorcall_NARGS(nargsf), kwnames, slots);
    return slots;
}

// The keys `fields` may select, resolved once per call.
enum class Field {
    token,
    index,
    char_offset,
    entries,
    stem,
    semantic,
    confidence,
    lang,
    latin,
    category
};

std::optional<Field> field_named(std::string_view name) {
    struct Named {
        std::string_view name;
        Field field;
    };
    static constexpr Named kFields[] = {
        {"token", Field::token},
        {"index", Field::index},
        {"char_offset", Field::char_offset},
        {"entries", Field::entries},
        {"stem", Field::stem},
        {"semantic", Field::semantic},
        {"confidence", Field::confidence},
        {"lang", Field::lang},
        {"latin", Field::latin},
        {"category", Field::category},
    };
    for (const Named& candidate : kFields) {
        if (candidate.name.size() == name.size() && candidate.name == name) return candidate.field;
    }
    return std::nullopt;
}

const Entry* first_entry(const TokenAnalysis& record) {
    return record.entries.empty() ? nullptr : &record.entries.front();
}

Ref entries_list(const TokenAnalysis& record);

void set_field(const Ref& dict, const TokenAnalysis& record, Field field) {
    const Entry* first = first_entry(record);
    switch (field) {
        case Field::token:
            dict_set(dict, Key::token, str(record.token));
            return;
        case Field::index:
            dict_set(dict, Key::index, integer(record.index));
            return;
        case Field::char_offset:
            dict_set(dict, Key::char_offset, integer(record.char_offset));
            return;
        case Field::entries:
            dict_set(dict, Key::entries, entries_list(record));
            return;
        case Field::stem:
            dict_set(dict, Key::stem, stem_dict(record));
            return;
        case Field::semantic:
            dict_set(dict, Key::semantic,
                     record.semantic ? str(label_text(*record.semantic)) : none());
            return;
        case Field::confidence:
            dict_set(dict, Key::confidence, real(record.confidence));
            return;
        case Field::lang:
            dict_set(dict, Key::lang, first ? str(first->lang) : none());
            return;
        case Field::latin:
            dict_set(dict, Key::latin, first ? optional_str(first->latin_word) : none());
            return;
        case Field::category:
            dict_set(dict, Key::category, first ? str(first->category) : none());
            return;
    }
}

Ref entries_list(const TokenAnalysis& record) {
    return entry_list(record.entries);
}

Ref analyze_records(const std::vector<TokenAnalysis>& records,
                    const std::optional<std::vector<std::string>>& fields) {
    if (!fields) return list_of(records, token_analysis_dict);
    // A name given again would set its key again to the same value, which
    // changes nothing: each field is kept once, at its first occurrence, so
    // a long list of repeats costs nothing per token.
    std::vector<Field> selected;
    unsigned seen = 0;
    for (const std::string& name : *fields) {
        const auto field = field_named(name);
        if (!field) continue;
        const unsigned bit = 1u << static_cast<unsigned>(*field);
        if ((seen & bit) != 0) continue;
        seen |= bit;
        selected.push_back(*field);
    }
    Ref list = new_list(0);
    for (const TokenAnalysis& record : records) {
        Ref dict = new_dict();
        for (Field field : selected) set_field(dict, record, field);
        list_append(list, std::move(dict));
    }
    return list;
}

Ref compact_records(const std::vector<TokenAnalysis>& records) {
    return list_of(records, [](const TokenAnalysis& record) {
        const Entry* first = first_entry(record);
        Ref dict = new_dict();
        dict_set(dict, Key::token, str(record.token));
        dict_set(dict, Key::index, integer(record.index));
        dict_set(dict, Key::lang, first ? str(first->lang) : none());
        return dict;
    });
}

Ref codeswitch_dict(const CodeSwitchResult& result) {
    Ref spans = list_of(result.spans, [](const CodeSwitchSpan& span) {
        Ref dict = new_dict();
        dict_set(dict, Key::text, str(span.text));
        dict_set(dict, Key::lang, str(span.lang));
        dict_set(dict, Key::start, integer(span.start));
        dict_set(dict, Key::end, integer(span.end));
        return dict;
    });
    Ref tokens = list_of(result.tokens, [](const CodeSwitchToken& token) {
        Ref dict = new_dict();
        dict_set(dict, Key::token, str(token.token));
        dict_set(dict, Key::index, integer(token.index));
        dict_set(dict, Key::lang, str(token.lang));
        dict_set(dict, Key::latin, optional_str(token.latin));
        dict_set(dict, Key::confidence, real(token.confidence));
        return dict;
    });
    const CodeSwitchStats& shares = result.stats;
    Ref stats = new_dict();
    dict_set(stats, Key::darija, real(shares.darija));
    dict_set(stats, Key::fr, real(shares.fr));
    dict_set(stats, Key::en, real(shares.en));
    dict_set(stats, Key::es, real(shares.es));
    dict_set(stats, Key::num, real(shares.num));
    dict_set(stats, Key::punct, real(shares.punct));
    dict_set(stats, Key::other, real(shares.other));
    dict_set(stats, Key::unknown, real(shares.unknown));
    Ref dict = new_dict();
    dict_set(dict, Key::spans, std::move(spans));
    dict_set(dict, Key::tokens, std::move(tokens));
    dict_set(dict, Key::stats, std::move(stats));
    return dict;
}

Ref ner_result_dict(const NerResult& result) {
    Ref entities = list_of(result.entities, [](const EntitySpan& span) {
        Ref dict = new_dict();
        dict_set(dict, Key::text, str(span.text));
        dict_set(dict, Key::entity_type, str(span.entity_type));
        dict_set(dict, Key::start, integer(span.start));
        dict_set(dict, Key::end, integer(span.end));
        dict_set(dict, Key::token_indices, list_of(span.token_indices, integer));
        dict_set(dict, Key::confidence, real(span.confidence));
        return dict;
    });
    Ref tokens = list_of(result.tokens, [](const NerTokenTag& tag) {
        Ref dict = new_dict();
        dict_set(dict, Key::token, str(tag.token));
        dict_set(dict, Key::index, integer(tag.index));
        dict_set(dict, Key::ner_tag, optional_str(tag.label));
        return dict;
    });
    Ref dict = new_dict();
    dict_set(dict, Key::entities, std::move(entities));
    dict_set(dict, Key::tokens, std::move(tokens));
    return dict;
}

PyObject* analyze(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        auto slots = bind<3>(kAnalyze, args, nargsf, kwnames);
        const std::string_view phrase = text_argument(slots[0], "phrase");
        const auto mode = optional_text_argument(slots[1], "mode");
        const auto fields = text_list_argument(slots[2], "fields");
        if (mode == "codeswitch") return codeswitch_dict(analyze_codeswitch(phrase));
        if (mode == "ner") return ner_result_dict(run_entity_recognition(phrase, NerConfig{}));
        const std::vector<TokenAnalysis> records = route_phrase(phrase, lexicon(), NerConfig{});
        if (mode == "compact") return compact_records(records);
        return analyze_records(records, fields);
    });
}

PyObject* run_ner(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        auto slots = bind<3>(kRunNer, args, nargsf, kwnames);
        const std::string_view phrase = text_argument(slots[0], "phrase");
        const auto labels = text_list_argument(slots[1], "labels");
        const NerConfig config = config_argument(slots[2], "config");
        return ner_result_dict(qalamor::run_ner(phrase, config, labels));
    });
}

PyObject* run_codeswitch(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        auto slots = bind<1>(kRunCodeswitch, args, nargsf, kwnames);
        const CodeSwitchResult result = analyze_codeswitch(text_argument(slots[0], "phrase"));
        try {
            return codeswitch_dict(result);
        } catch (ResultBuildFailure& failure) {
            // This entry raises the interpreter's own exception (a
            // MemoryError) rather than the internal failure.
            throw std::move(failure.error);
        }
    });
}

PyObject* lookup(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        auto slots = bind<1>(kLookup, args, nargsf, kwnames);
        const std::string_view word = text_argument(slots[0], "word");
        return token_analysis_dict(analyze_word(lexicon(), word, false, false));
    });
}

PyObject* normalize_arabic(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        auto slots = bind<1>(kNormalizeArabic, args, nargsf, kwnames);
        return str(qalamor::normalize_arabic(text_argument(slots[0], "text")));
    });
}

PyObject* arabizi_to_arabic(PyObject*, PyObject* const* args, Py_ssize_t nargsf,
                            PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        auto slots = bind<1>(kArabiziToArabic, args, nargsf, kwnames);
        return str(qalamor::arabizi_to_arabic(text_argument(slots[0], "text")));
    });
}

PyObject* normalize(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        auto slots = bind<1>(kNormalize, args, nargsf, kwnames);
        const std::string_view text = text_argument(slots[0], "text");
        const NormalizeResult result = qalamor::normalize(text);
        Ref dict = new_dict();
        dict_set(dict, Key::original, str(text));
        dict_set(dict, Key::normalized, str(result.normalized));
        dict_set(dict, Key::script, str(result.script));
        dict_set(dict, Key::method, str(result.method));
        return dict;
    });
}

PyObject* tokenize(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        auto slots = bind<1>(kTokenize, args, nargsf, kwnames);
        const std::vector<Token> tokens = qalamor::tokenize(text_argument(slots[0], "text"));
        return list_of(tokens, [](const Token& token) {
            Ref item = new_dict();
            dict_set(item, Key::text, str(token.text));
            dict_set(item, Key::is_punct, boolean(token.is_punct));
            dict_set(item, Key::char_offset, integer(token.char_offset));
            return item;
        });
    });
}

PyObject* detect_script(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return call_entry([&]() -> Ref {
        auto slots = bind<1>(kDetectScript, args, nargsf, kwnames);
        return str(qalamor::detect_script(text_argument(slots[0], "text")));
    });
}

template <auto Function>
PyCFunction fastcall() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Function));
}

constexpr int kFlags = METH_FASTCALL | METH_KEYWORDS;

const PyMethodDef kMethods[] = {
    {"analyze", fastcall<analyze>(), kFlags, "analyze(phrase, mode=None, fields=None)\n--\n\n"},
    {"run_ner", fastcall<run_ner>(), kFlags, "run_ner(phrase, labels=None, config=None)\n--\n\n"},
    {"run_codeswitch", fastcall<run_codeswitch>(), kFlags, "run_codeswitch(phrase)\n--\n\n"},
    {"lookup", fastcall<lookup>(), kFlags, "lookup(word)\n--\n\n"},
    {"normalize_arabic", fastcall<normalize_arabic>(), kFlags, "normalize_arabic(text)\n--\n\n"},
    {"arabizi_to_arabic", fastcall<arabizi_to_arabic>(), kFlags, "arabizi_to_arabic(text)\n--\n\n"},
    {"normalize", fastcall<normalize>(), kFlags, "normalize(text)\n--\n\n"},
    {"tokenize", fastcall<tokenize>(), kFlags, "tokenize(text)\n--\n\n"},
    {"detect_script", fastcall<detect_script>(), kFlags, "detect_script(text)\n--\n\n"},
};

}  // namespace

std::span<const PyMethodDef> method_table() {
    return kMethods;
}

}  // namespace qalamor::py
