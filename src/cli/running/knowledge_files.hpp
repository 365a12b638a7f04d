// The knowledge the tool's options choose: a built-in profile, with the
// names, places, organisations, lexicon entries and Arabizi words of the
// files given added on top, every file checked before anything runs.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "cli/running/options.hpp"
#include "knowledge/knowledge.hpp"

namespace qalamor::cli {

// The knowledge, or the message naming the option, the file (and line, or
// line and column) and what is wrong. A null knowledge is the standard one.
std::variant<std::shared_ptr<const Knowledge>, std::string> load_knowledge(
    const KnowledgeOptions& options);

// What `qalamor info` prints for `options`; empty, with the message in
// `error`, when the knowledge cannot be loaded.
std::string knowledge_info(const KnowledgeOptions& options, std::string_view version,
                           std::string& error);

}  // namespace qalamor::cli
