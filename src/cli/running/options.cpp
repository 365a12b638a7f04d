// Command-line parsing and help texts.
#include "cli/running/options.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/functions.hpp"
#include "cli/input/line_decode.hpp"
#include "cli/output/html_view.hpp"
#include "knowledge/build.hpp"
#include "ner/entity_type.hpp"
#include "results/analyze.hpp"
#include "results/fields.hpp"
#include "unicode/utf8_check.hpp"

namespace qalamor::cli {

using unicode::describe;
using unicode::find_utf8_error;
namespace {

// Shared by the general help and by each command's help.
constexpr std::string_view kInputOutput =
    "Reads one text per line (UTF-8, \\n or \\r\\n line ends, a leading byte-order mark\n"
    "ignored) from the FILEs in order, or from standard input when there are none or\n"
    "for -, and writes one JSON line per input line, in input order.\n";

constexpr std::string_view kHtmlHeading = "\nA page to look at instead of JSON Lines:\n";

// Text only, printed at the end of the general help and of every command's help.
constexpr std::string_view kExitStatus =
    "Exit status: 0 when every line was processed, 1 when some lines could not be read\n"
    "(each got an {\"error\": ...} line) or --strict stopped the run, 2 for a usage error,\n"
    "an unreadable FILE or an output that cannot be written.\n";

// Replaces only the first occurrence of each placeholder, so each may appear once in the text. A
// placeholder that is absent is passed over without error.
std::string with_defaults(std::string_view text, unsigned threads) {
    std::string out(text);
    const auto fill = [&](std::string_view name, const std::string& value) {
        const std::size_t at = out.find(name);
        if (at != std::string::npos) out.replace(at, name.size(), value);
    };
    fill("{threads}", std::to_string(threads));
    fill("{max}", std::to_string(kDefaultMaxLineBytes));
    return out;
}

// "a,b" gives a and b, "a,,b" gives a, an empty item and b, and "a," ends with an empty item. An
// empty text gives no items at all, so "--fields=" sets an empty list. Empty items are then
// checked like any other name.
std::vector<std::string> split_commas(std::string_view text) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    for (;;) {
        const std::size_t comma = text.find(',');
        items.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

template <class Number>
std::optional<Number> parse_number(std::string_view text) {
    Number value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// ---------------------------------------------------------------- options

// What an option does: sets its part of the options from its value (empty
// for an option without one), or returns the message for a bad value.
using Apply = std::optional<std::string> (*)(Options& options, std::string_view name,
                                             std::string_view value);

// The groups of options, each with its own place in the help.
enum class Group : std::uint8_t {
    common,     // every command's, under "Options:"
    html,       // the HTML view's, shown by the commands that have one
    knowledge,  // what the commands know, under "Knowledge:"
    function,   // a parameter of the function, under "Options of NAME:"
};

// The lookups below find a row by name or alias. Two rows share the name --format; valued_named
// returns the first row with a value and that name.
struct OptionRow {
    std::string_view name;   // "--threads"
    std::string_view alias;  // "-o", "-h": a short form, or empty
    // Decides which lookup can find the row. Flags must match an argument exactly, while options
    // with a value take an attached value or the next argument.
    bool takes_value;
    Group group;
    // For Group::function: the parameter it gives, accepted only by the
    // commands whose function has it.
    api::Parameter parameter;
    std::string_view
        help;  // the option's lines in the help ({threads}, {max}, {what}, {lines} filled in)
    // Called with the option's long name (for a flag, the argument as typed) and its value. A
    // returned message becomes a usage error naming the command.
    Apply apply;
};

std::optional<std::string> apply_output(Options& options, std::string_view,
                                        std::string_view value) {
    // An empty value, as "--output=" or "-o ''", is refused rather than taken as a file name.
    if (value.empty()) return std::string("-o needs a file name");
    options.output = std::string(value);
    return std::nullopt;
}

std::optional<std::string> apply_threads(Options& options, std::string_view,
                                         std::string_view value) {
    const auto n = parse_number<unsigned>(value);
    // Non-numbers, 0 and anything above kMaxThreads are refused. For example, "--threads 0" gives
    // "--threads needs a whole number from 1 to N, not '0'", where N is kMaxThreads.
    if (!n || *n == 0 || *n > kMaxThreads) {
        return "--threads needs a whole number from 1 to " + std::to_string(kMaxThreads) +
               ", not '" + std::string(value) + "'";
    }
    options.threads = *n;
    return std::nullopt;
}

std::optional<std::string> apply_max_line_bytes(Options& options, std::string_view,
                                                std::string_view value) {
    const auto n = parse_number<std::size_t>(value);
    // Any size_t above 0 is taken; 0 is refused.
    if (!n || *n == 0) {
        return "--max-line-bytes needs a whole number above 0, not '" + std::string(value) + "'";
    }
    options.max_line_bytes = *n;
    return std::nullopt;
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('\'');
    out.append(text);
    out.push_back('\'');
    return out;
}

// The names of a name table.
template <class Enum, std::size_t N>
std::vector<std::string_view> names_of(const Named<Enum> (&table)[N]) {
    // The views point into the static table, so they stay valid for the whole run.
    std::vector<std::string_view> names;
    for (const Named<Enum>& row : table) names.push_back(row.name);
    return names;
}

// "unknown WHAT 'value' (did you mean 'name'?)", or the valid names when none is near.
std::string unknown_name(std::string_view what, std::string_view value,
                         std::span<const std::string_view> names) {
    std::string message = "unknown " + std::string(what) + " " + quoted(value);
    // nearest_name decides what counts as near. When it offers nothing, every valid name is listed
    // instead, separated by commas.
    if (const auto nearest = nearest_name(value, names)) {
        return message + " (did you mean " + quoted(*nearest) + "?)";
    }
    message += " (valid: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) message += ", ";
        message += names[i];
    }
    return message + ")";
}

// Every comma-separated item of `value` must be one of `names`.
std::optional<std::string> check_items(std::string_view option, std::string_view what,
                                       const std::vector<std::string>& items,
                                       std::span<const std::string_view> names) {
    for (const std::string& item : items) {
        bool known = false;
        // An exact, case-sensitive comparison against every name. The first unknown item ends the
        // check, so for items a,b,c with b and c both unknown, only b is named.
        for (std::string_view name : names) known = known || name == item;
        if (!known) return std::string(option) + ": " + unknown_name(what, item, names);
    }
    return std::nullopt;
}

std::optional<std::string> apply_mode(Options& options, std::string_view name,
                                      std::string_view value) {
    if (!value_named(kAnalyzeModeNames, value)) {
        return std::string(name) + ": " + unknown_name("mode", value, names_of(kAnalyzeModeNames));
    }
    // Kept as text: has_html_view compares the mode as a string.
    options.settings.mode = std::string(value);
    return std::nullopt;
}

std::optional<std::string> apply_fields(Options& options, std::string_view name,
                                        std::string_view value) {
    std::vector<std::string> fields = split_commas(value);
    if (auto problem = check_items(name, "field", fields, names_of(kTokenFieldNames))) {
        return problem;
    }
    // A later --fields replaces an earlier one rather than adding to it. --labels below behaves
    // the same way.
    options.settings.fields = std::move(fields);
    return std::nullopt;
}

std::optional<std::string> apply_labels(Options& options, std::string_view name,
                                        std::string_view value) {
    std::vector<std::string> labels = split_commas(value);
    if (auto problem = check_items(name, "entity label", labels, names_of(kEntityTypeNames))) {
        return problem;
    }
    options.settings.labels = std::move(labels);
    return std::nullopt;
}

std::optional<std::string> apply_knowledge(Options& options, std::string_view name,
                                           std::string_view value) {
    // Only an exact profile name is taken, and a later --knowledge replaces an earlier one.
    for (std::string_view profile : kKnowledgeProfiles) {
        if (profile == value) {
            options.knowledge.profile = std::string(value);
            return std::nullopt;
        }
    }
    return std::string(name) + ": " + unknown_name("knowledge", value, kKnowledgeProfiles);
}

// An option naming a file of knowledge to add.
template <auto Member>
std::optional<std::string> apply_knowledge_file(Options& options, std::string_view name,
                                                std::string_view value) {
    // Member points into KnowledgeOptions, so this one template serves all five file options. The
    // file is only named here and is first opened by load_knowledge.
    if (value.empty()) return std::string(name) + " needs a file name";
    options.knowledge.*Member = std::string(value);
    return std::nullopt;
}

std::optional<std::string> apply_config(Options& options, std::string_view name,
                                        std::string_view value) {
    auto config = parse_config(value);
    if (auto* problem = std::get_if<std::string>(&config)) {
        // The unknown-switch message already names the switch and may suggest one, so it gets only
        // the option's name in front. Other faults get the reminder of the expected shape.
        if (problem->starts_with("unknown switch")) return std::string(name) + ": " + *problem;
        return std::string(name) +
               " must be a JSON object of true/false switches, such as "
               "'{\"disable_ner_triggers\": true}': " +
               *problem;
    }
    // Replaces the whole configuration. Switches missing from this object keep NerConfig's
    // defaults, not the values of an earlier --config.
    options.settings.config = std::get<NerConfig>(config);
    return std::nullopt;
}

std::optional<std::string> apply_format(Options& options, std::string_view,
                                        std::string_view value) {
    const auto kind = value_named(kOutputKindNames, value);
    if (!kind) {
        std::string message = "--format is ";
        // Joins the kind names with commas and puts " or " before the last. With three kinds, i =
        // 1 adds ", " and i = 2 adds " or ".
        for (std::size_t i = 0; i < kOutputKindCount; ++i) {
            if (i > 0) message += i + 1 == kOutputKindCount ? " or " : ", ";
            message += kOutputKindNames[i].name;
        }
        return message + ", not '" + std::string(value) + "'";
    }
    options.format = *kind;
    return std::nullopt;
}

std::optional<std::string> apply_max_lines(Options& options, std::string_view,
                                           std::string_view value) {
    // Any uint64 is taken, 0 included. Whether --max-lines suits the chosen format is checked only
    // after all arguments are read.
    const auto n = parse_number<std::uint64_t>(value);
    if (!n) return "--max-lines needs a whole number, not '" + std::string(value) + "'";
    options.max_lines = *n;
    return std::nullopt;
}

// An option without a value that sets one member to true.
template <auto Member>
std::optional<std::string> apply_flag(Options& options, std::string_view, std::string_view) {
    // Giving the flag twice is the same as giving it once.
    options.*Member = true;
    return std::nullopt;
}

// An option that ends the parsing with an action (help, version).
template <Options::Action A>
std::optional<std::string> apply_action(Options& options, std::string_view, std::string_view) {
    // parse_options returns as soon as the action is no longer run, so arguments after --help or
    // --version are not checked.
    options.action = A;
    return std::nullopt;
}

// An option that gives a parameter of the function: named by that
// parameter, its help the parameter's.
constexpr OptionRow parameter_option(api::Parameter parameter, Apply apply) {
    // The option's name and help come from the parameter's own info, so the table cannot disagree
    // with the function's parameters on them.
    const api::ParameterInfo& info = api::parameter_info(parameter);
    return {info.option, {}, true, Group::function, parameter, info.help, apply};
}

using api::Parameter;

// Every option, in the order of the help.
constexpr OptionRow kOptions[] = {
    {"--output", "-o", true, Group::common, Parameter::none,
     "  -o, --output FILE     write to FILE instead of standard output; FILE is replaced\n"
     "                        only when the run succeeds\n",
     apply_output},
    // --format for every command, with the help of --format arrow; the row
    // among the HTML options below does the same and gives --format html's
    // help to the commands that draw a page.
    {"--format",
     {},
     true,
     Group::common,
     Parameter::none,
     "  --format arrow        an Arrow IPC stream of the results' table instead of JSON\n"
     "                        Lines: one row per entity, token or line, with its\n"
     "                        text_index (a line that cannot be read has no row)\n",
     apply_format},
    {"--threads",
     {},
     true,
     Group::common,
     Parameter::none,
     "  --threads N           worker threads (default: one per core, here {threads});\n"
     "                        the output is the same for every N\n",
     apply_threads},
    {"--json-input",
     {},
     false,
     Group::common,
     Parameter::none,
     "  --json-input          each line is a JSON string literal (texts may hold line breaks)\n",
     apply_flag<&Options::json_input>},
    {"--strict",
     {},
     false,
     Group::common,
     Parameter::none,
     "  --strict              stop at the first line that cannot be read instead of writing\n"
     "                        an {\"error\": ...} line for it\n",
     apply_flag<&Options::strict>},
    {"--max-line-bytes",
     {},
     true,
     Group::common,
     Parameter::none,
     "  --max-line-bytes N    longest line accepted (default: {max}); a longer line gets\n"
     "                        an error line\n",
     apply_max_line_bytes},
    {"--progress",
     {},
     false,
     Group::common,
     Parameter::none,
     "  --progress            show progress and a summary on standard error even when it is\n"
     "                        not a terminal\n",
     apply_flag<&Options::progress>},
    {"--knowledge",
     {},
     true,
     Group::knowledge,
     Parameter::none,
     "  --knowledge NAME      the built-in knowledge: standard (the default) or extended\n",
     apply_knowledge},
    {"--names",
     {},
     true,
     Group::knowledge,
     Parameter::none,
     "  --names FILE          add the person names of FILE (one per line, UTF-8, # comments)\n",
     apply_knowledge_file<&KnowledgeOptions::names>},
    {"--places",
     {},
     true,
     Group::knowledge,
     Parameter::none,
     "  --places FILE         add the places of FILE (one per line, at most four words)\n",
     apply_knowledge_file<&KnowledgeOptions::places>},
    {"--organisations",
     {},
     true,
     Group::knowledge,
     Parameter::none,
     "  --organisations FILE  add the organisations of FILE (one per line, at most six words)\n",
     apply_knowledge_file<&KnowledgeOptions::organisations>},
    {"--lexicon",
     {},
     true,
     Group::knowledge,
     Parameter::none,
     "  --lexicon FILE        add the lexicon entries of FILE (JSON, as data/master.json)\n",
     apply_knowledge_file<&KnowledgeOptions::lexicon>},
    {"--arabizi",
     {},
     true,
     Group::knowledge,
     Parameter::none,
     "  --arabizi FILE        add the Arabizi words of FILE (JSON, as\n"
     "                        data/arabizi_dictionary.json)\n",
     apply_knowledge_file<&KnowledgeOptions::arabizi>},
    {"--help", "-h", false, Group::common, Parameter::none,
     "  -h, --help            show this help and exit\n", apply_action<Options::Action::help>},
    {"--version",
     {},
     false,
     Group::common,
     Parameter::none,
     "  --version             show the version and exit\n",
     apply_action<Options::Action::version>},
    {"--format",
     {},
     true,
     Group::html,
     Parameter::none,
     "  --format html         one self-contained HTML page: {what}\n"
     "                        (--format jsonl, the default, writes JSON Lines)\n",
     apply_format},
    {"--max-lines",
     {},
     true,
     Group::html,
     Parameter::none,
     "  --max-lines N         draw at most N lines (default: {lines}); a note at the end of\n"
     "                        the page says how many were left out\n",
     apply_max_lines},
    parameter_option(Parameter::mode, apply_mode),
    parameter_option(Parameter::fields, apply_fields),
    parameter_option(Parameter::labels, apply_labels),
    parameter_option(Parameter::config, apply_config),
};

// Every parameter after the text is an option of the tool.
static_assert([] {
    // Parameters with an empty option name have no command-line option and are skipped. Every
    // other parameter needs a function-group row with the same parameter and name, or the build
    // fails.
    for (const api::ParameterInfo& parameter : api::kParameters) {
        if (parameter.option.empty()) continue;
        bool found = false;
        for (const OptionRow& row : kOptions) {
            found = found || (row.group == Group::function &&
                              row.parameter == parameter.parameter && row.name == parameter.option);
        }
        if (!found) return false;
    }
    return true;
}());

bool accepts(Command command, const OptionRow& option) {
    // Common, HTML and knowledge options are accepted by every command, and a function option only
    // by commands whose function takes its parameter. HTML options therefore pass here for any
    // command and are checked against the format after parsing.
    return option.group != Group::function || api::function_info(command).takes(option.parameter);
}

// The option without a value whose name or short form is exactly `arg`.
const OptionRow* flag_named(std::string_view arg) {
    for (const OptionRow& row : kOptions) {
        // An exact match only, so "--help=1" or "-hx" is not a flag.
        if (!row.takes_value && (row.name == arg || (!row.alias.empty() && row.alias == arg))) {
            return &row;
        }
    }
    return nullptr;
}

// The option with a value named `name`.
const OptionRow* valued_named(std::string_view name) {
    for (const OptionRow& row : kOptions) {
        // The first matching row wins, so "--format" always resolves to the common row. Both
        // --format rows apply the same function, so the result is the same either way.
        if (row.takes_value && row.name == name) return &row;
    }
    return nullptr;
}

// The option with a value whose short form starts `arg` ("-o", "-oFILE").
const OptionRow* valued_by_alias(std::string_view arg) {
    for (const OptionRow& row : kOptions) {
        // A prefix match: "-o" and "-oout.jsonl" both find --output, and whatever follows the
        // alias is the value.
        if (row.takes_value && !row.alias.empty() && arg.starts_with(row.alias)) return &row;
    }
    return nullptr;
}

// The help lines of one group of options.
std::string group_help(Group group) {
    std::string text;
    for (const OptionRow& row : kOptions) {
        // Rows are taken in table order, so the order of kOptions is the order of the help.
        if (row.group == group) text += row.help;
    }
    return text;
}

}  // namespace

std::variant<NerConfig, std::string> parse_config(std::string_view json) {
    // The whole text is checked as UTF-8 before any parsing, so a bad byte is reported even when
    // it lies inside a key.
    if (const auto error = find_utf8_error(json)) return describe(*error);
    NerConfig config;
    std::size_t pos = skip_json_space(json, 0);
    // Reads one flat JSON object whose values may only be true or false. Numbers, null, strings
    // and nested objects as values are refused further down.
    if (pos >= json.size() || json[pos] != '{') return std::string("it does not start with '{'");
    pos = skip_json_space(json, pos + 1);
    bool first = true;
    std::string key;
    while (pos >= json.size() || json[pos] != '}') {
        if (!first) {
            if (pos >= json.size() || json[pos] != ',') {
                // Offsets in messages count from 1. For '{"a": true "b": false}', the value ends
                // at index 10, the space is skipped to the quote at 11, and the message is
                // "expected ',' or '}' at byte 12".
                return std::string("expected ',' or '}' at byte ") + std::to_string(pos + 1);
            }
            pos = skip_json_space(json, pos + 1);
        }
        first = false;
        if (auto problem = read_json_string(json, pos, key)) {
            return "a key: " + problem->what + " (byte " + std::to_string(problem->offset + 1) +
                   ")";
        }
        pos = skip_json_space(json, pos);
        if (pos >= json.size() || json[pos] != ':') {
            return "expected ':' after the key \"" + key + "\"";
        }
        pos = skip_json_space(json, pos + 1);
        bool value;
        // substr stops at the end of the text, so a truncated "tru" compares unequal and is
        // refused. "trueish" matches "true" here and is then refused by the comma test of the next
        // pass.
        if (json.substr(pos, 4) == "true") {
            value = true;
            pos += 4;
        } else if (json.substr(pos, 5) == "false") {
            value = false;
            pos += 5;
        } else {
            return "the value of \"" + key + "\" is not true or false";
        }
        bool known = false;
        // A key given twice keeps its last value, because each occurrence assigns again.
        for (const api::NerSwitch& item : api::kNerSwitches) {
            if (item.name != key) continue;
            config.*item.field = value;
            known = true;
        }
        if (!known) {
            std::vector<std::string_view> names;
            for (const api::NerSwitch& item : api::kNerSwitches) names.push_back(item.name);
            // Every switch name is offered as a candidate for the "did you mean" suggestion.
            return unknown_name("switch", key, names);
        }
        pos = skip_json_space(json, pos);
    }
    // pos is at the closing brace here; only whitespace may follow it.
    pos = skip_json_space(json, pos + 1);
    if (pos != json.size()) return std::string("there is more after the object");
    return config;
}

std::variant<Options, UsageError> parse_options(std::span<const std::string_view> args) {
    Options options;
    if (args.empty()) return UsageError{"no command given", std::nullopt};
    const std::string_view first = args[0];
    // "help" as a word is a command only in first place. "help CMD" picks the command whose help
    // is shown, and any later arguments are ignored.
    if (first == "-h" || first == "--help" || first == "help") {
        options.action = Options::Action::help;
        if (first == "help" && args.size() > 1) {
            options.command = command_named(args[1]);
            if (!options.command) return UsageError{"unknown command " + quoted(args[1]), {}};
        }
        return options;
    }
    if (first == "--version") {
        options.action = Options::Action::version;
        return options;
    }
    // info takes only the knowledge options, by long name, as "--names x" or "--names=x". A -h or
    // --help anywhere turns the run into info's help.
    if (first == "info") {
        // qalamor info [knowledge options]: the knowledge options only.
        options.action = Options::Action::info;
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string_view arg = args[i];
            if (arg == "-h" || arg == "--help") {
                options.action = Options::Action::help;
                options.info_help = true;
                return options;
            }
            std::string_view name = arg;
            std::optional<std::string_view> value;
            if (const std::size_t equals = arg.find('=');
                arg.starts_with("--") && equals != std::string_view::npos) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
            const OptionRow* found = valued_named(name);
            // valued_named matches long names only. So "-o", a flag or another group's option is
            // refused here; for example, "info --threads 2" gives "info has no option
            // '--threads'".
            if (found == nullptr || found->group != Group::knowledge) {
                return UsageError{"info has no option " + quoted(name), {}};
            }
            if (!value) {
                if (i + 1 >= args.size()) {
                    return UsageError{"the option " + quoted(arg) + " needs a value", {}};
                }
                value = args[++i];
            }
            if (auto problem = found->apply(options, name, *value)) {
                return UsageError{std::move(*problem), {}};
            }
        }
        return options;
    }
    const auto command = command_named(first);
    if (!command) {
        // An option placed before the command gets a hint instead of "unknown command".
        if (!first.empty() && first[0] == '-') {
            return UsageError{"the command comes first, not the option " + quoted(first), {}};
        }
        return UsageError{"unknown command " + quoted(first), {}};
    }
    options.command = command;
    options.settings.command = *command;
    // Errors from here on carry the command, so the short usage that goes with them can name it.
    const auto error = [&](std::string message) { return UsageError{std::move(message), command}; };

