// qalamor_plus._native: the native part of the companion package. A Knowledge
// object holds a knowledge (the standard one, or one built from the lists and
// documents it is given) and has the nine functions as methods, with the
// module's own argument binding, conversions and errors; the module also
// gives the name tables the package checks arguments against, the nearest-name
// suggestion, the plain-text list reader and the tool's HTML renderer.
#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/functions.hpp"
#include "cli/output/html_view.hpp"
#include "cli/running/commands.hpp"
#include "knowledge/build.hpp"
#include "knowledge/extended.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/entity_type.hpp"
#include "python/boundary.hpp"
#include "python/conversions.hpp"
#include "python/entries.hpp"
#include "python/plus/argument_checks.hpp"
#include "python/plus/batch_objects.hpp"
#include "results/analyze.hpp"
#include "results/fields.hpp"

#ifndef QALAMOR_VERSION
#error "QALAMOR_VERSION must be defined by the build"
#endif

namespace qalamor::py {
namespace {

// Made on the first create_module and kept for the process; it subclasses ValueError, and
// make_knowledge and read_text_list raise it with a KnowledgeError's message.
PyObject* g_knowledge_error = nullptr;  // qalamor_plus._native.KnowledgeError

// As with Table, tp_alloc runs no constructor, so the shared pointer sits on the heap behind this
// field. For the plain standard profile it owns nothing and only points at standard_knowledge(),
// so dropping it never frees that object.
struct KnowledgeObject {
    PyObject_HEAD std::shared_ptr<const Knowledge>* knowledge;
};

// Handed to knowledge_method_table so the nine methods find this object's knowledge; the raw
// pointer stays valid while the object lives, as it does through a method call.
const Knowledge* knowledge_of(PyObject* self) {
    return reinterpret_cast<KnowledgeObject*>(self)->knowledge->get();
}

// Only bytes passes, not bytearray or memoryview; the content is copied, so nothing refers to the
// object afterwards.
std::string bytes_of(PyObject* obj, const char* what) {
    if (!PyBytes_Check(obj)) {
        raise(PyExc_TypeError, std::string(what) + " must be bytes, not " + Py_TYPE(obj)->tp_name);
    }
    return std::string(PyBytes_AS_STRING(obj), static_cast<std::size_t>(PyBytes_GET_SIZE(obj)));
}

// The items of a sequence argument (none: no items).
std::vector<PyObject*> items_of(PyObject* obj, const char* what, Ref& keep) {
    std::vector<PyObject*> out;
    if (obj == nullptr || obj == Py_None) return out;
    keep = Ref::steal(PySequence_Fast(obj, what));
    if (!keep) throw_pending();
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(keep.get());
    PyObject** items = PySequence_Fast_ITEMS(keep.get());
    out.assign(items, items + n);
    return out;
}

// Each item must be a str; the first that is not raises TypeError naming `what`.
std::vector<std::string> strings_of(PyObject* obj, const char* what) {
    Ref keep;
    std::vector<std::string> out;
    for (PyObject* item : items_of(obj, what, keep)) out.push_back(text_of(item, what));
    return out;
}

// (a, b) from a 2-tuple (or any sequence of two).
std::pair<PyObject*, PyObject*> pair_of(PyObject* obj, const char* what, Ref& keep) {
    std::vector<PyObject*> both = items_of(obj, what, keep);
    if (both.size() != 2) raise(PyExc_TypeError, std::string(what) + " items must be pairs");
    return {both[0], both[1]};
}

// PyDict_GetItemString returns borrowed values and hides lookup errors, so a missing key reads as
// null. latin_word may be absent or None; the other three are required. prob goes through
// PyFloat_AsDouble, so an int 1 becomes 1.0; since -1.0 is a valid value, only a pending error
// means failure.
LexiconReading reading_of(PyObject* dict) {
    if (!PyDict_Check(dict)) raise(PyExc_TypeError, "a lexicon reading must be a dict");
    LexiconReading reading;
    PyObject* lang = PyDict_GetItemString(dict, "lang");
    PyObject* latin = PyDict_GetItemString(dict, "latin_word");
    PyObject* prob = PyDict_GetItemString(dict, "prob");
    PyObject* category = PyDict_GetItemString(dict, "category");
    if (lang == nullptr || prob == nullptr || category == nullptr) {
        raise(PyExc_TypeError, "a lexicon reading needs 'lang', 'prob' and 'category'");
    }
    reading.lang = text_of(lang, "'lang'");
    reading.category = text_of(category, "'category'");
    if (latin != nullptr && latin != Py_None) reading.latin_word = text_of(latin, "'latin_word'");
    reading.prob = PyFloat_AsDouble(prob);
    if (reading.prob == -1.0 && PyErr_Occurred()) throw_pending();
    return reading;
}

// Five kind names, compared exactly; an unknown name gives nullopt and the caller raises
// ValueError.
std::optional<DocumentKind> document_kind(std::string_view name) {
    static constexpr std::pair<std::string_view, DocumentKind> kinds[] = {
        {"lexicon", DocumentKind::lexicon},
        {"arabizi_dictionary", DocumentKind::arabizi_dictionary},
        {"person_names", DocumentKind::person_names},
        {"place_names", DocumentKind::place_names},
        {"ner_groups", DocumentKind::ner_groups},
    };
    for (const auto& [text, kind] : kinds) {
        if (text == name) return kind;
    }
    return std::nullopt;
}

// Knowledge(profile, *, person_names, places, organisations, nationality_words,
//           lexicon, arabizi, added_documents)
Ref make_knowledge(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    // Format 's|$OOOOOOO': profile is a required str, given by position or keyword, and the '$'
    // makes the seven lists keyword-only. They are borrowed, and any left out stays nullptr from
    // the zeroed array, which items_of reads as empty.
    static const char* keywords[] = {"profile",       "person_names",      "places",
                                     "organisations", "nationality_words", "lexicon",
                                     "arabizi",       "added_documents",   nullptr};
    const char* profile = nullptr;
    PyObject* lists[7] = {};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|$OOOOOOO:Knowledge",
                                     const_cast<char**>(keywords), &profile, &lists[0], &lists[1],
                                     &lists[2], &lists[3], &lists[4], &lists[5], &lists[6])) {
        throw_pending();
    }
    const std::string_view profile_name(profile);
    if (profile_name != "standard" && profile_name != "extended") {
        raise(PyExc_ValueError, "unknown knowledge '" + std::string(profile_name) + "'");
    }
    // Every list is converted to C++ values here, with the lock held, because the build below runs
    // with the lock released and must not touch Python objects.
    KnowledgeSources sources;
    sources.person_names = strings_of(lists[0], "'person_names'");
    sources.places = strings_of(lists[1], "'places'");
    sources.organisations = strings_of(lists[2], "'organisations'");
    sources.nationality_words = strings_of(lists[3], "'nationality_words'");
    {
        Ref keep;
        // lexicon is a sequence of (word, readings) pairs, each reading a dict for reading_of; a
        // word's readings are converted before the word's text, so a bad reading is reported
        // before a non-str word.
        for (PyObject* entry : items_of(lists[4], "'lexicon'", keep)) {
            Ref keep_pair;
            const auto [word, readings] = pair_of(entry, "'lexicon'", keep_pair);
            Ref keep_readings;
            std::vector<LexiconReading> converted;
            for (PyObject* reading :
                 items_of(readings, "a lexicon entry's readings", keep_readings)) {
                converted.push_back(reading_of(reading));
            }
            sources.lexicon.emplace_back(text_of(word, "a lexicon word"), std::move(converted));
        }
    }
    {
        Ref keep;
        // arabizi is a sequence of (word, Arabic form) pairs, both str.
        for (PyObject* entry : items_of(lists[5], "'arabizi'", keep)) {
            Ref keep_pair;
            const auto [word, arabic] = pair_of(entry, "'arabizi'", keep_pair);
            sources.arabizi.emplace_back(text_of(word, "an Arabizi word"),
                                         text_of(arabic, "an Arabic form"));
        }
    }
    {
        Ref keep;
        // Each added document is a sequence of three: a kind name document_kind knows, a str name
        // and bytes content.
        for (PyObject* entry : items_of(lists[6], "'added_documents'", keep)) {
            Ref keep_items;
            const std::vector<PyObject*> parts = items_of(entry, "a document", keep_items);
            if (parts.size() != 3) raise(PyExc_TypeError, "a document is (kind, name, bytes)");
            const auto kind = document_kind(text_of(parts[0], "a document's kind"));
            if (!kind) raise(PyExc_ValueError, "unknown document kind");
            sources.added_documents.push_back(
                {*kind, KnowledgeDocument{text_of(parts[1], "a document's name"),
                                          bytes_of(parts[2], "a document's content")}});
        }
    }

