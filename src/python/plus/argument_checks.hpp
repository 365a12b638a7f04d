// Argument checks shared by the companion package's native objects: a
// Python error raised as the pending exception, and a str argument's text.
#pragma once

#include <cstddef>
#include <string>

#include "python/py_ref.hpp"

namespace qalamor::py {

// Sets `type` with `message` and throws it as the pending exception.
[[noreturn]] inline void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw_pending();
}

// The UTF-8 text of a str argument; TypeError naming `what` for anything else.
inline std::string text_of(PyObject* obj, const char* what) {
    if (!PyUnicode_Check(obj)) {
        raise(PyExc_TypeError, std::string(what) + " must be a str, not " + Py_TYPE(obj)->tp_name);
    }
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(obj, &size);
    if (data == nullptr) throw_pending();
    return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace qalamor::py
