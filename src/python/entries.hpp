// The nine Python functions of the module, in registration order.
#pragma once

#include <span>

#include "python/py_ref.hpp"

namespace qalamor::py {

std::span<const PyMethodDef> method_table();

}  // namespace qalamor::py