    // With nothing added no build runs: extended shares the base it loaded, and standard gets a
    // pointer with no owner to standard_knowledge(), which shared_ptr's aliasing constructor
    // allows; its get() is not null, so the check below passes.
    const bool extended = profile_name == "extended";
    const bool plain = sources.person_names.empty() && sources.places.empty() &&
                       sources.organisations.empty() && sources.nationality_words.empty() &&
                       sources.lexicon.empty() && sources.arabizi.empty() &&
                       sources.added_documents.empty();
    std::shared_ptr<const Knowledge> built;
    std::string fault;
    std::exception_ptr failure;
    // A KnowledgeError keeps only its message and leaves built empty, which the check below turns
    // into the Python KnowledgeError once the lock is back; any other exception is held and
    // rethrown with the lock held.
    Py_BEGIN_ALLOW_THREADS try {
        if (extended) sources.base = extended_knowledge();
        if (!plain) {
            built = build_knowledge(sources);
        } else if (extended) {
            built = sources.base;
        } else {
            built = std::shared_ptr<const Knowledge>(std::shared_ptr<const Knowledge>(),
                                                     &standard_knowledge());
        }
    } catch (const KnowledgeError& error) {
        fault = error.what();
    } catch (...) {
        failure = std::current_exception();
    }
    Py_END_ALLOW_THREADS if (failure) std::rethrow_exception(failure);
    if (!built) raise(g_knowledge_error, fault);

