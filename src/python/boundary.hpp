// The boundary of every Python function of the module: the wrapper that
// runs a call's body and turns every failure into a Python exception, and
// the raising of the TypeErrors whose messages the module fixes.
#pragma once

#include "python/py_ref.hpp"

namespace qalamor::py {

// Raises a TypeError with `message` (a new reference; null when making it
// failed, whose error is raised instead) as a PythonError.
[[noreturn]] void throw_format_type_error(PyObject* message);

// Raises "'<type>' object cannot be converted to '<target>'".
[[noreturn]] void throw_cannot_convert(PyObject* obj, const char* target);

// Runs `body` and converts its outcome into a return value for the
// interpreter: the new object, or null with the matching exception set.
template <typename Body>
PyObject* call_entry(Body&& body) noexcept;

// Sets the Python exception for the C++ exception being handled. Used by
// call_entry.
void set_error_from_current_exception() noexcept;

// Gives the calling thread the C++ runtime's thread-local exception state
// while memory is still available (see boundary.cpp). Called at import and at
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
