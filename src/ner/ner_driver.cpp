/*
 * Recognizes entities in one phrase by filling one slot per token. Tokens are first routed, or,
 * with a serving memo, analysed from per-token memo entries, into NerToken records carrying
 * trigger facts. Seeding copies semantic tags into slots, the rule passes label more slots, and
 * build_spans joins runs of equal label and group into spans. All three steps share one
 * `next_group` counter, so every new entity draws a fresh group, and they need slots exactly
 * parallel to tokens. The result can then be filtered down to the entity types asked for.
 */
#include "ner/ner_driver.hpp"

#include <array>
#include <cstddef>

#include "errors/internal_error.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_refined.hpp"
#include "ner/ner_rules.hpp"
#include "ner/token_memo.hpp"
#include "router/router.hpp"
#include "semantics/tagger.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {

namespace {

constexpr double kSeededConfidence = 0.95;

// Every step indexes tokens and slots with the same i, so a count mismatch is thrown as an
// InternalError naming the step rather than read past an end.
void check_sizes(std::size_t tokens, std::size_t slots, const char* step) {
    if (tokens != slots) {
        throw InternalError(std::string("NER ") + step + ": slot count differs from token count");
    }
}

// Names are matched exactly through entity_type_named; unknown names are ignored and duplicates
// are harmless, so an empty or all-unknown list drops every entity and token label.
template <typename Label>
void filter_by_labels(NerResult& result, std::span<const Label> labels) {
    // One flag per entity type; a text that names no entity type keeps nothing.
    std::array<bool, kEntityTypeCount> keep{};
    for (const Label& label : labels) {
        if (const auto type = entity_type_named(label))
            keep[static_cast<std::size_t>(*type)] = true;
    }
    const auto kept = [&](EntityType type) { return keep[static_cast<std::size_t>(type)]; };
    // erase_if keeps the remaining spans in their order.
    std::erase_if(result.entities, [&](const EntitySpan& span) { return !kept(span.entity_type); });
    for (NerTokenTag& tag : result.tokens) {
        // Token labels are cleared separately from spans, so both parts of the result agree on the
        // kept types.
        if (tag.label && !kept(*tag.label)) tag.label.reset();
    }
}

}  // namespace

void seed_semantic_entities(std::span<const NerToken> tokens, std::span<NerSlot> slots,
                            std::int32_t& next_group) {
    check_sizes(tokens.size(), slots.size(), "seeding");
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].semantic) continue;
        if (const auto label = seeded_entity_type(*tokens[i].semantic)) {
            // Each seeded token gets its own new group; the loop below merges neighbours.
            label_slot(slots[i], *label, kSeededConfidence, next_group);
            ++next_group;
        }
    }
    // A run of equal labels ends up with the group of its first token.
    for (std::size_t i = 1; i < slots.size(); ++i) {
        // Going left to right, a slot takes its neighbour's already updated group. For three DATE
        // tokens seeded with groups 0, 1 and 2, all three end with group 0 and become one span.
        if (slots[i - 1].label && slots[i].label && *slots[i - 1].label == *slots[i].label) {
            slots[i].group = slots[i - 1].group;
        }
    }
}

void run_rule_passes(const NerKnowledge& ner, std::span<const NerToken> tokens,
                     std::span<NerSlot> slots, std::int32_t& next_group) {
    check_sizes(tokens.size(), slots.size(), "rule passes");
    // Each of the eight passes and the organisation names pass starts an
    // entity only at a token with its trigger fact (the names passes: the fact
    // of a name or of the head of a longer one), and changes nothing in a
    // phrase without one: such a pass is not run.
    std::uint32_t present = 0;
    // The union of all tokens' facts tells which passes could possibly fire in this phrase.
    for (const NerToken& token : tokens) present |= token.facts;
    const auto any = [present](std::uint32_t facts) { return (present & facts) != 0; };
    const bool refined = ner.refined() != nullptr;
    // The refined passes run only when the knowledge has refined lists, and they bracket the fixed
    // sequence of ordinary passes.
    if (refined) refined_passes_before(ner, tokens, slots, next_group);
    if (any(kTitleFact)) title_person_rule(ner, tokens, slots, next_group);
    if (any(kPlaceTriggerFact)) place_trigger_rule(ner, tokens, slots, next_group);
    if (any(kOrgTriggerFact)) org_trigger_rule(ner, tokens, slots, next_group);
    if (any(kFacilityFact)) facility_rule(ner, tokens, slots, next_group);
    if (any(kEventFact)) event_rule(ner, tokens, slots, next_group);
    // With no organisations listed, the organisation names pass is skipped even when the facts are
    // present.
    if (!ner.lists().organisations.empty() && any(kOrgNameFact | kOrgNameHeadFact)) {
        org_gazetteer_rule(ner, tokens, slots, next_group);
    }
    if (any(kPersonNameFact)) person_gazetteer_rule(ner, tokens, slots, next_group);
    if (any(kPlaceNameFact | kPlaceNameHeadFact)) {
        place_gazetteer_rule(ner, tokens, slots, next_group);
    }
    if (any(kNorpFact)) norp_rule(ner, tokens, slots, next_group);
    if (refined) refined_passes_after(tokens, slots, next_group);
}

