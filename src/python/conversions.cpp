// Conversions of arguments and results.
#include "python/conversions.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "api/functions.hpp"
#include "errors/internal_error.hpp"
#include "python/boundary.hpp"

namespace qalamor::py {

// ------------------------------------------------------------- arguments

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

// The check CPython's own dict iteration makes, with its RuntimeError: the
// walk stops as soon as the dictionary no longer has the size and the keys
// it had when the walk began. The caller changed it, so this is no bug of
// ours.
void check_unchanged(PyObject* dict, const std::vector<Ref>& keys) {
    if (PyDict_Size(dict) != static_cast<Py_ssize_t>(keys.size())) {
        throw_new(PyExc_RuntimeError, "dictionary changed size during iteration");
    }
    Py_ssize_t pos = 0;
    PyObject* k = nullptr;
    for (const Ref& expected : keys) {
        if (!PyDict_Next(dict, &pos, &k, nullptr) || k != expected.get()) {
            throw_new(PyExc_RuntimeError, "dictionary keys changed during iteration");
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
                throw_new(PyExc_RuntimeError, "dictionary keys changed during iteration");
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

// --------------------------------------------------------------- results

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
