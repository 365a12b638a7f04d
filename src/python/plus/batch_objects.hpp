// qalamor_plus._native's batch objects: a Runner runs one function over
// batches of texts on a pool of threads with the interpreter's lock released,
// giving the results of each batch as Python objects (Pipeline.pipe) or
// appending them as rows of an Arrow table (Pipeline.table); a Table hands
// its rows out through the Arrow PyCapsule interface.
#pragma once

#include <memory>

#include "knowledge/knowledge.hpp"
#include "python/py_ref.hpp"

namespace qalamor::py {

// Creates the Runner and Table types; called once, at import.
void add_batch_types(PyObject* module);

// Knowledge.runner(function, threads, options, rows): a new Runner over
// `knowledge` (none: the standard one). `options` is a dict of the function's
// optional arguments; `rows` None (results as objects) or the name of a row
// set (rows of a table).
Ref make_runner(std::shared_ptr<const Knowledge> knowledge, PyObject* const* args,
                Py_ssize_t nargs);

// The row sets of a function's table (analyze's depend on `mode`), the
// default first: Knowledge.row_sets(function, mode).
Ref row_set_names(PyObject* function, PyObject* mode);

}  // namespace qalamor::py
