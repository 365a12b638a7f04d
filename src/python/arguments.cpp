// Binding positional and keyword arguments to parameters.
#include "python/arguments.hpp"

#include <string>
#include <vector>

#include "python/boundary.hpp"

namespace qalamor::py {
namespace {

// Chooses the singular or plural word by count, for example 1 gives "was" and 2 gives "were".
const char* plural(std::size_t n, const char* one, const char* many) {
    return n == 1 ? one : many;
}

}  // namespace

void bind_arguments(const FunctionSignature& sig, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, std::span<PyObject*> slots) {
    const std::size_t count = sig.parameters.size();
    // Null marks a parameter as not given; the duplicate and missing checks below depend on every
    // slot starting null.
    for (auto& slot : slots) slot = nullptr;
    const auto given = static_cast<std::size_t>(nargs);
    // Too many positional arguments: with required 1 and three parameters, four given yields
    // "takes from 1 to 3 positional arguments but 4 were given".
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
    // Positional values are placed before keywords, so a keyword naming a parameter already filled
    // by position is reported as given twice.
    for (std::size_t i = 0; i < given; ++i) slots[i] = args[i];

    // In vectorcall, keyword values follow the positional ones in args, in kwnames order, hence
    // args[nargs + k] below.
    const Py_ssize_t nkw = kwnames != nullptr ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* kwname = PyTuple_GET_ITEM(kwnames, k);
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(kwname, &size);
        // count is the no-match sentinel, kept when the name has no UTF-8 form or equals no
        // parameter name.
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
    // Only the first sig.required parameters are checked, so required parameters must lead the
    // parameter list.
    for (std::size_t p = 0; p < sig.required; ++p) {
        if (slots[p] == nullptr) missing.push_back(sig.parameters[p]);
    }
    if (!missing.empty()) {
        std::string list;
        for (std::size_t m = 0; m < missing.size(); ++m) {
            if (m > 0) {
                // Two names read "'a' and 'b'"; three read "'a', 'b', and 'c'".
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
    // PyVectorcall_NARGS drops the offset flag bit from nargsf; the span covers just this
    // signature's parameters, which must number at most kMaxParameters.
    bind_arguments(sig_, args, PyVectorcall_NARGS(nargsf), kwnames,
                   std::span<PyObject*>(slots_.data(), sig_.parameters.size()));
}

}  // namespace qalamor::py