    bool only_files = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "-" (standard input), an empty argument and anything not starting with '-' are file
        // names. After "--", every argument is a file name, even "-x".
        if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
            options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            only_files = true;
            continue;
        }
        if (const OptionRow* flag = flag_named(arg)) {
            flag->apply(options, arg, {});
            if (options.action != Options::Action::run) return options;
            continue;
        }
        // An option with a value: "--name value", "--name=value", "-o FILE", "-oFILE".
        const OptionRow* found = nullptr;
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Example: "--strict=1" is no flag by exact match, so here it splits into "--strict" and
        // "1". No row with a value has that name, which gives "CMD has no option '--strict'".
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            if (equals != std::string_view::npos) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
            found = valued_named(name);
        } else if ((found = valued_by_alias(arg)) != nullptr) {
            name = found->name;
            // "-oFILE" carries its value. A bare "-o" leaves value empty, so the next argument is
            // taken.
            if (arg.size() > found->alias.size()) value = arg.substr(found->alias.size());
        } else {
            return error("unknown option " + quoted(arg));
        }
        // Also catches a function option given to a command whose function lacks that parameter.
        // The message names the option without its value.
        if (found == nullptr || !accepts(*command, *found)) {
            return error(std::string(command_name(*command)) + " has no option " + quoted(name));
        }
        if (!value) {
            if (i + 1 >= args.size()) return error("the option " + quoted(arg) + " needs a value");
            // The next argument is taken as the value even when it starts with '-', so "-o
            // --strict" writes to a file named --strict.
            value = args[++i];
        }
        // Applying a repeated option again makes the last value win for every single-valued
        // option.
        if (auto problem = found->apply(options, name, *value)) {
            return error(std::move(*problem));
        }
    }
    // Checked only after every argument has been read, since --mode may follow --format. So
    // "analyze --format html --mode ner" is accepted.
    if (options.format == OutputKind::html && !has_html_view(options.settings)) {
        return error(
            "--format html shows entities (run_ner, analyze --mode ner) or languages "
            "(run_codeswitch, analyze --mode codeswitch), not the results of " +
            std::string(command_name(*command)) +
            (*command == Command::analyze
                 ? " --mode " + (options.settings.mode ? quoted(*options.settings.mode)
                                                       : std::string("(none)"))
                 : std::string()));
    }
    // max_lines is set only by --max-lines. Giving it with jsonl, with arrow, or with no --format
    // at all is therefore an error, whatever its value.
    if (options.max_lines && options.format != OutputKind::html) {
        return error("--max-lines goes with --format html");
    }
    return options;
}

