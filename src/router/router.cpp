// The token analysis pipeline: tokenizer, word analysis, punctuation marks,
// then the semantic tagger's labels merged into the records.
#include "router/router.hpp"

#include <cmath>
#include <string_view>

#include "errors/internal_error.hpp"
#include "router/word_analysis.hpp"
#include "semantics/tagger.hpp"
#include "tokenizer/tokenizer.hpp"

namespace qalamor {
namespace {

constexpr double kLabelledConfidence = 0.6;

}  // namespace

std::vector<TokenAnalysis> route_phrase(std::string_view phrase, const Lexicon& lex,
                                        const NerConfig& config) {
    const std::vector<Token> tokens = tokenize(phrase);
    std::vector<TokenAnalysis> records;
    records.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        TokenAnalysis record =
            analyze_word(lex, tokens[i].text, config.disable_lexicon, config.disable_morphology);
        record.index = i;
        record.char_offset = tokens[i].char_offset;
        if (tokens[i].is_punct) record.semantic = SemanticLabel::PUNCT;
        records.push_back(std::move(record));
    }
    if (config.disable_semantic) return records;

    // The tagger reads views of the token texts; the tokens outlive the call.
    std::vector<std::string_view> texts;
    texts.reserve(tokens.size());
    for (const Token& token : tokens) texts.emplace_back(token.text);
    const SemanticLabels labels = tag_semantics(std::span<const std::string_view>(texts));
    if (labels.size() > records.size()) {
        throw InternalError("semantic tagger returned more labels than tokens");
    }

    for (std::size_t j = 0; j < labels.size(); ++j) {
        if (!labels[j]) continue;
        SemanticLabel label = *labels[j];
        if (config.disable_temporal &&
            (label == SemanticLabel::TIME || label == SemanticLabel::DATE)) {
            continue;
        }
        TokenAnalysis& record = records[j];
        if (record.semantic) continue;
        record.semantic = label;
        // 0.0 and -0.0 compare equal; NaN compares unequal to everything.
        if (record.confidence == 0.0) record.confidence = kLabelledConfidence;
    }
    return records;
}

}  // namespace qalamor
