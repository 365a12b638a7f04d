// The Runner and Table types of qalamor_plus._native.
#include "python/plus/batch_objects.hpp"

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "api/functions.hpp"
#include "batch/arrow_table.hpp"
#include "batch/batch_runner.hpp"
#include "batch/ipc_stream.hpp"
#include "cli/output/output_format.hpp"
#include "cli/running/commands.hpp"
#include "errors/internal_error.hpp"
#include "python/arguments.hpp"
#include "python/boundary.hpp"
#include "python/conversions.hpp"
#include "python/entries.hpp"
#include "python/plus/argument_checks.hpp"

namespace qalamor::py {
namespace {

// Made on the first call of add_batch_types and never freed; make_runner and new_table allocate
// from them, so neither may run before that call.
PyTypeObject* g_runner_type = nullptr;
PyTypeObject* g_table_type = nullptr;

// An Arrow batch is closed once it has this many rows: every column's
// strings stay well under the 2 GiB of 32-bit offsets, and consumers get
// chunks they can work on while the rest is read.
constexpr std::int64_t kRowsPerArrowBatch = 1 << 16;

// A non-str raises TypeError through text_of; a str that function_named does not know raises
// ValueError, for example "unknown function 'foo'".
api::Function function_of(PyObject* name) {
    const std::string text = text_of(name, "'function'");
    const auto function = api::function_named(text);
    if (!function) raise(PyExc_ValueError, "unknown function '" + text + "'");
    return *function;
}

// The settings of a function's run from its optional arguments, converted
// as the module's function converts them (same messages).
cli::CommandSettings settings_of(api::Function function, PyObject* options) {
    // Only analyze (mode, fields) and run_ner (labels, config) copy options into the settings; for
    // any other function the options are bound and none is read.
    cli::CommandSettings settings;
    settings.command = function;
    // The enum's value indexes both kParameterNames and kFunctions, so each table must keep its
    // rows in the enum's order.
    const std::size_t f = static_cast<std::size_t>(function);
    const api::ParameterNames& names = api::kParameterNames[f];
    const FunctionSignature signature{
        api::kFunctions[f].name, std::span<const char* const>(names.names.data(), names.count), 1};
    // The arguments of one call: a placeholder text, then the options by
    // keyword.
    std::vector<PyObject*> args;
    // The binding takes one positional value, the text, ahead of the keyword values; only
    // parameters 1 and 2 are read below.
    Ref placeholder = checked(PyUnicode_FromStringAndSize("", 0));
    args.push_back(placeholder.get());
    Ref kwnames;
    if (options != nullptr && options != Py_None) {
        if (!PyDict_Check(options)) raise(PyExc_TypeError, "options must be a dict");
        // Names and values come from one PyDict_Next walk, so kwnames[n] names args[n + 1]:
        // {'mode': m, 'fields': f} gives args ['', m, f] and kwnames ('mode', 'fields'). Values
        // stay borrowed from the dict, which the caller holds for the whole call.
        kwnames = checked(PyTuple_New(PyDict_Size(options)));
        Py_ssize_t pos = 0;
        Py_ssize_t i = 0;
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        while (PyDict_Next(options, &pos, &key, &value)) {
            PyTuple_SET_ITEM(kwnames.get(), i++, Ref::borrow(key).release());
            args.push_back(value);
        }
    }
    const Arguments bound(signature, args.data(), 1, kwnames.get());
    if (function == api::Function::analyze) {
        if (const auto mode = bound.optional_text(1)) settings.mode = std::string(*mode);
        settings.fields = bound.text_list(2);
    } else if (function == api::Function::run_ner) {
        settings.labels = bound.text_list(1);
        settings.config = bound.config(2);
    }
    return settings;
}

// ----------------------------------------------------------- the results

struct OutcomeWriter {
    // std::visit needs an overload for each alternative of cli::Outcome: token lists become lists
    // of dicts, a Script and a text become str, an analyze result goes through analyze_object, and
    // any other Record becomes a dict.
    Ref operator()(const std::vector<Token>& tokens) const {
        return list_of(tokens, [](const Token& token) { return record_dict(token); });
    }
    Ref operator()(Script script) const { return str(to_text(script)); }
    Ref operator()(const std::string& text) const { return str(text); }
    Ref operator()(const AnalyzeResult& result) const { return analyze_object(result); }
    template <Record R>
    Ref operator()(const R& record) const {
        return record_dict(record);
    }
};

Ref outcome_object(const cli::Outcome& outcome) {
    return std::visit(OutcomeWriter{}, outcome);
}

// Runs `work` with the interpreter's lock released; its exception, if any,
// is thrown again once the lock is held.
template <class Work>
void without_lock(Work&& work) {
    // An exception must not leave the unlocked section, since Py_END_ALLOW_THREADS has to take the
    // lock back; it is held in failure and thrown again with the lock held. work must not touch
    // Python objects or reference counts.
    std::exception_ptr failure;
    Py_BEGIN_ALLOW_THREADS try { work(); } catch (...) {
        failure = std::current_exception();
    }
    Py_END_ALLOW_THREADS if (failure) std::rethrow_exception(failure);
}

// ------------------------------------------------------------- the table

struct TableObject {
    // tp_alloc gives zeroed memory and runs no C++ constructor, so the shared pointer is made on
    // the heap by new_table and deleted by table_dealloc; it is null from allocation until
    // new_table sets it.
    PyObject_HEAD std::shared_ptr<const batch::TableData>* table;
};

// Releases and frees the Arrow structure of a capsule named `name`, unless a
// consumer took it (and set its release to null).
template <typename Structure>
bool release_structure(PyObject* capsule, const char* name) {
    // A capsule of another name gives false, which lets capsule_release try the stream name, then
    // the schema name. A consumer that moves the structure out sets release to null, as the Arrow
    // C data interface requires, so only the heap block is left to free.
    if (!PyCapsule_IsValid(capsule, name)) return false;
    auto* structure = static_cast<Structure*>(PyCapsule_GetPointer(capsule, name));
    if (structure->release != nullptr) structure->release(structure);
    delete structure;
    return true;
}

void capsule_release(PyObject* capsule) {
    if (!release_structure<ArrowArrayStream>(capsule, "arrow_array_stream")) {
        release_structure<ArrowSchema>(capsule, "arrow_schema");
    }
}

// A capsule that owns `structure` from now on.
template <typename Structure>
Ref capsule_of(std::unique_ptr<Structure> structure, const char* name) {
    // If PyCapsule_New fails, the export has already filled the structure, so its release runs
    // before the unique_ptr frees the memory; on success the memory passes to the capsule, freed
    // later by capsule_release.
    Ref capsule = Ref::steal(PyCapsule_New(structure.get(), name, capsule_release));
    if (!capsule) {
        structure->release(structure.get());
        throw_pending();
    }
    structure.release();
    return capsule;
}

const batch::TableData& table_of(PyObject* self) {
    return **reinterpret_cast<TableObject*>(self)->table;
}

// __arrow_c_stream__(requested_schema=None): the rows as a stream capsule. A
// requested schema is not followed: the table has one form (consumers cast).
PyObject* table_stream(PyObject* self, PyObject* const*, Py_ssize_t nargs) {
    // Zero or one argument is accepted and the one is never read; export_stream is given the
    // shared pointer itself, export_schema only the data.
    return call_entry([&]() -> Ref {
        if (nargs > 1) raise(PyExc_TypeError, "__arrow_c_stream__() takes at most 1 argument");
        auto stream = std::make_unique<ArrowArrayStream>();
        batch::export_stream(*reinterpret_cast<TableObject*>(self)->table, stream.get());
        return capsule_of(std::move(stream), "arrow_array_stream");
    });
}

PyObject* table_schema(PyObject* self, PyObject*) {
    return call_entry([&]() -> Ref {
        auto schema = std::make_unique<ArrowSchema>();
        batch::export_schema(table_of(self), schema.get());
        return capsule_of(std::move(schema), "arrow_schema");
    });
}

// ipc_stream(): the rows as the bytes of an Arrow IPC stream.
PyObject* table_ipc_stream(PyObject* self, PyObject*) {
    // data is const and kept alive by self's shared pointer while self is held for the call, so it
    // is read with the lock released; only the bytes object is made with the lock.
    return call_entry([&]() -> Ref {
        std::string stream;
        const batch::TableData& data = table_of(self);
        without_lock([&] { batch::write_ipc_stream(data, stream); });
        return checked(
            PyBytes_FromStringAndSize(stream.data(), static_cast<Py_ssize_t>(stream.size())));
    });
}

PyObject* table_rows(PyObject* self, void*) {
    return call_entry([&] { return checked(PyLong_FromLongLong(table_of(self).rows)); });
}

PyObject* table_nbytes(PyObject* self, void*) {
    return call_entry([&] { return checked(PyLong_FromSize_t(table_of(self).byte_size())); });
}

PyObject* table_columns(PyObject* self, void*) {
    return call_entry([&] {
        const batch::Column& shape = table_of(self).shape;
        return list_of(shape.children,
                       [](const batch::Column& column) { return str(column.name); });
    });
}

// Deleting the shared pointer drops only this object's share; the data goes when no owner remains.
// A heap type's instances hold a reference to it, so the type is read before tp_free and released
// last.
void table_dealloc(PyObject* self) {
    auto* object = reinterpret_cast<TableObject*>(self);
    delete object->table;
    object->table = nullptr;
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

Ref new_table(std::shared_ptr<const batch::TableData> data) {
    Ref self = Ref::steal(g_table_type->tp_alloc(g_table_type, 0));
    if (!self) throw_pending();
    reinterpret_cast<TableObject*>(self.get())->table =
        new std::shared_ptr<const batch::TableData>(std::move(data));
    return self;
}

// ------------------------------------------------------------ the runner

struct RunnerState {
    // runner is null once closed; table exists only when make_runner chose a row set. Each entry
    // of texts is one submitted batch's tuple, oldest first, keeping alive the str objects the
    // runner reads through string_views; submit pushes back and every take pops front. After
    // batches of 3 and 5 are taken, next_index is 8.
    std::unique_ptr<batch::BatchRunner> runner;
    std::optional<batch::TableBuilder> table;
    std::deque<Ref> texts;         // the texts of each batch not yet taken
    std::uint64_t next_index = 0;  // the position of the next text taken
};

struct RunnerObject {
    PyObject_HEAD RunnerState* state;
};

// Python cannot instantiate the type, so state is null only between tp_alloc and make_runner's
// assignment; that case is an InternalError, not a Python error.
RunnerState& state_of(PyObject* self) {
    RunnerState* state = reinterpret_cast<RunnerObject*>(self)->state;
    if (state == nullptr) throw InternalError("runner not made");
    return *state;
}

batch::BatchRunner& running(RunnerState& state) {
    if (!state.runner) raise(PyExc_RuntimeError, "the runner is closed");
    return *state.runner;
}

// submit(texts: list): queues the texts up to the first item that is not a
// str with a UTF-8 form, and returns how many were queued.
PyObject* runner_submit(PyObject* self, PyObject* texts) {
    // Example: ['a', 'b', 3, 'c'] queues 'a' and 'b' and returns 2. The views point into the UTF-8
    // buffers each str caches, which live as long as items holds the str objects. PySequence_Tuple
    // accepts any iterable.
    return call_entry([&]() -> Ref {
        RunnerState& state = state_of(self);
        batch::BatchRunner& runner = running(state);
        // A tuple of its own: the views stay valid whatever becomes of `texts`.
        Ref items = checked(PySequence_Tuple(texts));
        const Py_ssize_t count = PyTuple_GET_SIZE(items.get());
        std::vector<std::string_view> views;
        views.reserve(static_cast<std::size_t>(count));
        for (Py_ssize_t i = 0; i < count; ++i) {
            PyObject* item = PyTuple_GET_ITEM(items.get(), i);
            if (!PyUnicode_Check(item)) break;
            Py_ssize_t size = 0;
            const char* data = PyUnicode_AsUTF8AndSize(item, &size);
            // A str with no UTF-8 form, such as one holding a lone surrogate, ends the run like a
            // non-str does.
            if (data == nullptr) {
                PyErr_Clear();  // the caller raises the text's own error
                break;
            }
            views.emplace_back(data, static_cast<std::size_t>(size));
        }
        const std::size_t accepted = views.size();
        // With nothing accepted no batch is submitted and no tuple pushed, keeping texts
        // one-to-one with batches. The tuple is pushed before submit so the views have an owner
        // the moment threads may read them, and popped if submit throws.
        if (accepted > 0) {
            state.texts.push_back(std::move(items));
            try {
                runner.submit(std::move(views));
            } catch (...) {
                state.texts.pop_back();
                throw;
            }
        }
        return checked(PyLong_FromSize_t(accepted));
    });
}

// Raises RuntimeError when no batch waits, then waits for the oldest with the lock released. On an
// exception its tuple is dropped too, keeping texts aligned with the runner; on success the tuple
// stays, since outcomes may view it, and each caller pops it once its outcomes are gone.
std::vector<cli::Outcome> take_batch(RunnerState& state) {
    batch::BatchRunner& runner = running(state);
    if (state.texts.empty()) raise(PyExc_RuntimeError, "no batch to take");
    std::vector<cli::Outcome> outcomes;
    try {
        without_lock([&] { outcomes = runner.take(); });
    } catch (...) {
        state.texts.pop_front();  // the batch is given up
        throw;
    }
    return outcomes;
}

// take(): the results of the oldest batch, as the function returns them.
PyObject* runner_take(PyObject* self, PyObject*) {
    return call_entry([&]() -> Ref {
        RunnerState& state = state_of(self);
        std::vector<cli::Outcome> outcomes = take_batch(state);
        // Locals die in reverse order of declaration, so without the clear below this tuple would
        // be released before outcomes.
        Ref texts = std::move(state.texts.front());
        state.texts.pop_front();
        // Advanced before conversion: if making an object fails, the batch is still counted and
        // its tuple already gone from texts.
        state.next_index += outcomes.size();
        Ref list = new_list(static_cast<Py_ssize_t>(outcomes.size()));
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            list_set(list, static_cast<Py_ssize_t>(i), outcome_object(outcomes[i]));
        }
        // The outcomes go before the texts they may view.
        outcomes.clear();
        return list;
    });
}

// take_rows(): the results of the oldest batch appended to the table.
PyObject* runner_take_rows(PyObject* self, PyObject*) {
    return call_entry([&]() -> Ref {
        RunnerState& state = state_of(self);
        if (!state.table) raise(PyExc_RuntimeError, "the runner makes no table");
        std::vector<cli::Outcome> outcomes = take_batch(state);
        batch::TableBuilder& table = *state.table;
        // Rows are numbered from next_index: with next_index 8 and a batch of 3, rows 8, 9 and 10
        // are appended and next_index becomes 11.
        const std::uint64_t first = state.next_index;
        const std::size_t taken = outcomes.size();
        // Only C++ data is touched here, so the lock stays released. 100000 outcomes into an empty
        // Arrow batch close it after 65536 rows and leave 34464 open for the next call or finish.
        // outcomes is cleared in here, before the tuple is popped with the lock held.
        without_lock([&] {
            for (std::size_t i = 0; i < taken; ++i) {
                table.append(first + i, outcomes[i]);
                if (table.batch_rows() >= kRowsPerArrowBatch) table.end_batch();
            }
            outcomes.clear();
        });
        state.texts.pop_front();
        state.next_index = first + taken;
        return none();
    });
}

// take_json(): the results of the oldest batch as JSON Lines (bytes), each
// line as json.dumps(result, ensure_ascii=False) writes it.
PyObject* runner_take_json(PyObject* self, PyObject*) {
    return call_entry([&]() -> Ref {
        RunnerState& state = state_of(self);
        std::vector<cli::Outcome> outcomes = take_batch(state);
        std::string lines;
        without_lock([&] {
            static const std::unique_ptr<cli::OutputFormat> format = cli::json_lines_format();
            for (std::size_t i = 0; i < outcomes.size(); ++i) {
                format->result(lines, state.next_index + i, {}, outcomes[i]);
            }
            state.next_index += outcomes.size();
            outcomes.clear();
        });
        state.texts.pop_front();
        return checked(
            PyBytes_FromStringAndSize(lines.data(), static_cast<Py_ssize_t>(lines.size())));
    });
}

// Stopping may wait on the threads, so it runs unlocked; the runner is reset and texts cleared
// only after, with the lock held, because until the threads stop they may read the views into
// those texts. A second call finds nothing left to do.
void close_state(RunnerState& state) {
    if (state.runner) {
        batch::BatchRunner* runner = state.runner.get();
        Py_BEGIN_ALLOW_THREADS runner->stop();
        Py_END_ALLOW_THREADS state.runner.reset();
    }
    state.texts.clear();
}

// close(): stops the threads and drops the batches not taken.
PyObject* runner_close(PyObject* self, PyObject*) {
    return call_entry([&]() -> Ref {
        close_state(state_of(self));
        return none();
    });
}

// table(): the rows appended so far, as a Table; the runner is closed.
PyObject* runner_table(PyObject* self, PyObject*) {
    // close_state runs first, so the batches not yet taken never reach the table; finish then runs
    // unlocked and the Table shares the data it returns.
    return call_entry([&]() -> Ref {
        RunnerState& state = state_of(self);
        if (!state.table) raise(PyExc_RuntimeError, "the runner makes no table");
        close_state(state);
        std::shared_ptr<const batch::TableData> data;
        without_lock([&] { data = state.table->finish(); });
        return new_table(std::move(data));
    });
}

PyObject* runner_threads(PyObject* self, void*) {
    return call_entry([&]() -> Ref {
        RunnerState& state = state_of(self);
        return checked(PyLong_FromSize_t(state.runner ? state.runner->threads() : 0));
    });
}

void runner_dealloc(PyObject* self) {
    auto* object = reinterpret_cast<RunnerObject*>(self);
    if (object->state != nullptr) {
        close_state(*object->state);
        delete object->state;
        object->state = nullptr;
    }
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

PyMethodDef g_runner_methods[] = {
    {"submit", runner_submit, METH_O,
     "submit($self, texts, /)\n--\n\nQueues the texts up to the first that is not a valid str; "
     "returns how many."},
    {"take", runner_take, METH_NOARGS, "take($self, /)\n--\n\nThe results of the oldest batch."},
    {"take_json", runner_take_json, METH_NOARGS,
     "take_json($self, /)\n--\n\nThe results of the oldest batch as JSON Lines."},
    {"take_rows", runner_take_rows, METH_NOARGS,
     "take_rows($self, /)\n--\n\nAppends the rows of the oldest batch to the table."},
    {"table", runner_table, METH_NOARGS, "table($self, /)\n--\n\nThe table made, as a Table."},
    {"close", runner_close, METH_NOARGS, "close($self, /)\n--\n\nStops the threads."},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef g_runner_getset[] = {
    {"threads", runner_threads, nullptr, "The number of threads (0 once closed).", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef g_table_methods[] = {
    {"__arrow_c_stream__",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(table_stream)), METH_FASTCALL,
     "__arrow_c_stream__($self, requested_schema=None, /)\n--\n\nThe rows as an Arrow C stream "
     "in a PyCapsule."},
    {"ipc_stream", table_ipc_stream, METH_NOARGS,
     "ipc_stream($self, /)\n--\n\nThe rows as the bytes of an Arrow IPC stream."},
    {"__arrow_c_schema__", table_schema, METH_NOARGS,
     "__arrow_c_schema__($self, /)\n--\n\nThe schema as an Arrow C schema in a PyCapsule."},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef g_table_getset[] = {
    {"num_rows", table_rows, nullptr, "The number of rows.", nullptr},
    {"nbytes", table_nbytes, nullptr, "The bytes of the Arrow buffers.", nullptr},
    {"column_names", table_columns, nullptr, "The names of the columns.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject* make_type(PyType_Spec& spec) {
    return reinterpret_cast<PyTypeObject*>(checked(PyType_FromSpec(&spec)).release());
}

}  // namespace

// The types are made once per process and reused by a later import, each module taking its own
// reference through PyModule_AddObjectRef. Python cannot call Runner() or Table(): only
// make_runner and new_table make instances.
void add_batch_types(PyObject* module) {
    if (g_runner_type == nullptr) {
        static PyType_Slot runner_slots[] = {
            {Py_tp_dealloc, reinterpret_cast<void*>(runner_dealloc)},
            {Py_tp_methods, g_runner_methods},
            {Py_tp_getset, g_runner_getset},
            {Py_tp_doc, const_cast<char*>("A function run over batches of texts on threads.")},
            {0, nullptr},
        };
        static PyType_Spec runner_spec = {
            "qalamor_plus._native.Runner", sizeof(RunnerObject), 0,
            Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
            runner_slots};
        g_runner_type = make_type(runner_spec);
    }
    if (g_table_type == nullptr) {
        static PyType_Slot table_slots[] = {
            {Py_tp_dealloc, reinterpret_cast<void*>(table_dealloc)},
            {Py_tp_methods, g_table_methods},
            {Py_tp_getset, g_table_getset},
            {Py_tp_doc, const_cast<char*>("Rows of results, read through the Arrow PyCapsule "
                                          "interface.")},
            {0, nullptr},
        };
        static PyType_Spec table_spec = {
            "qalamor_plus._native.Table", sizeof(TableObject), 0,
            Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
            table_slots};
        g_table_type = make_type(table_spec);
    }
    if (PyModule_AddObjectRef(module, "Runner", reinterpret_cast<PyObject*>(g_runner_type)) < 0 ||
        PyModule_AddObjectRef(module, "Table", reinterpret_cast<PyObject*>(g_table_type)) < 0) {
        throw_pending();
    }
}

// Arguments are checked in order, function, threads, options, rows, so the first bad one is
// reported. The pool starts before the Python object is allocated, so a failed start leaves no
// Runner behind.
Ref make_runner(std::shared_ptr<const Knowledge> knowledge, PyObject* const* args,
                Py_ssize_t nargs) {
    if (nargs != 4) raise(PyExc_TypeError, "runner() takes function, threads, options and rows");
    const api::Function function = function_of(args[0]);
    const Py_ssize_t threads = PyLong_AsSsize_t(args[1]);
    if (threads == -1 && PyErr_Occurred()) throw_pending();
    if (threads < 1) raise(PyExc_ValueError, "'threads' must be at least 1");
    cli::CommandSettings settings = settings_of(function, args[2]);
    settings.knowledge = std::move(knowledge);
    std::optional<batch::TableBuilder> table;
    batch::BatchRunner::Finish finish;
    if (args[3] != Py_None) {
        const std::string rows = text_of(args[3], "'rows'");
        std::optional<batch::RowSet> chosen;
        // rows must equal to_text of one of this function's row sets, the names row_set_names
        // lists; only then are a table and a finish callback made, and with rows None finish stays
        // empty.
        for (batch::RowSet set : batch::row_sets(settings)) {
            if (batch::to_text(set) == rows) chosen = set;
        }
        if (!chosen) raise(PyExc_ValueError, "no rows '" + rows + "' in this function's table");
        table.emplace(settings, *chosen);
        finish = [unread = batch::UnreadParts(settings, *chosen)](cli::Outcome& outcome) {
            unread.drop(outcome);
        };
    }
    auto state = std::make_unique<RunnerState>();
    state->table = std::move(table);
    const auto count = static_cast<std::size_t>(threads);
    try {
        // For example threads 8 with no threads to spare raises RuntimeError "cannot start 8
        // threads: " followed by the system's message; other exceptions pass through unchanged.
        without_lock([&] {
            state->runner =
                std::make_unique<batch::BatchRunner>(std::move(settings), count, std::move(finish));
        });
    } catch (const std::system_error& error) {
        // The system starts no more threads (a limit on processes or memory):
        // the pool is not made, as Python's own threads then fail.
        raise(PyExc_RuntimeError,
              "cannot start " + std::to_string(count) + " threads: " + error.what());
    }
    Ref self = Ref::steal(g_runner_type->tp_alloc(g_runner_type, 0));
    if (!self) throw_pending();
    reinterpret_cast<RunnerObject*>(self.get())->state = state.release();
    return self;
}

// mode None keeps the default mode; the names are the same to_text strings make_runner matches
// rows against.
Ref row_set_names(PyObject* function, PyObject* mode) {
    cli::CommandSettings settings;
    settings.command = function_of(function);
    if (mode != Py_None) settings.mode = text_of(mode, "'mode'");
    const std::span<const batch::RowSet> sets = batch::row_sets(settings);
    return list_of(sets, [](batch::RowSet set) { return str(batch::to_text(set)); });
}

}  // namespace qalamor::py
