/*
 * Looks up the mode by its exact name: codeswitch and ner skip routing, and any other mode routes
 * the phrase to token records, which are then returned compact, cut down to the selected keys, or
 * whole.
 */
#include "results/analyze.hpp"

#include <utility>

#include "knowledge/knowledge.hpp"
#include "router/router.hpp"

namespace qalamor {

std::optional<TokenField> token_field_named(std::string_view name) noexcept {
    return value_named(kTokenFieldNames, name);
}

std::vector<TokenField> selected_fields(const std::vector<std::string>& names) {
    std::vector<TokenField> selected;
    // One bit per TokenField (ten values, so they fit in an unsigned); for example, names
    // {"lang","token","lang","x"} give [lang, token].
    unsigned seen = 0;
    for (const std::string& name : names) {
        const auto field = token_field_named(name);
        if (!field) continue;
        const unsigned bit = 1u << static_cast<unsigned>(*field);
        if ((seen & bit) != 0) continue;
        seen |= bit;
        selected.push_back(*field);
    }
    return selected;
}

AnalyzeResult analyze_phrase(std::string_view phrase, const Knowledge& knowledge,
                             std::optional<std::string_view> mode,
                             const std::optional<std::vector<std::string>>& fields) {
    // An unknown mode name yields nullopt, so it acts like no mode, since an empty optional
    // compares unequal to every value.
    const std::optional<AnalyzeMode> named =
        mode ? value_named(kAnalyzeModeNames, *mode) : std::nullopt;
    if (named == AnalyzeMode::codeswitch) return analyze_codeswitch(phrase, knowledge);
    if (named == AnalyzeMode::ner) return run_entity_recognition(phrase, knowledge, NerConfig{});
    std::vector<TokenAnalysis> records =
        route_phrase(phrase, knowledge.lexicon, knowledge.vocabulary, NerConfig{});
    // The compact form ignores `fields`.
    if (named == AnalyzeMode::compact) return CompactRecords{std::move(records)};
    if (!fields) return TokenRecords{std::move(records)};
    return SelectedRecords{std::move(records), selected_fields(*fields)};
}

}  // namespace qalamor
