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

// Runs the semantic tagger over the token texts and calls `apply(j, label)`
// for each label it gives, less TIME and DATE when temporal tags are off.
template <class Apply>
void tag_tokens(const std::vector<Token>& tokens, const SemanticVocabulary& vocab,
                const NerConfig& config, Apply apply) {
    // The tagger reads views of the token texts; the tokens outlive the call.
    std::vector<std::string_view> texts;
    texts.reserve(tokens.size());
    for (const Token& token : tokens) texts.emplace_back(token.text);
    const SemanticLabels labels = tag_semantics(std::span<const std::string_view>(texts), vocab);
    if (labels.size() > tokens.size()) {
        throw InternalError("semantic tagger returned more labels than tokens");
    }
    for (std::size_t j = 0; j < labels.size(); ++j) {
        if (labels[j] && keeps_semantic_label(*labels[j], config)) apply(j, *labels[j]);
    }
}

}  // namespace

std::vector<TokenAnalysis> route_phrase(std::string_view phrase, const Lexicon& lex,
                                        const SemanticVocabulary& vocab, const NerConfig& config) {
    return route_tokens(tokenize(phrase), lex, vocab, config);
}

std::vector<TokenAnalysis> route_tokens(const std::vector<Token>& tokens, const Lexicon& lex,
                                        const SemanticVocabulary& vocab, const NerConfig& config,
                                        std::span<const std::uint8_t> known) {
    std::vector<TokenAnalysis> records;
    records.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        TokenAnalysis record;
        if (known.empty() || known[i]) {
            record = analyze_word(lex, tokens[i].text, config.disable_lexicon,
                                  config.disable_morphology);
        } else {
            record.token = tokens[i].text;  // what analyze_word gives a word it does not find
        }
        record.index = i;
        record.char_offset = tokens[i].char_offset;
        if (tokens[i].is_punct) record.semantic = SemanticLabel::PUNCT;
        records.push_back(std::move(record));
    }
    if (config.disable_semantic) return records;

    tag_tokens(tokens, vocab, config, [&](std::size_t j, SemanticLabel label) {
        TokenAnalysis& record = records[j];
        if (record.semantic) return;
        record.semantic = label;
        // 0.0 and -0.0 compare equal; NaN compares unequal to everything.
        if (record.confidence == 0.0) record.confidence = kLabelledConfidence;
    });
    return records;
}

RoutedPhrase route_phrase_stems(std::string_view phrase, const Lexicon& lex,
                                const SemanticVocabulary& vocab, const NerConfig& config) {
    RoutedPhrase routed;
    routed.tokens = tokenize(phrase);
    const std::size_t n = routed.tokens.size();
    routed.words.resize(n);
    std::string buffer;  // the teh-marbuta variants tried for one word
    for (std::size_t i = 0; i < n; ++i) {
        const Token& token = routed.tokens[i];
        RoutedWord& word = routed.words[i];
        if (token.is_punct) word.semantic = SemanticLabel::PUNCT;
        const WordMatch match =
            match_word(lex, token.text, config.disable_lexicon, config.disable_morphology, buffer);
        if (match.how != WordMatch::How::first_pass && match.how != WordMatch::How::second_pass) {
            continue;
        }
        word.stemmed = true;
        // A stem is either part of the text or the variant just written into the buffer.
        if (match.stem.data() != buffer.data()) {
            word.stem = match.stem;
        } else {
            if (routed.variant_stems.capacity() == 0) routed.variant_stems.reserve(n);
            word.stem = routed.variant_stems.emplace_back(match.stem);
        }
    }
    if (config.disable_semantic) return routed;

    tag_tokens(routed.tokens, vocab, config, [&](std::size_t j, SemanticLabel label) {
        if (!routed.words[j].semantic) routed.words[j].semantic = label;
    });
    return routed;
}

}  // namespace qalamor
