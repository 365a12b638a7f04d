// Binding the arguments of a call to the parameters of its function, with
// the messages CPython's own functions give; each bound argument is then
// converted (python/conversions.hpp) under its parameter's name.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/functions.hpp"
#include "python/conversions.hpp"
#include "python/py_ref.hpp"
#include "router/records.hpp"

namespace qalamor::py {

using api::kMaxParameters;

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

}  // namespace qalamor::py
