// Conversions at the module's edge: the arguments of a call into C++
// values, with fixed messages naming the parameter, and results into new
// Python objects (a record becomes a dict by visiting its description;
// its keys are interned once).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "python/py_ref.hpp"
#include "python/text_object.hpp"
#include "results/fields.hpp"
#include "router/records.hpp"

namespace qalamor::py {

// ------------------------------------------------------------- arguments

// A borrowed UTF-8 view of a str argument (the interpreter's cached UTF-8).
std::string_view text_argument(PyObject* slot, const char* name);
std::optional<std::string_view> optional_text_argument(PyObject* slot, const char* name);
std::optional<std::vector<std::string>> text_list_argument(PyObject* slot, const char* name);
NerConfig config_argument(PyObject* slot, const char* name);

// Rewrites a pending conversion failure of parameter `name`: an exact
// TypeError gets the "argument '<name>': " prefix; others pass unchanged.
[[noreturn]] void argument_error(PythonError error, const char* name);

// --------------------------------------------------------------- results

// A result object could not be made: the interpreter is out of memory.
// Throws ResultBuildFailure with the pending exception.
[[noreturn]] void result_failure();

// Creates the interned key objects (those not made yet) and returns them,
// indexed by FieldKey. Throws ResultBuildFailure when one cannot be made.
PyObject* const* make_keys();

// The builders below run once per value of every result: they are inline so
// that the record writers compile down to the interpreter calls.

inline Ref built(PyObject* obj) {
    if (obj == nullptr) result_failure();
    return Ref::steal(obj);
}

// The interned key object, created once per process.
inline PyObject* key(FieldKey k) {
    static PyObject* const* keys = nullptr;
    if (keys == nullptr) [[unlikely]]
        keys = make_keys();
    return keys[static_cast<std::size_t>(k)];
}

inline Ref new_dict() {
    return built(PyDict_New());
}
inline Ref new_list(Py_ssize_t size) {
    return built(PyList_New(size));
}
inline void dict_set(const Ref& dict, FieldKey k, Ref value) {
    if (PyDict_SetItem(dict.get(), key(k), value.get()) < 0) result_failure();
}
// Fills a new list.
inline void list_set(const Ref& list, Py_ssize_t i, Ref value) {
    PyList_SET_ITEM(list.get(), i, value.release());
}
inline void list_append(const Ref& list, Ref value) {
    if (PyList_Append(list.get(), value.get()) < 0) result_failure();
}
inline Ref str(std::string_view utf8) {
    return built(text_object(utf8.data(), utf8.size()));
}
inline Ref integer(std::uint64_t value) {
    return built(PyLong_FromUnsignedLongLong(value));
}
inline Ref real(double value) {
    return built(PyFloat_FromDouble(value));
}
inline Ref boolean(bool value) {
    return Ref::borrow(value ? Py_True : Py_False);
}
inline Ref none() {
    return Ref::borrow(Py_None);
}

// A list of the final length with one converted object per item, in order.
template <typename Range, typename Convert>
Ref list_of(const Range& items, Convert&& convert) {
    Ref list = new_list(static_cast<Py_ssize_t>(std::size(items)));
    Py_ssize_t i = 0;
    for (const auto& item : items) list_set(list, i++, convert(item));
    return list;
}

template <Record R>
Ref record_dict(const R& record);

template <typename T>
Ref value_object(const T& value);

// The Python form of each kind of value (results/fields.hpp, write_value).
struct ObjectWriter {
    Ref boolean(bool value) const { return py::boolean(value); }
    Ref integer(std::uint64_t value) const { return py::integer(value); }
    Ref real(double value) const { return py::real(value); }
    Ref text(std::string_view value) const { return str(value); }
    Ref null() const { return none(); }
    template <typename Items>
    Ref list(const Items& items) const {
        return list_of(items, [](const auto& item) { return value_object(item); });
    }
    template <Record R>
    Ref record(const R& value) const {
        return record_dict(value);
    }
};

// The new Python object for one value of a record description.
template <typename T>
Ref value_object(const T& value) {
    return write_value(ObjectWriter{}, value);
}

// The dictionary of one record: one key per field, in the described order.
template <Record R>
Ref record_dict(const R& record) {
    Ref dict = new_dict();
    for_each_field(
        record, [&dict](FieldKey k, const auto& value) { dict_set(dict, k, value_object(value)); });
    return dict;
}

}  // namespace qalamor::py
