// The command line: `qalamor COMMAND [options] [FILE ...]`, parsed into
// settings, and the help texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/running/commands.hpp"
#include "common/name_table.hpp"
#include "router/records.hpp"

namespace qalamor::cli {

inline constexpr std::size_t kDefaultMaxLineBytes = std::size_t{1} << 20;
inline constexpr unsigned kMaxThreads = 1024;

// What the output is: JSON Lines, one HTML page (html_view.hpp) for the
// entity and language results, or an Arrow IPC stream of the results' table
// (arrow_stream.hpp).
enum class OutputKind { json_lines, html, arrow };

inline constexpr std::size_t kOutputKindCount = static_cast<std::size_t>(OutputKind::arrow) + 1;

// The values of --format.
inline constexpr Named<OutputKind> kOutputKindNames[] = {
    {OutputKind::json_lines, "jsonl"},
    {OutputKind::html, "html"},
    {OutputKind::arrow, "arrow"},
};
static_assert(names_every_value(kOutputKindNames, kOutputKindCount));

// The knowledge the commands read: a built-in profile, and files whose
// names, places, organisations, lexicon entries and Arabizi words are added
// on top of it.
struct KnowledgeOptions {
    std::string profile = "standard";          // "standard" or "extended"
    std::optional<std::string> names;          // plain-text list of person names
    std::optional<std::string> places;         // plain-text list of places
    std::optional<std::string> organisations;  // plain-text list of organisations
    std::optional<std::string> lexicon;        // JSON, in the lexicon's format
    std::optional<std::string> arabizi;        // JSON, in the Arabizi dictionary's format

    bool adds_nothing() const noexcept {
        return !names && !places && !organisations && !lexicon && !arabizi;
    }
};

// The built-in knowledge profiles.
inline constexpr std::string_view kKnowledgeProfiles[] = {"standard", "extended"};

struct Options {
    // info: `qalamor info`, the version and the knowledge in use.
    enum class Action { run, help, version, info };
    Action action = Action::run;
    std::optional<Command> command;  // always set for `run`; for `help`, the command asked about
    CommandSettings settings;
    std::vector<std::string> files;     // empty: standard input
    std::optional<std::string> output;  // -o FILE; absent or "-": standard output
    unsigned threads = 0;               // 0: one per core
    bool json_input = false;
    bool strict = false;
    bool progress = false;
    std::size_t max_line_bytes = kDefaultMaxLineBytes;
    OutputKind format = OutputKind::json_lines;
    std::optional<std::uint64_t> max_lines;  // --max-lines, HTML only
    KnowledgeOptions knowledge;
    bool info_help = false;  // `qalamor info --help`
};

// Whether the command (with its --mode) has a result the HTML view shows.
bool has_html_view(const CommandSettings& settings) noexcept;

struct UsageError {
    std::string message;
    std::optional<Command> command;  // the command whose usage to show
};

// Parses the arguments after the program name.
std::variant<Options, UsageError> parse_options(std::span<const std::string_view> args);

// Reads --config: a JSON object whose values are all true or false, whose
// keys are among the five switches. Returns an explanation (with the switch
// probably meant, for an unknown key) when the text is not such an object.
std::variant<NerConfig, std::string> parse_config(std::string_view json);

// `qalamor --help`, `qalamor COMMAND --help`, and the short usage shown with
// a usage error.
std::string general_help(unsigned default_threads);
std::string command_help(Command command, unsigned default_threads);
std::string short_usage(std::optional<Command> command);
std::string info_help();

}  // namespace qalamor::cli
