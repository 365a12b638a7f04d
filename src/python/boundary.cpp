// The module's boundary: every failure inside a call becomes the Python
// exception the call raises.
#include "python/boundary.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <utility>

#include "errors/internal_error.hpp"

namespace qalamor::py {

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

[[noreturn]] void throw_format_type_error(PyObject* message) {
    if (message == nullptr) throw_pending();
    Ref owned = Ref::steal(message);
    PyErr_SetObject(PyExc_TypeError, owned.get());
    throw_pending();
}

[[noreturn]] void throw_cannot_convert(PyObject* obj, const char* target) {
    Ref type_name = checked(PyType_GetName(Py_TYPE(obj)));
    throw_format_type_error(
        PyUnicode_FromFormat("'%U' object cannot be converted to '%s'", type_name.get(), target));
}

namespace {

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

}  // namespace qalamor::py
