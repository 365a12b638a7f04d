// The nine commands of the command-line tool (the functions of
// api/functions.hpp), the arguments each takes besides the text, and one run
// of a command on one text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/functions.hpp"
#include "codeswitch/codeswitch.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_driver.hpp"
#include "ner/token_memo.hpp"
#include "normalize/combined.hpp"
#include "normalize/script.hpp"
#include "results/analyze.hpp"
#include "router/records.hpp"
#include "tokenizer/tokenizer.hpp"

namespace qalamor::cli {

// A command is one of the functions, and is named as the Python function.
using Command = api::Function;

constexpr std::string_view command_name(Command command) noexcept {
    return api::function_name(command);
}
constexpr std::optional<Command> command_named(std::string_view name) noexcept {
    return api::function_named(name);
}

// The Python arguments of a command besides the text.
struct CommandSettings {
    Command command = Command::tokenize;
    std::optional<std::string> mode;                 // analyze
    std::optional<std::vector<std::string>> fields;  // analyze
    std::optional<std::vector<std::string>> labels;  // run_ner
    NerConfig config;                                // run_ner
    // The knowledge every command reads; none means the standard one.
    std::shared_ptr<const Knowledge> knowledge;

    const Knowledge& knowledge_in_use() const {
        return knowledge ? *knowledge : standard_knowledge();
    }
};

// What one command returns for one text: the value the Python function
// returns, before it is written out.
using Outcome = std::variant<std::vector<Token>, Script, std::string, NormalizeResult,
                             TokenAnalysis, AnalyzeResult, NerResult, CodeSwitchResult>;

// What one thread keeps from one run of a command to the next so that later
// runs go faster (the recognizer's memory of the words it met, made on first
// use). Results are the same with it as without. Used by one thread at a
// time, and with one runner only, which must outlive it.
class RunMemory {
  public:
    RunMemory();
    ~RunMemory();
    RunMemory(const RunMemory&) = delete;
    RunMemory& operator=(const RunMemory&) = delete;

    // The recognizer's memo, made for the knowledge and configuration of
    // `settings` on first use.
    TokenMemo& tokens(const CommandSettings& settings);

  private:
    std::unique_ptr<TokenMemo> tokens_;
};

// Runs a command on a text; prepared once, then used from any thread.
class CommandRunner {
  public:
    explicit CommandRunner(CommandSettings settings);
    Outcome run(std::string_view text) const;
    // The same, keeping what helps the next runs of this thread in `memory`.
    Outcome run(std::string_view text, RunMemory& memory) const;
    Command command() const noexcept { return settings_.command; }

  private:
    CommandSettings settings_;
};

// The number of tokens an outcome reports (one per token record), or
// nothing for a command whose result lists no tokens.
std::optional<std::size_t> token_count(const Outcome& outcome) noexcept;

}  // namespace qalamor::cli
