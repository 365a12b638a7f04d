// The one-call analysis of a phrase: what `mode` chooses (the token records,
// their compact form, the entity recognition or the code-switching analysis)
// and which keys `fields` selects. Shared by every front end, which only
// writes the result it gets (see results/fields.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "codeswitch/codeswitch.hpp"
#include "common/name_table.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_driver.hpp"
#include "results/fields.hpp"
#include "router/records.hpp"

namespace qalamor {

// The full token records, one per token.
struct TokenRecords {
    std::vector<TokenAnalysis> records;
};

// One CompactRecord per token.
struct CompactRecords {
    std::vector<TokenAnalysis> records;
};

// One SelectedFields per token, all with the same keys.
struct SelectedRecords {
    std::vector<TokenAnalysis> records;
    std::vector<TokenField> fields;
};

using AnalyzeResult =
    std::variant<TokenRecords, CompactRecords, SelectedRecords, NerResult, CodeSwitchResult>;

// The modes of analyze, besides none.
enum class AnalyzeMode : std::uint8_t { compact, ner, codeswitch };
inline constexpr std::size_t kAnalyzeModeCount =
    static_cast<std::size_t>(AnalyzeMode::codeswitch) + 1;
inline constexpr Named<AnalyzeMode> kAnalyzeModeNames[] = {
    {AnalyzeMode::compact, "compact"},
    {AnalyzeMode::ner, "ner"},
    {AnalyzeMode::codeswitch, "codeswitch"},
};
static_assert(names_every_value(kAnalyzeModeNames, kAnalyzeModeCount));

// The selectable key named exactly `name`, if any.
std::optional<TokenField> token_field_named(std::string_view name) noexcept;

// The known names of `names`, each once, at its first occurrence (a name
// given again would only set its key again to the same value); other names
// are skipped.
std::vector<TokenField> selected_fields(const std::vector<std::string>& names);

// The analysis `mode` names: "codeswitch", "ner", "compact"; any other text
// or none gives the token records, cut down to `fields` when given. Every
// stage reads words with `knowledge`.
AnalyzeResult analyze_phrase(std::string_view phrase, const Knowledge& knowledge,
                             std::optional<std::string_view> mode,
                             const std::optional<std::vector<std::string>>& fields);

}  // namespace qalamor
