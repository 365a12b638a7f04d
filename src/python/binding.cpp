// The binding layer: argument binding and conversion, result builders and
// the boundary's error handling.
#include "python/binding.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "errors/internal_error.hpp"

namespace qalamor::py {

// ------------------------------------------------------------------ errors

void prepare_thread() noexcept {
    // The C++ runtime keeps its exception-handling state (the stack of caught
    // exceptions and the count of uncaught ones) in thread-local storage.
    // The runtime library is loaded together with this module, after the
    // process started, so the C library gives each thread that block on the
    // thread's first access, and if that allocation fails it ends the process
    // ("cannot allocate memory for thread-local data"). Reading the state
    // here makes that first access happen before the call allocates anything,
    // so an exception thrown later when memory runs out finds the block there.
    volatile int uncaught = std::uncaught_exceptions();
    (void)uncaught;
}

Ref take_pending() noexcept {
    PyObject* exc = PyErr_GetRaisedException();
    if (exc == nullptr) {
        PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
        exc = PyErr_GetRaisedException();
    }
    return Ref::steal(exc);
}

void throw_pending() {
    throw PythonError(take_pending());
}

void throw_new(PyObject* type, const char* message) {
    PyErr_SetString(type, message);
    throw_pending();
}

namespace {

[[noreturn]] void throw_format_type_error(PyObject* message) {
    if (message == nullptr) throw_pending();
    Ref owned = Ref::steal(message);
    PyErr_SetObject(PyExc_TypeError, owned.get());
    throw_pending();
}

// "'<type>' object cannot be converted to '<target>'"
[[noreturn]] void throw_cannot_convert(PyObject* obj, const char* target) {
    Ref type_name = checked(PyType_GetName(Py_TYPE(obj)));
    throw_format_type_error(
        PyUnicode_FromFormat("'%U' object cannot be converted to '%s'", type_name.get(), target));
}

const char* plural(std::size_t n, const char* one, const char* many) {
    return n == 1 ? one : many;
}

// The internal-error exception type, created on first need and kept for the
// life of the process. It derives directly from BaseException so that
// ordinary `except Exception` handlers do not swallow a broken invariant.
PyObject* internal_error_type() {
    static PyObject* type = nullptr;
    if (type == nullptr) {
        type = PyErr_NewExceptionWithDoc(
            "qalamor.InternalError",
            "An internal invariant of qalamor was broken. This is a bug in qalamor, not in the "
            "caller's input.",
            PyExc_BaseException, nullptr);
    }
    return type;
}

[[noreturn]] void die(const char* message) noexcept {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::abort();
}

void set_internal_error(const char* message) noexcept {
    PyObject* type = internal_error_type();
    if (type == nullptr) {
        // The type could not be made: the interpreter is out of memory and
        // has set its MemoryError, which the call raises instead.
        if (PyErr_Occurred()) return;
        die("qalamor: an uncaught failure reached the module boundary\n");
    }
    PyErr_SetString(type, (message != nullptr && *message != '\0')
                              ? message
                              : "internal error in qalamor (no further detail)");
}

}  // namespace

void set_error_from_current_exception() noexcept {
    try {
        throw;
    } catch (PythonError& error) {
        PyErr_SetRaisedException(error.exception().release());
    } catch (ResultBuildFailure& failure) {
        // The interpreter could not make a result object: its own exception
        // (a MemoryError) is raised as it is.
        PyErr_SetRaisedException(failure.error.exception().release());
    } catch (const std::bad_alloc&) {
        // Everything the call owned has been released by unwinding; the
        // interpreter itself is intact, so this is an ordinary MemoryError.
        PyErr_NoMemory();
    } catch (const std::exception& failure) {
        set_internal_error(failure.what());
    } catch (...) {
        set_internal_error(nullptr);
    }
}

[[noreturn]] void argument_error(PythonError error, const char* name) {
    PyObject* exc = error.exception().get();
    if (Py_TYPE(exc) != reinterpret_cast<PyTypeObject*>(PyExc_TypeError)) {
        throw std::move(error);
    }
    Ref text = checked(PyObject_Str(exc));
    Ref message = checked(PyUnicode_FromFormat("argument '%s': %U", name, text.get()));
    Ref replacement = checked(PyObject_CallOneArg(PyExc_TypeError, message.get()));
    if (PyObject* cause = PyException_GetCause(exc)) {
        // The cause keeps its own traceback; it moves over unchanged.
        PyException_SetCause(replacement.get(), cause);  // steals `cause`
    }
    throw PythonError(std::move(replacement));
}

// ----------------------------------------------------------------- binding

void bind_arguments(const FunctionSignature& sig, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, std::span<PyObject*> slots) {
    const std::size_t count = sig.parameters.size();
    for (auto& slot : slots) slot = nullptr;
    const auto given = static_cast<std::size_t>(nargs);
    if (given > count) {
        const char* verb = plural(given, "was", "were");
        if (sig.required == count) {
            throw_format_type_error(
                PyUnicode_FromFormat("%s() takes %zu positional arguments but %zu %s given",
                                     sig.name, count, given, verb));
        }
        throw_format_type_error(
            PyUnicode_FromFormat("%s() takes from %zu to %zu positional arguments but %zu %s given",
                                 sig.name, sig.required, count, given, verb));
    }
    for (std::size_t i = 0; i < given; ++i) slots[i] = args[i];

    const Py_ssize_t nkw = kwnames != nullptr ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* kwname = PyTuple_GET_ITEM(kwnames, k);
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(kwname, &size);
        std::size_t match = count;
        if (utf8 == nullptr) {
            // A name that has no UTF-8 form names no parameter.
            PyErr_Clear();
        } else {
            const std::string_view wanted(utf8, static_cast<std::size_t>(size));
            for (std::size_t p = 0; p < count; ++p) {
                if (wanted == sig.parameters[p]) {
                    match = p;
                    break;
                }
            }
        }
        if (match == count) {
            throw_format_type_error(PyUnicode_FromFormat(
                "%s() got an unexpected keyword argument '%U'", sig.name, kwname));
        }
        if (slots[match] != nullptr) {
            throw_format_type_error(PyUnicode_FromFormat(
                "%s() got multiple values for argument '%s'", sig.name, sig.parameters[match]));
        }
        slots[match] = args[nargs + k];
    }