std::vector<EntitySpan> build_spans(std::span<const NerToken> tokens,
                                    std::span<const NerSlot> slots) {
    check_sizes(tokens.size(), slots.size(), "span building");
    const std::size_t n = slots.size();
    std::vector<EntitySpan> spans;
    std::size_t i = 0;
    while (i < n) {
        // Unlabelled slots belong to no span.
        if (!slots[i].label) {
            ++i;
            continue;
        }
        const EntityType label = *slots[i].label;
        const std::int32_t group = slots[i].group;
        std::size_t last = i;
        // A run extends only while both label and group match. Two adjacent PERSON runs from
        // different groups stay two spans.
        while (last + 1 < n && has_label(slots[last + 1], label) &&
               slots[last + 1].group == group) {
            ++last;
        }

        EntitySpan span;
        span.entity_type = label;
        // Reserving the exact length: one space between each pair of tokens plus their texts.
        std::size_t bytes = last - i;  // the joining spaces
        for (std::size_t k = i; k <= last; ++k) bytes += tokens[k].text.size();
        span.text.reserve(bytes);
        span.token_indices.reserve(last - i + 1);
        // Confidence starts at 0.0, so a span whose slots are all at or below zero reports 0.0.
        double confidence = 0.0;
        for (std::size_t k = i; k <= last; ++k) {
            if (k != i) span.text.push_back(' ');
            span.text.append(tokens[k].text);
            span.token_indices.push_back(k);
            // A NaN confidence never wins the comparison, so it is passed over.
            if (slots[k].confidence > confidence) confidence = slots[k].confidence;
        }
        // Offsets are in code points, not bytes. For tokens "Dar", "el", "Beida" at offsets 0, 4
        // and 7, the span is "Dar el Beida" with start 0 and end 7 + 5 = 12.
        span.start = tokens[i].char_offset;
        span.end = tokens[last].char_offset + unicode::code_point_count(tokens[last].text);
        span.confidence = confidence;
        spans.push_back(std::move(span));
        i = last + 1;
    }
    return spans;
}

std::vector<NerToken> ner_tokens(const NerKnowledge& ner, const RoutedPhrase& routed,
                                 const NerConfig& config) {
    // routed.words is indexed by token position, so it must have at least one entry per token.
    const std::size_t n = routed.tokens.size();
    std::vector<NerToken> records(n);
    for (std::size_t i = 0; i < n; ++i) {
        const RoutedWord& word = routed.words[i];
        NerToken& record = records[i];
        record.text = routed.tokens[i].text;
        // The form the passes compare is the stem when the router stemmed the word, otherwise the
        // token text itself.
        record.form = word.stemmed ? word.stem : record.text;
        record.semantic = word.semantic;
        record.index = i;
        record.char_offset = routed.tokens[i].char_offset;
        record.stemmed = word.stemmed;
        if (!config.disable_ner_triggers) {
            // Facts are computed only when the rule passes will run; otherwise they stay at their
            // default.
            record.facts = token_facts(ner, record.text, word.stemmed, word.stem);
        }
    }
    if (!config.disable_ner_triggers && ner.refined() != nullptr) {
        // Refinement runs after every record exists, over the whole phrase.
        refine_token_facts(ner, records);
    }
    return records;
}

namespace {

// recognize_entities with its slots in `slots` (emptied first).
NerResult recognize_in(const NerKnowledge& ner, std::span<const NerToken> tokens,
                       const NerConfig& config, std::span<Token> texts,
                       std::vector<NerSlot>& slots) {
    const std::size_t n = tokens.size();
    check_sizes(n, texts.size(), "token tags");
    // Assigning rather than constructing reuses the caller's vector, such as the memo's slot
    // buffer, between phrases.
    slots.assign(n, NerSlot{});
    std::int32_t next_group = 0;

    seed_semantic_entities(tokens, slots, next_group);
    // With triggers disabled, only the entities seeded from semantic tags remain.
    if (!config.disable_ner_triggers) run_rule_passes(ner, tokens, slots, next_group);

    NerResult result;
    result.entities = build_spans(tokens, slots);
    if (!config.disable_ner_triggers && ner.refined() != nullptr) {
        trim_span_clitics(ner, tokens, result.entities);
    }
    // Token texts are moved out only after spans are built, because the records' text views point
    // into these strings.
    result.tokens.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        NerTokenTag& tag = result.tokens[i];
        tag.token = std::move(texts[i].text);
        tag.label = slots[i].label;
        // The tag's index is the record's own index, not the loop position.
        tag.index = tokens[i].index;
    }
    return result;
}

}  // namespace