    // The object is allocated only after the build succeeded, so a failed build leaves none
    // behind; its pointer is null until the next statement sets it.
    Ref self = Ref::steal(type->tp_alloc(type, 0));
    if (!self) throw_pending();
    reinterpret_cast<KnowledgeObject*>(self.get())->knowledge =
        new std::shared_ptr<const Knowledge>(std::move(built));
    return self;
}

// The tp_new slot: Knowledge(...) from Python arrives here with the positional tuple and keyword
// dict.
PyObject* knowledge_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return call_entry([&] { return make_knowledge(type, args, kwargs); });
}

// Deletes this object's share of the knowledge; a Runner made from it keeps its own share. The
// heap type's reference is dropped after tp_free, as for the batch types.
void knowledge_dealloc(PyObject* self) {
    auto* object = reinterpret_cast<KnowledgeObject*>(self);
    delete object->knowledge;
    object->knowledge = nullptr;
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// Six counts from sizes_of, each stored under its name as a Python int.
Ref size_dict(const Knowledge& knowledge) {
    const KnowledgeSizes sizes = sizes_of(knowledge);
    Ref dict = checked(PyDict_New());
    const std::pair<const char*, std::size_t> rows[] = {
        {"lexicon_entries", sizes.lexicon_entries}, {"arabizi_words", sizes.arabizi_words},
        {"person_names", sizes.person_names},       {"places", sizes.places},
        {"organisations", sizes.organisations},     {"nationality_words", sizes.nationality_words},
    };
    for (const auto& [name, value] : rows) {
        Ref number = checked(PyLong_FromSize_t(value));
        if (PyDict_SetItemString(dict.get(), name, number.get()) < 0) throw_pending();
    }
    return dict;
}

PyObject* knowledge_info(PyObject* self, PyObject*) {
    return call_entry([&] { return size_dict(*knowledge_of(self)); });
}

// render_html(texts, function): the page the tool writes with --format html.
PyObject* knowledge_render_html(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    return call_entry([&]() -> Ref {
        // Only run_ner (entity view) and run_codeswitch (language view) are drawn; any other name
        // raises ValueError before the texts are read.
        if (nargs != 2) raise(PyExc_TypeError, "render_html() takes texts and a function");
        const std::string function = text_of(args[1], "'function'");
        cli::CommandSettings settings;
        cli::HtmlSettings html;
        if (function == "run_ner") {
            settings.command = api::Function::run_ner;
            html.view = cli::HtmlView::entities;
        } else if (function == "run_codeswitch") {
            settings.command = api::Function::run_codeswitch;
            html.view = cli::HtmlView::languages;
        } else {
            raise(PyExc_ValueError, "render_html draws run_ner or run_codeswitch");
        }
        html.title = "qalamor " + function;
        html.max_lines = UINT64_MAX;
        // The texts and the knowledge are taken with the lock held; the runner and the page are
        // then made with it released, each text given its position from 0, and the page becomes a
        // str once the lock is back.
        const std::vector<std::string> texts = strings_of(args[0], "'texts'");
        settings.knowledge = *reinterpret_cast<KnowledgeObject*>(self)->knowledge;
        std::string page;
        Py_BEGIN_ALLOW_THREADS const cli::CommandRunner runner(std::move(settings));
        const std::unique_ptr<cli::OutputFormat> format = cli::html_format(std::move(html));
        format->begin(page);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            format->result(page, i, texts[i], runner.run(texts[i]));
        }
        format->end(page, texts.size());
        Py_END_ALLOW_THREADS return str(page);
    });
}

