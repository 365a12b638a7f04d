// The extended knowledge: the standard knowledge with the project's larger
// lists of data/extended.json added (person names, places and organisations
// in both scripts, nationality, language and religion words in their
// inflections). Opt-in: only the companion package and the command-line tool
// link it, so the qalamor module and the standard knowledge are untouched.
#pragma once

#include <memory>

#include "knowledge/knowledge.hpp"

namespace qalamor {

// Made by the first call under a thread-safe one-time initialisation (a
// failure is thrown to the caller and the next call tries again).
std::shared_ptr<const Knowledge> extended_knowledge();

}  // namespace qalamor