bool has_html_view(const CommandSettings& settings) noexcept {
    switch (api::function_info(settings.command).html) {
        case api::HtmlResult::none:
            return false;
        case api::HtmlResult::entities:
        case api::HtmlResult::languages:
            return true;
        case api::HtmlResult::by_mode:
            // analyze with no --mode, or with any mode other than these two, draws no page.
            return settings.mode && (*settings.mode == "ner" || *settings.mode == "codeswitch");
    }
    return false;
}

std::string general_help(unsigned default_threads) {
    std::string text = "usage: qalamor COMMAND [options] [FILE ...]\n\n";
    text += "Darija text analysis on the command line: runs one qalamor function on every line.\n";
    text += kInputOutput;
    text += "\nCommands:\n";
    for (const api::FunctionInfo& item : api::kFunctions) {
        std::string name(item.name);
        // Names are padded to 20 columns so the summaries line up, and resize also cuts a longer
        // name to 20 characters. The info row below adds 16 spaces to its 4 letters to reach the
        // same width.
        name.resize(20, ' ');
        text += "  " + name + std::string(item.summary) + "\n";
    }
    text += "  " + std::string("info").append(16, ' ') +
            "the version and the knowledge in use, with its sizes\n";
    text += "\nOptions:\n";
    text += with_defaults(group_help(Group::common), default_threads);
    text += "\nKnowledge (every command):\n" + group_help(Group::knowledge);
    text +=
        "\nrun_ner, run_codeswitch and analyze --mode ner|codeswitch also draw an HTML page\n"
        "(--format html).\n";
    text += "\nRun 'qalamor COMMAND --help' for the options of one command.\n";
    text += kExitStatus;
    return text;
}

