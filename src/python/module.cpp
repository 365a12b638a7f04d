// Module initialisation: creates the module once per process, registers the
// nine functions and __version__, and refuses every interpreter but the
// first one that imported it.
#include <atomic>
#include <cstdint>

#include "python/boundary.hpp"
#include "python/entries.hpp"

#ifndef QALAMOR_VERSION
#error "QALAMOR_VERSION must be defined by the build"
#endif

namespace qalamor::py {
namespace {

std::atomic<std::int64_t> g_interpreter_id{-1};
PyObject* g_module = nullptr;  // kept for the life of the process

PyModuleDef g_module_def = {
    PyModuleDef_HEAD_INIT,
    "qalamor",  // m_name
    "",         // m_doc
    0,          // m_size: no per-module state
    nullptr,    // m_methods: functions are added one by one below
    nullptr,    // m_slots
    nullptr,    // m_traverse
    nullptr,    // m_clear
    nullptr,    // m_free
};

// Appends `name` to the module's __all__, creating the list if needed.
void add_to_all(PyObject* module, PyObject* name) {
    Ref all = Ref::steal(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_pending();
        PyErr_Clear();
        all = checked(PyList_New(0));
        if (PyObject_SetAttrString(module, "__all__", all.get()) < 0) throw_pending();
    }
    if (PyList_Append(all.get(), name) < 0) throw_pending();
}

// Adds one object under `name` and records the name in __all__.
void add_object(PyObject* module, PyObject* name, PyObject* value) {
    add_to_all(module, name);
    if (PyObject_SetAttr(module, name, value) < 0) throw_pending();
}

void add_function(PyObject* module, PyObject* module_name, const PyMethodDef& def) {
    // The function object keeps a pointer to its method entry for its whole
    // life, so the entry is copied to the heap and never freed.
    auto* entry = new PyMethodDef(def);
    Ref function = checked(PyCMethod_New(entry, module, module_name, nullptr));
    Ref name = checked(PyObject_GetAttrString(function.get(), "__name__"));
    if (!PyUnicode_Check(name.get())) {
        throw_new(PyExc_TypeError, "function __name__ must be a str");
    }
    add_object(module, name.get(), function.get());
}

Ref create_module() {
    Ref module = checked(PyModule_Create2(&g_module_def, 1013));
    Ref module_name = checked(PyModule_GetNameObject(module.get()));
    for (const PyMethodDef& def : method_table()) {
        add_function(module.get(), module_name.get(), def);
    }
    Ref version_name = checked(PyUnicode_FromString("__version__"));
    Ref version = checked(PyUnicode_FromString(QALAMOR_VERSION));
    add_object(module.get(), version_name.get(), version.get());
    return module;
}

PyObject* init_module() noexcept {
    PyInterpreterState* interpreter = PyInterpreterState_Get();
    const std::int64_t id = PyInterpreterState_GetID(interpreter);
    if (id == -1 && PyErr_Occurred()) return nullptr;
    std::int64_t expected = -1;
    if (!g_interpreter_id.compare_exchange_strong(expected, id) && expected != id) {
        PyErr_SetString(PyExc_ImportError,
                        "qalamor does not support sub-interpreters: it is already loaded in "
                        "another interpreter of this process");
        return nullptr;
    }
    if (g_module != nullptr) {
        Py_INCREF(g_module);
        return g_module;
    }
    PyObject* module = call_entry(create_module);
    if (module == nullptr) return nullptr;
    g_module = module;
    Py_INCREF(g_module);  // the process-wide cell's own reference
    return module;
}

}  // namespace
}  // namespace qalamor::py

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_qalamor(void) {
    return qalamor::py::init_module();
}
