// Owning handle for a PyObject reference, and the C++ exception that carries a
// Python exception out of native code. Native code never runs on while a
// Python error is set: a failed API call is turned at once into PythonError,
// which owns the raised exception until the boundary sets it again.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <utility>

namespace qalamor::py {

class Ref {
  public:
    Ref() noexcept = default;
    // Takes over a new reference (may be null).
    static Ref steal(PyObject* obj) noexcept { return Ref(obj); }
    // Adds a reference to a borrowed object.
    static Ref borrow(PyObject* obj) noexcept {
        Py_XINCREF(obj);
        return Ref(obj);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            PyObject* old = std::exchange(obj_, std::exchange(other.obj_, nullptr));
            Py_XDECREF(old);
        }
        return *this;
    }
    ~Ref() { Py_XDECREF(obj_); }

    PyObject* get() const noexcept { return obj_; }
    PyObject* release() noexcept { return std::exchange(obj_, nullptr); }
    explicit operator bool() const noexcept { return obj_ != nullptr; }

  private:
    explicit Ref(PyObject* obj) noexcept : obj_(obj) {}
    PyObject* obj_ = nullptr;
};

// A Python exception taken out of the interpreter's error indicator.
class PythonError {
  public:
    explicit PythonError(Ref exception) noexcept : exception_(std::move(exception)) {}
    PythonError(PythonError&&) noexcept = default;
    PythonError& operator=(PythonError&&) noexcept = default;

    Ref& exception() noexcept { return exception_; }

  private:
    Ref exception_;
};

// A result object could not be created (only under memory exhaustion). It
// carries the interpreter's exception, which the boundary raises unchanged.
struct ResultBuildFailure {
    PythonError error;
};

// Takes the pending Python exception out of the interpreter. An API call that
// failed without setting one gives a SystemError.
Ref take_pending() noexcept;

// Takes the pending Python exception and throws it as PythonError. An API
// call that failed without setting one gives a SystemError.
[[noreturn]] void throw_pending();

// Raises a new exception of `type` with `message` as a PythonError.
[[noreturn]] void throw_new(PyObject* type, const char* message);

// Checks the result of an API call that returns a new reference.
inline Ref checked(PyObject* obj) {
    if (obj == nullptr) throw_pending();
    return Ref::steal(obj);
}

}  // namespace qalamor::py