    std::vector<const char*> missing;
    for (std::size_t p = 0; p < sig.required; ++p) {
        if (slots[p] == nullptr) missing.push_back(sig.parameters[p]);
    }
    if (!missing.empty()) {
        std::string list;
        for (std::size_t m = 0; m < missing.size(); ++m) {
            if (m > 0) {
                if (missing.size() == 2) {
                    list += " and ";
                } else if (m + 1 == missing.size()) {
                    list += ", and ";
                } else {
                    list += ", ";
                }
            }
            list += '\'';
            list += missing[m];
            list += '\'';
        }
        throw_format_type_error(PyUnicode_FromFormat(
            "%s() missing %zu required positional %s: %s", sig.name, missing.size(),
            plural(missing.size(), "argument", "arguments"), list.c_str()));
    }
}

Arguments::Arguments(const FunctionSignature& sig, PyObject* const* args, Py_ssize_t nargsf,
                     PyObject* kwnames)
    : sig_(sig) {
    bind_arguments(sig_, args, PyVectorcall_NARGS(nargsf), kwnames,
                   std::span<PyObject*>(slots_.data(), sig_.parameters.size()));
}

// ------------------------------------------------------------- conversions

namespace {

std::string_view utf8_view(PyObject* obj) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(obj, &size);
    if (data == nullptr) throw_pending();
    return {data, static_cast<std::size_t>(size)};
}

std::string_view text_value(PyObject* obj) {
    if (!PyUnicode_Check(obj)) throw_cannot_convert(obj, "str");
    return utf8_view(obj);
}

}  // namespace

std::string_view text_argument(PyObject* slot, const char* name) {
    try {
        // A required parameter is always bound; an unbound one is an
        // invariant broken by the caller of this function.
        if (slot == nullptr) throw InternalError("text argument not bound");
        return text_value(slot);
    } catch (PythonError& error) {
        argument_error(std::move(error), name);
    }
}

std::optional<std::string_view> optional_text_argument(PyObject* slot, const char* name) {
    if (slot == nullptr || slot == Py_None) return std::nullopt;
    return text_argument(slot, name);
}

namespace {

constexpr std::size_t kMaxListReserve = 4096;

}  // namespace

std::optional<std::vector<std::string>> text_list_argument(PyObject* slot, const char* name) {
    if (slot == nullptr || slot == Py_None) return std::nullopt;
    try {
        if (PyUnicode_Check(slot)) {
            throw_new(PyExc_TypeError, "a str cannot be converted to a list of str");
        }
        if (!PySequence_Check(slot)) throw_cannot_convert(slot, "Sequence");
        std::vector<std::string> items;
        const Py_ssize_t size = PySequence_Size(slot);
        if (size < 0) {
            PyErr_Clear();
        } else {
            // The length is the object's own claim (a range or a custom
            // __len__ may report far more than it will ever yield), so only a
            // bounded part of it is reserved up front; the rest grows as the
            // items actually arrive.
            items.reserve(std::min(static_cast<std::size_t>(size), kMaxListReserve));
        }
        Ref iterator = checked(PyObject_GetIter(slot));
        while (true) {
            Ref item = Ref::steal(PyIter_Next(iterator.get()));
            if (!item) {
                if (PyErr_Occurred()) throw_pending();
                break;
            }
            items.emplace_back(text_value(item.get()));
        }
        return items;
    } catch (PythonError& error) {
        argument_error(std::move(error), name);
    }
}