// runner(function, threads, options, rows): a Runner over this knowledge.
PyObject* knowledge_runner(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    // make_runner takes the shared pointer by value, so the Runner's settings hold their own share
    // and the knowledge outlives this object if the Runner does.
    return call_entry([&] {
        return make_runner(*reinterpret_cast<KnowledgeObject*>(self)->knowledge, args, nargs);
    });
}

// row_sets(function, mode): the row sets of a function's table.
PyObject* module_row_sets(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    return call_entry([&]() -> Ref {
        // mode may be None; both are passed on to row_set_names, which checks them.
        if (nargs != 2) raise(PyExc_TypeError, "row_sets() takes a function and a mode");
        return row_set_names(args[0], args[1]);
    });
}

// names(kind): the valid names the package checks arguments against.
PyObject* module_names(PyObject*, PyObject* arg) {
    return call_entry([&]() -> Ref {
        // Four kinds, each read from the name column of its table; any other kind raises
        // ValueError.
        const std::string kind = text_of(arg, "'kind'");
        std::vector<std::string_view> names;
        if (kind == "entity_labels") {
            for (const auto& row : kEntityTypeNames) names.push_back(row.name);
        } else if (kind == "modes") {
            for (const auto& row : kAnalyzeModeNames) names.push_back(row.name);
        } else if (kind == "fields") {
            for (const auto& row : kTokenFieldNames) names.push_back(row.name);
        } else if (kind == "switches") {
            for (const auto& row : api::kNerSwitches) names.push_back(row.name);
        } else {
            raise(PyExc_ValueError, "unknown kind of names");
        }
        return list_of(names, [](std::string_view name) { return str(name); });
    });
}

// nearest_name(text, candidates): the likely meant candidate, or None.
PyObject* module_nearest_name(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    return call_entry([&]() -> Ref {
        if (nargs != 2) raise(PyExc_TypeError, "nearest_name() takes a text and candidates");
        const std::string text = text_of(args[0], "'text'");
        // views point into candidates, which lives to the end of the call; the result, if any, is
        // turned into a str before they go.
        const std::vector<std::string> candidates = strings_of(args[1], "'candidates'");
        const std::vector<std::string_view> views(candidates.begin(), candidates.end());
        const auto nearest = nearest_name(text, views);
        return nearest ? str(*nearest) : none();
    });
}

// read_text_list(name, data, list): the items of a plain-text list of
// person_names, places, organisations or nationality_words, each checked as
// an item of that list.
PyObject* module_read_text_list(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    return call_entry([&]() -> Ref {
        if (nargs != 3) raise(PyExc_TypeError, "read_text_list() takes a name, bytes and a list");
        // The document's name and bytes are read first, then the list name; only the four lists of
        // the table below are accepted, and read_text_list's KnowledgeError becomes the Python
        // KnowledgeError.
        const KnowledgeDocument document{text_of(args[0], "'name'"), bytes_of(args[1], "'data'")};
        const std::string list_name = text_of(args[2], "'list'");
        constexpr std::pair<std::string_view, AddedList> kLists[] = {
            {"person_names", AddedList::person_names},
            {"places", AddedList::places},
            {"organisations", AddedList::organisations},
            {"nationality_words", AddedList::nationality_words},
        };
        const auto* list =
            std::find_if(std::begin(kLists), std::end(kLists),
                         [&](const auto& entry) { return entry.first == list_name; });
        if (list == std::end(kLists)) raise(PyExc_ValueError, "no list '" + list_name + "'");
        std::vector<std::string> items;
        try {
            items = read_text_list(document, list->second);
        } catch (const KnowledgeError& error) {
            raise(g_knowledge_error, error.what());
        }
        return list_of(items, [](const std::string& item) { return str(item); });
    });
}

