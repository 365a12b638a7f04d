// The nine Python functions of the module, in registration order, and the
// same functions as methods of an object that holds its own knowledge.
#pragma once

#include <span>

#include "knowledge/knowledge.hpp"
#include "python/py_ref.hpp"
#include "results/analyze.hpp"

namespace qalamor::py {

std::span<const PyMethodDef> method_table();

// The knowledge a function reads: the one given, or the standard one, made
// only when first asked for.
struct KnowledgeSource {
    const Knowledge* given = nullptr;
    const Knowledge& get() const { return given ? *given : standard_knowledge(); }
};

// The nine functions as methods of an object (METH_FASTCALL | METH_KEYWORDS
// entries taking `self`), each over the knowledge `knowledge_of(self)` gives;
// same names, parameters, results and errors as the module's functions.
std::span<const PyMethodDef> knowledge_method_table(const Knowledge* (*knowledge_of)(PyObject*));

// What analyze returns for one of its results.
Ref analyze_object(const AnalyzeResult& result);

}  // namespace qalamor::py
