// New str objects from the UTF-8 text of the results.
#pragma once

#include <cstddef>

#include "python/py_ref.hpp"

namespace qalamor::py {

// The str of `size` bytes of UTF-8 at `data`, as PyUnicode_FromStringAndSize
// makes it (the same value, and the same exception for malformed input).
// Short text (a word, a tag) is decoded straight into a string of its final
// width, where the interpreter's decoder, on text that is not pure ASCII,
// starts narrow and widens as it meets wider characters, a setup that costs
// more than the decoding of a word. Returns null with the exception set on
// failure.
PyObject* text_object(const char* data, std::size_t size) noexcept;

}  // namespace qalamor::py