std::string command_help(Command command, unsigned default_threads) {
    const api::FunctionInfo& item = api::function_info(command);
    const std::string name(item.name);
    std::string text = "usage: qalamor " + name;
    // Only parameters with a usage text appear in the usage line.
    for (const api::Parameter parameter : item.parameters) {
        const std::string_view usage = api::parameter_info(parameter).usage;
        if (!usage.empty()) text.append(" ").append(usage);
    }
    text += " [options] [FILE ...]\n\n";
    text += "qalamor " + name + ": " + std::string(item.summary) + ".\n";
    text += kInputOutput;
    std::string call = "qalamor." + name + "(";
    for (std::size_t p = 0; p < item.parameter_count(); ++p) {
        if (p > 0) call += ", ";
        call += api::parameter_info(item.parameters[p]).name;
    }
    call += ")";
    // With no returns text the line reads "Each output line is what qalamor.NAME(...) returns".
    // Otherwise it reads "Each output line is RETURNS, as qalamor.NAME(...) returns it".
    text += "Each output line is " +
            (item.returns.empty() ? "what " + call + " returns"
                                  : std::string(item.returns) + ", as " + call + " returns it") +
            ".\n";
    std::string own;
    for (const api::Parameter parameter : item.parameters) {
        own += api::parameter_info(parameter).help;
    }
    if (!own.empty()) text += "\nOptions of " + name + ":\n" + own;
    if (item.html != api::HtmlResult::none) {
        std::string html = std::string(kHtmlHeading) + group_help(Group::html);
        // The HTML rows hold each placeholder once. 7 and 6 are the lengths of "{lines}" and
        // "{what}".
        html.replace(html.find("{lines}"), 7, std::to_string(kDefaultMaxHtmlLines));
        html.replace(html.find("{what}"), 6, item.html_help);
        text += html;
    }
    text += "\nOptions:\n";
    // Only the common group has {threads} and {max} to fill. The knowledge group has no
    // placeholder and goes in as is.
    text += with_defaults(group_help(Group::common), default_threads);
    text += "\nKnowledge:\n" + group_help(Group::knowledge);
    text += "\n";
    text += kExitStatus;
    return text;
}

std::string info_help() {
    return "usage: qalamor info [--knowledge NAME] [--names FILE] [--places FILE]\n"
           "                    [--organisations FILE] [--lexicon FILE] [--arabizi FILE]\n\n"
           "qalamor info: the version, the knowledge the options choose, its sizes, and where\n"
           "the built-in knowledge comes from.\n\nKnowledge:\n" +
           group_help(Group::knowledge);
}

std::string short_usage(std::optional<Command> command) {
    // With no command, which covers errors before or about the command itself, the text points to
    // the general help. Otherwise it points to that command's help.
    if (!command) {
        return "usage: qalamor COMMAND [options] [FILE ...]\n"
               "Run 'qalamor --help' for the commands and options.\n";
    }
    const std::string name(command_name(*command));
    return "usage: qalamor " + name + " [options] [FILE ...]\nRun 'qalamor " + name +
           " --help' for its options.\n";
}

}  // namespace qalamor::cli