namespace {

// True for numpy's boolean scalar type, recognised by name so that numpy is
// never imported.
bool is_numpy_bool_type(PyTypeObject* type) {
    Ref module = checked(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__"));
    if (!PyUnicode_Check(module.get()) ||
        PyUnicode_CompareWithASCIIString(module.get(), "numpy") != 0) {
        return false;
    }
    Ref type_name = checked(PyType_GetName(type));
    return PyUnicode_CompareWithASCIIString(type_name.get(), "bool_") == 0 ||
           PyUnicode_CompareWithASCIIString(type_name.get(), "bool") == 0;
}

bool switch_value(PyObject* value) {
    if (PyBool_Check(value)) return value == Py_True;
    PyTypeObject* type = Py_TYPE(value);
    if (is_numpy_bool_type(type)) {
        inquiry truth = type->tp_as_number != nullptr ? type->tp_as_number->nb_bool : nullptr;
        if (truth == nullptr) {
            Ref type_name = checked(PyType_GetName(type));
            throw_format_type_error(PyUnicode_FromFormat(
                "object of type '%U' does not define a '__bool__' conversion", type_name.get()));
        }
        const int result = truth(value);
        if (result < 0) throw_pending();
        return result != 0;
    }
    throw_cannot_convert(value, "bool");
}

}  // namespace

namespace {

// The check CPython's own dict iteration makes: the walk stops as soon as the
// dictionary no longer has the size and the keys it had when the walk began.
void check_unchanged(PyObject* dict, const std::vector<Ref>& keys) {
    if (PyDict_Size(dict) != static_cast<Py_ssize_t>(keys.size())) {
        throw InternalError("dictionary changed size during iteration");
    }
    Py_ssize_t pos = 0;
    PyObject* k = nullptr;
    for (const Ref& expected : keys) {
        if (!PyDict_Next(dict, &pos, &k, nullptr) || k != expected.get()) {
            throw InternalError("dictionary keys changed during iteration");
        }
    }
}

}  // namespace

NerConfig config_argument(PyObject* slot, const char* name) {
    NerConfig config;
    if (slot == nullptr || slot == Py_None) return config;
    constexpr std::size_t kSwitchCount = std::size(api::kNerSwitches);
    bool values[kSwitchCount] = {};
    try {
        if (!PyDict_Check(slot)) throw_cannot_convert(slot, "dict");
        // The keys at the start of the walk: converting a value may run
        // Python code that changes the dictionary, which is then refused.
        std::vector<Ref> keys;
        keys.reserve(static_cast<std::size_t>(PyDict_Size(slot)));
        Py_ssize_t pos = 0;
        PyObject* k = nullptr;
        PyObject* v = nullptr;
        while (PyDict_Next(slot, &pos, &k, nullptr)) keys.push_back(Ref::borrow(k));
        // Walk the live dictionary, so each value is read when it is reached.
        pos = 0;
        for (const Ref& expected : keys) {
            if (!PyDict_Next(slot, &pos, &k, &v) || k != expected.get()) {
                throw InternalError("dictionary keys changed during iteration");
            }
            const Ref value = Ref::borrow(v);
            const std::string_view key_text = text_value(expected.get());
            const bool ran_code = !PyBool_Check(value.get());
            const bool on = switch_value(value.get());
            if (ran_code) check_unchanged(slot, keys);
            for (std::size_t i = 0; i < kSwitchCount; ++i) {
                if (key_text == api::kNerSwitches[i].name) values[i] = on;
            }
        }
    } catch (PythonError& error) {
        argument_error(std::move(error), name);
    }
    for (std::size_t i = 0; i < kSwitchCount; ++i) config.*api::kNerSwitches[i].field = values[i];
    return config;
}

// --------------------------------------------------------- result builders

void result_failure() {
    throw ResultBuildFailure{PythonError(take_pending())};
}

PyObject* const* make_keys() {
    // Created once per process (the module refuses sub-interpreters) and
    // kept for its life; calls run with the interpreter lock held.
    static PyObject* keys[kFieldKeyCount] = {};
    for (std::size_t i = 0; i < kFieldKeyCount; ++i) {
        if (keys[i] != nullptr) continue;
        const std::string name(to_text(static_cast<FieldKey>(i)));
        keys[i] = built(PyUnicode_InternFromString(name.c_str())).release();
    }
    return keys;
}

}  // namespace qalamor::py
