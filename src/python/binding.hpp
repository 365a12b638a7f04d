// The binding layer shared by every Python function of the module: argument
// binding and conversion with fixed messages, result builders (a record
// becomes a dict by visiting its description), interned result keys, and the
// boundary wrapper that turns every failure into a Python exception.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "python/py_ref.hpp"
#include "python/text_object.hpp"
#include "results/fields.hpp"
#include "router/records.hpp"

namespace qalamor::py {

// ------------------------------------------------------------- signatures

// The most parameters a function of the module takes.
inline constexpr std::size_t kMaxParameters = 3;

struct FunctionSignature {
    const char* name;  // used in messages as name + "()"
    std::span<const char* const> parameters;
    std::size_t required;
};

// One slot per parameter: a borrowed object, or null when not given.
using Slots = std::array<PyObject*, kMaxParameters>;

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

// The arguments of one call bound to the parameters of its signature; each
// conversion names the parameter it converts from the signature.
class Arguments {
  public:
    Arguments(const FunctionSignature& sig, PyObject* const* args, Py_ssize_t nargsf,
              PyObject* kwnames);

    std::string_view text(std::size_t i) const {
        return text_argument(slots_[i], sig_.parameters[i]);
    }
    std::optional<std::string_view> optional_text(std::size_t i) const {
        return optional_text_argument(slots_[i], sig_.parameters[i]);
    }
    std::optional<std::vector<std::string>> text_list(std::size_t i) const {
        return text_list_argument(slots_[i], sig_.parameters[i]);
    }
    NerConfig config(std::size_t i) const { return config_argument(slots_[i], sig_.parameters[i]); }

  private:
    FunctionSignature sig_;
    Slots slots_{};
};

// --------------------------------------------------------- result builders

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

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <typename T>
inline constexpr bool kIsVector = false;
template <typename T>
inline constexpr bool kIsVector<std::vector<T>> = true;

template <Record R>
Ref record_dict(const R& record);

// The new Python object for one value of a record description
// (results/fields.hpp).
template <typename T>
Ref value_object(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return boolean(value);
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
        return integer(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return real(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return str(value);
    } else if constexpr (kIsOptional<T>) {
        return value ? value_object(*value) : none();
    } else if constexpr (kIsVector<T>) {
        return list_of(value, [](const auto& item) { return value_object(item); });
    } else if constexpr (TextValue<T>) {
        return str(to_text(value));
    } else {
        static_assert(Record<T>, "a value of a record description has no Python form");
        return record_dict(value);
    }
}

// The dictionary of one record: one key per field, in the described order.
template <Record R>
Ref record_dict(const R& record) {
    Ref dict = new_dict();
    for_each_field(
        record, [&dict](FieldKey k, const auto& value) { dict_set(dict, k, value_object(value)); });
    return dict;
}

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