NerResult recognize_entities(const NerKnowledge& ner, std::span<const NerToken> tokens,
                             const NerConfig& config, std::span<Token> texts) {
    // A fresh slot vector per call; the memo path passes its reusable buffer instead.
    std::vector<NerSlot> slots;
    return recognize_in(ner, tokens, config, texts, slots);
}

NerResult run_entity_recognition(std::string_view phrase, const Knowledge& knowledge,
                                 const NerConfig& config) {
    // Stems are read by the rule passes only: without them no word is looked up.
    NerConfig routing = config;
    // When the passes are off, no stem will be read, so lexicon lookups are switched off for
    // routing.
    if (config.disable_ner_triggers) routing.disable_lexicon = true;
    RoutedPhrase routed =
        route_phrase_stems(phrase, knowledge.lexicon, knowledge.vocabulary, routing);
    // The records view routed.tokens, which stays alive until recognition has finished with them.
    const std::vector<NerToken> records = ner_tokens(knowledge.ner, routed, config);
    return recognize_entities(knowledge.ner, records, config, routed.tokens);
}

NerResult run_entity_recognition(std::string_view phrase, const Knowledge& knowledge,
                                 const NerConfig& config, TokenMemo* memo) {
    // Without a memo, or with one made for other knowledge or configuration, the plain routed path
    // is taken.
    if (memo == nullptr || !memo->serves(knowledge, config)) {
        return run_entity_recognition(phrase, knowledge, config);
    }
    // The steps of route_phrase_stems and ner_tokens, with what they work out
    // about each token alone taken from the memo, in the memo's buffers.
    TokenMemo::Buffers& buffers = memo->buffers();
    std::vector<Token>& tokens = buffers.tokens;
    tokenize_into(phrase, tokens, buffers.code_points);
    const std::size_t n = tokens.size();
    std::vector<NerToken>& records = buffers.records;
    records.assign(n, NerToken{});
    // Labels start empty so that tag_semantics sees only the shapes the memo reports.
    buffers.labels.assign(n, std::nullopt);
    buffers.classes.assign(n, WordClasses{});
    buffers.variants.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Token& token = tokens[i];
        NerToken& record = records[i];
        record.text = token.text;
        record.form = record.text;
        record.index = i;
        record.char_offset = token.char_offset;
        // Punctuation is marked PUNCT directly; that label is never turned into an entity.
        if (token.is_punct) record.semantic = SemanticLabel::PUNCT;
        std::string_view stem;
        // The memo returns the token's cached analysis and sets `stem` to the stem's text.
        const TokenMemo::Word& known = memo->word(record.text, stem);
        if (known.stemmed) {
            record.stemmed = true;
            if (!known.variant) {
                record.form = stem;
            } else {
                // No token holds a variant stem. Each is at most as long as its
                // token: with room for all the tokens' bytes made before the
                // first, the text of variants never moves.
                if (buffers.variants.empty()) {
                    std::size_t bytes = 0;
                    for (const Token& t : tokens) bytes += t.text.size();
                    // Reserving the total token bytes once per phrase means later appends never
                    // reallocate, so the earlier records' views into variants stay valid.
                    buffers.variants.reserve(bytes);
                }
                const std::size_t at = buffers.variants.size();
                buffers.variants.append(stem);
                record.form = std::string_view(buffers.variants).substr(at);
            }
        }
        buffers.labels[i] = known.shape;
        buffers.classes[i] = known.classes;
        record.facts = known.facts;
    }
    if (!config.disable_semantic && n != 0) {
        // Semantic tagging runs over the whole phrase's labels and classes together, not token by
        // token; an empty phrase skips it.
        buffers.labels = tag_semantics(std::move(buffers.labels), buffers.classes);
        for (std::size_t j = 0; j < n; ++j) {
            const std::optional<SemanticLabel> label = buffers.labels[j];
            // A label is copied only onto records without one, which keeps PUNCT, and only if the
            // configuration keeps that label.
            if (label && !records[j].semantic && keeps_semantic_label(*label, config)) {
                records[j].semantic = label;
            }
        }
    }
    if (!config.disable_ner_triggers && knowledge.ner.refined() != nullptr) {
        refine_token_facts(knowledge.ner, records);
    }
    // Recognition reads records, whose views point into buffers.tokens and buffers.variants, so
    // those buffers must not change before this call returns.
    NerResult result = recognize_in(knowledge.ner, records, config, tokens, buffers.slots);
    buffers.trim();
    return result;
}

void filter_ner_result(NerResult& result, std::span<const std::string> labels) {
    filter_by_labels(result, labels);
}

NerResult run_ner(std::string_view phrase, const Knowledge& knowledge, const NerConfig& config,
                  const std::optional<std::vector<std::string>>& labels, TokenMemo* memo) {
    NerResult result = run_entity_recognition(phrase, knowledge, config, memo);
    // An absent label list means no filtering; a present but empty one removes every entity.
    if (labels) filter_ner_result(result, *labels);
    return result;
}

}  // namespace qalamor
