// The nine commands: one run on one text through the core.
#include "cli/running/commands.hpp"

#include <utility>

#include "knowledge/knowledge.hpp"
#include "normalize/arabic.hpp"
#include "normalize/arabizi.hpp"
#include "router/word_analysis.hpp"

namespace qalamor::cli {

namespace {

// One run of each command, in the order of the functions.
struct Run {
    // The command this row serves. Both run overloads index kRuns by the command's numeric value,
    // so each row must sit at the position of its Command enumerator.
    Command function;
    // A lambda with no captures converts to this plain function pointer, which lets the whole
    // table be constexpr. Only run_ner's row reads the memory argument; the other rows ignore it.
    Outcome (*run)(const CommandSettings& settings, std::string_view text, RunMemory* memory);
};

// Looked up by static_cast<std::size_t>(command) in both run overloads. The assertion right after
// the table must hold for that lookup to find the right row.
constexpr Run kRuns[] = {
    {Command::tokenize,
     [](const CommandSettings&, std::string_view text, RunMemory*) -> Outcome {
         return tokenize(text);
     }},
    {Command::detect_script,
     [](const CommandSettings&, std::string_view text, RunMemory*) -> Outcome {
         return detect_script(text);
     }},
    {Command::normalize_arabic,
     [](const CommandSettings&, std::string_view text, RunMemory*) -> Outcome {
         return normalize_arabic(text);
     }},
    {Command::arabizi_to_arabic,
     [](const CommandSettings& settings, std::string_view text, RunMemory*) -> Outcome {
         const Knowledge& knowledge = settings.knowledge_in_use();
         return arabizi_to_arabic(text, knowledge.arabizi, knowledge.arabizi_reader.get());
     }},
    {Command::normalize,
     [](const CommandSettings& settings, std::string_view text, RunMemory*) -> Outcome {
         const Knowledge& knowledge = settings.knowledge_in_use();
         return normalize(text, knowledge.arabizi, knowledge.arabizi_reader.get());
     }},
    {Command::lookup,
     [](const CommandSettings& settings, std::string_view text, RunMemory*) -> Outcome {
         return analyze_word(settings.knowledge_in_use().lexicon, text, false, false);
     }},
    {Command::analyze,
     [](const CommandSettings& settings, std::string_view text, RunMemory*) -> Outcome {
         return analyze_phrase(text, settings.knowledge_in_use(), settings.mode, settings.fields);
     }},
    {Command::run_ner,
     [](const CommandSettings& settings, std::string_view text, RunMemory* memory) -> Outcome {
         // With the one-argument run, memory is null and the recognizer gets no memo. With a
         // RunMemory, the memo is built on first use from these settings and then reused.
         return run_ner(text, settings.knowledge_in_use(), settings.config, settings.labels,
                        memory != nullptr ? &memory->tokens(settings) : nullptr);
     }},
    {Command::run_codeswitch,
     [](const CommandSettings& settings, std::string_view text, RunMemory*) -> Outcome {
         return analyze_codeswitch(text, settings.knowledge_in_use());
     }},
};
static_assert(api::one_row_per_function(kRuns), "every command needs its run here");

}  // namespace

CommandRunner::CommandRunner(CommandSettings settings) : settings_(std::move(settings)) {}

Outcome CommandRunner::run(std::string_view text) const {
    // Passes no memory, so every run_ner call through this overload works without a memo of
    // earlier words.
    return kRuns[static_cast<std::size_t>(settings_.command)].run(settings_, text, nullptr);
}

Outcome CommandRunner::run(std::string_view text, RunMemory& memory) const {
    return kRuns[static_cast<std::size_t>(settings_.command)].run(settings_, text, &memory);
}

RunMemory::RunMemory() = default;
RunMemory::~RunMemory() = default;

// The memo is built from the settings of the first call and then kept. Later calls return the same
// memo whatever settings they pass, which is why a RunMemory serves one runner only.
TokenMemo& RunMemory::tokens(const CommandSettings& settings) {
    if (!tokens_)
        tokens_ = std::make_unique<TokenMemo>(settings.knowledge_in_use(), settings.config);
    return *tokens_;
}

namespace {

struct TokenCounter {
    // A vector of tokens counts its elements, and a lookup's single TokenAnalysis counts one. Each
    // records result counts its records.
    std::optional<std::size_t> operator()(const std::vector<Token>& r) const { return r.size(); }
    std::optional<std::size_t> operator()(const TokenAnalysis&) const { return 1; }
    std::optional<std::size_t> operator()(const NerResult& r) const { return r.tokens.size(); }
    std::optional<std::size_t> operator()(const CodeSwitchResult& r) const {
        return r.tokens.size();
    }
    std::optional<std::size_t> operator()(const TokenRecords& r) const { return r.records.size(); }
    std::optional<std::size_t> operator()(const CompactRecords& r) const {
        return r.records.size();
    }
    std::optional<std::size_t> operator()(const SelectedRecords& r) const {
        return r.records.size();
    }
    std::optional<std::size_t> operator()(const AnalyzeResult& r) const {
        // AnalyzeResult is itself a variant, so visiting it again with this counter dispatches on
        // the alternative it holds.
        return std::visit(*this, r);
    }
    template <class Other>
    std::optional<std::size_t> operator()(const Other&) const {
        return std::nullopt;
    }
};

}  // namespace

std::optional<std::size_t> token_count(const Outcome& outcome) noexcept {
    return std::visit(TokenCounter{}, outcome);
}

}  // namespace qalamor::cli
