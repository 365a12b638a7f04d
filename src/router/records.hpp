// The per-token analysis record of the pipeline, its stem record, and the
// switches that steer the pipeline and the named-entity recognizer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "router/lexicon.hpp"
#include "semantics/semantic_label.hpp"

namespace qalamor {

struct StemMatch {
    std::string matched_stem;
    std::optional<std::string> stripped_prefix;
    std::optional<std::string> stripped_suffix;
    bool normalized = false;
};

struct TokenAnalysis {
    std::string token;
    std::vector<Entry> entries;
    std::optional<StemMatch> stem;
    std::optional<SemanticLabel> semantic;
    std::uint64_t index = 0;
    std::uint64_t char_offset = 0;
    double confidence = 0.0;
};

struct NerConfig {
    bool disable_lexicon = false;
    bool disable_morphology = false;
    bool disable_semantic = false;
    bool disable_temporal = false;
    bool disable_ner_triggers = false;
};

}  // namespace qalamor
