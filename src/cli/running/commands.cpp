// The nine commands: names, and one run on one text through the core.
#include "cli/running/commands.hpp"

#include <utility>

#include "normalize/arabic.hpp"
#include "normalize/arabizi.hpp"
#include "router/lexicon.hpp"
#include "router/word_analysis.hpp"

namespace qalamor::cli {

std::string_view command_name(Command command) noexcept {
    switch (command) {
        case Command::tokenize:
            return "tokenize";
        case Command::detect_script:
            return "detect_script";
        case Command::normalize_arabic:
            return "normalize_arabic";
        case Command::arabizi_to_arabic:
            return "arabizi_to_arabic";
        case Command::normalize:
            return "normalize";
        case Command::lookup:
            return "lookup";
        case Command::analyze:
            return "analyze";
        case Command::run_ner:
            return "run_ner";
        case Command::run_codeswitch:
            return "run_codeswitch";
    }
    return "";
}

std::optional<Command> command_named(std::string_view name) noexcept {
    for (Command command : kCommands) {
        if (command_name(command) == name) return command;
    }
    return std::nullopt;
}

CommandRunner::CommandRunner(CommandSettings settings) : settings_(std::move(settings)) {}

Outcome CommandRunner::run(std::string_view text) const {
    switch (settings_.command) {
        case Command::tokenize:
            return tokenize(text);
        case Command::detect_script:
            return detect_script(text);
        case Command::normalize_arabic:
            return normalize_arabic(text);
        case Command::arabizi_to_arabic:
            return arabizi_to_arabic(text);
        case Command::normalize:
            return normalize(text);
        case Command::lookup:
            return analyze_word(lexicon(), text, false, false);
        case Command::analyze:
            return analyze_phrase(text, settings_.mode, settings_.fields);
        case Command::run_ner:
            return run_ner(text, settings_.config, settings_.labels);
        case Command::run_codeswitch:
            return analyze_codeswitch(text);
    }
    return std::string();
}

namespace {

struct TokenCounter {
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