// The three FASTCALL entries are cast through void (*)() because their signature differs from
// PyCFunction's.
PyMethodDef g_module_methods[] = {
    {"names", module_names, METH_O, "names(kind, /)\n--\n\nThe valid names of one kind."},
    {"nearest_name",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(module_nearest_name)),
     METH_FASTCALL,
     "nearest_name(text, candidates, /)\n--\n\nThe likely meant candidate, or None."},
    {"row_sets", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(module_row_sets)),
     METH_FASTCALL, "row_sets(function, mode, /)\n--\n\nThe row sets of a function's table."},
    {"read_text_list",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(module_read_text_list)),
     METH_FASTCALL,
     "read_text_list(name, data, list, /)\n--\n\nThe items of a plain-text list, checked as "
     "items of `list`."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module_def = {
    PyModuleDef_HEAD_INIT,
    "qalamor_plus._native",
    "The native part of qalamor_plus.",
    0,
    g_module_methods,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Each call makes a new type object from the same static spec, slots and methods. The method array
// is built once: the nine functions, then info, render_html and runner, then the end marker;
// Py_tp_methods holds a pointer into it, so the vector must never grow or be rebuilt.
Ref knowledge_type() {
    // The nine functions, then info and render_html, then the end marker.
    static std::vector<PyMethodDef> methods = [] {
        const std::span<const PyMethodDef> nine = knowledge_method_table(knowledge_of);
        std::vector<PyMethodDef> all(nine.begin(), nine.end());
        all.push_back({"info", knowledge_info, METH_NOARGS, "info($self, /)\n--\n\nThe sizes."});
        all.push_back(
            {"render_html",
             reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(knowledge_render_html)),
             METH_FASTCALL, "render_html($self, texts, function, /)\n--\n\nThe HTML page."});
        all.push_back(
            {"runner",
             reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(knowledge_runner)),
             METH_FASTCALL,
             "runner($self, function, threads, options, rows, /)\n--\n\nA Runner over this "
             "knowledge."});
        all.push_back({nullptr, nullptr, 0, nullptr});
        return all;
    }();
    // Unlike Runner and Table, Knowledge has a tp_new slot, so Python code can call
    // Knowledge(...).
    static PyType_Slot slots[] = {
        {Py_tp_new, reinterpret_cast<void*>(knowledge_new)},
        {Py_tp_dealloc, reinterpret_cast<void*>(knowledge_dealloc)},
        {Py_tp_methods, methods.data()},
        {Py_tp_doc, const_cast<char*>("A knowledge with the nine functions as methods.")},
        {0, nullptr},
    };
    static PyType_Spec spec = {
        "qalamor_plus._native.Knowledge",
        sizeof(KnowledgeObject),
        0,
        Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
        slots,
    };
    // The new reference is the caller's; the module keeps its own through PyModule_AddObjectRef.
    return checked(PyType_FromSpec(&spec));
}

Ref create_module() {
    Ref module = checked(PyModule_Create(&g_module_def));
    Ref type = knowledge_type();
    if (PyModule_AddObjectRef(module.get(), "Knowledge", type.get()) < 0) throw_pending();
    // Made on the first import only; a later create_module adds the same exception object. Its
    // base ValueError lets except ValueError catch it.
    if (g_knowledge_error == nullptr) {
        g_knowledge_error = PyErr_NewExceptionWithDoc(
            "qalamor_plus._native.KnowledgeError",
            "Knowledge that cannot be built: the message names what is wrong and where.",
            PyExc_ValueError, nullptr);
        if (g_knowledge_error == nullptr) throw_pending();
    }
    add_batch_types(module.get());
    if (PyModule_AddObjectRef(module.get(), "KnowledgeError", g_knowledge_error) < 0) {
        throw_pending();
    }
    if (PyModule_AddStringConstant(module.get(), "__version__", QALAMOR_VERSION) < 0) {
        throw_pending();
    }
    return module;
}

}  // namespace
}  // namespace qalamor::py

// The import system finds the module by this name, PyInit_ followed by _native.
extern "C" __attribute__((visibility("default"))) PyObject* PyInit__native(void) {
    qalamor::py::prepare_thread();
    return qalamor::py::call_entry(qalamor::py::create_module);
}
