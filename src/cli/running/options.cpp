// Command-line parsing and help texts.
#include "cli/running/options.hpp"

#include <charconv>
#include <utility>

#include "cli/input/line_decode.hpp"
#include "cli/input/utf8_check.hpp"
#include "cli/output/html_view.hpp"

namespace qalamor::cli {
namespace {

struct CommandInfo {
    Command command;
    std::string_view summary;
    std::string_view result;  // what one output line holds
};

constexpr CommandInfo kInfo[] = {
    {Command::tokenize, "tokens with their code-point offsets",
     "a list of tokens, as qalamor.tokenize(text) returns it"},
    {Command::detect_script, "the script: \"arabic\", \"latin\", \"mixed\" or \"unknown\"",
     "a string, as qalamor.detect_script(text) returns it"},
    {Command::normalize_arabic, "Arabic orthographic normalization",
     "a string, as qalamor.normalize_arabic(text) returns it"},
    {Command::arabizi_to_arabic, "Arabizi transliterated into Arabic script",
     "a string, as qalamor.arabizi_to_arabic(text) returns it"},
    {Command::normalize, "the normalization chosen by script",
     "an object, as qalamor.normalize(text) returns it"},
    {Command::lookup, "the lexicon readings of one word per line",
     "an object, as qalamor.lookup(word) returns it"},
    {Command::analyze, "the analysis of every token (--mode, --fields)",
     "what qalamor.analyze(phrase, mode, fields) returns"},
    {Command::run_ner, "named entities and per-token tags (--labels, --config)",
     "an object, as qalamor.run_ner(phrase, labels, config) returns it"},
    {Command::run_codeswitch, "the language of every token, spans and shares",
     "an object, as qalamor.run_codeswitch(phrase) returns it"},
};

const CommandInfo& info(Command command) {
    for (const CommandInfo& item : kInfo) {
        if (item.command == command) return item;
    }
    return kInfo[0];
}

constexpr std::string_view kCommonOptions =
    "  -o, --output FILE     write to FILE instead of standard output; FILE is replaced\n"
    "                        only when the run succeeds\n"
    "  --threads N           worker threads (default: one per core, here {threads});\n"
    "                        the output is the same for every N\n"
    "  --json-input          each line is a JSON string literal (texts may hold line breaks)\n"
    "  --strict              stop at the first line that cannot be read instead of writing\n"
    "                        an {\"error\": ...} line for it\n"
    "  --max-line-bytes N    longest line accepted (default: {max}); a longer line gets\n"
    "                        an error line\n"
    "  --progress            show progress and a summary on standard error even when it is\n"
    "                        not a terminal\n"
    "  -h, --help            show this help and exit\n"
    "  --version             show the version and exit\n";

constexpr std::string_view kInputOutput =
    "Reads one text per line (UTF-8, \\n or \\r\\n line ends, a leading byte-order mark\n"
    "ignored) from the FILEs in order, or from standard input when there are none or\n"
    "for -, and writes one JSON line per input line, in input order.\n";

constexpr std::string_view kHtmlOptions =
    "\nA page to look at instead of JSON Lines:\n"
    "  --format html         one self-contained HTML page: {what}\n"
    "                        (--format jsonl, the default, writes JSON Lines)\n"
    "  --max-lines N         draw at most N lines (default: {lines}); a note at the end of\n"
    "                        the page says how many were left out\n";

constexpr std::string_view kExitStatus =
    "Exit status: 0 when every line was processed, 1 when some lines could not be read\n"
    "(each got an {\"error\": ...} line) or --strict stopped the run, 2 for a usage error,\n"
    "an unreadable FILE or an output that cannot be written.\n";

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

// The options that take a value, and which commands accept them.
enum class Valued {
    output,
    threads,
    max_line_bytes,
    mode,
    fields,
    labels,
    config,
    format,
    max_lines
};

struct ValuedOption {
    std::string_view name;
    Valued option;
};

constexpr ValuedOption kValued[] = {
    {"--output", Valued::output},
    {"--threads", Valued::threads},
    {"--max-line-bytes", Valued::max_line_bytes},
    {"--mode", Valued::mode},
    {"--fields", Valued::fields},
    {"--labels", Valued::labels},
    {"--config", Valued::config},
    {"--format", Valued::format},
    {"--max-lines", Valued::max_lines},
};

bool accepts(Command command, Valued option) {
    switch (option) {
        case Valued::mode:
        case Valued::fields:
            return command == Command::analyze;
        case Valued::labels:
        case Valued::config:
            return command == Command::run_ner;
        default:
            return true;
    }
}

// Applies one valued option; returns an error message when the value is bad.
std::optional<std::string> apply(Options& options, Valued option, std::string_view name,
                                 std::string_view value) {
    switch (option) {
        case Valued::output:
            if (value.empty()) return std::string("-o needs a file name");
            options.output = std::string(value);
            return std::nullopt;
        case Valued::threads: {
            const auto n = parse_number<unsigned>(value);
            if (!n || *n == 0 || *n > kMaxThreads) {
                return "--threads needs a whole number from 1 to " + std::to_string(kMaxThreads) +
                       ", not '" + std::string(value) + "'";
            }
            options.threads = *n;
            return std::nullopt;
        }
        case Valued::max_line_bytes: {
            const auto n = parse_number<std::size_t>(value);
            if (!n || *n == 0) {
                return "--max-line-bytes needs a whole number above 0, not '" + std::string(value) +
                       "'";
            }
            options.max_line_bytes = *n;
            return std::nullopt;
        }
        case Valued::mode:
            options.settings.mode = std::string(value);
            return std::nullopt;
        case Valued::fields:
            options.settings.fields = split_commas(value);
            return std::nullopt;
        case Valued::labels:
            options.settings.labels = split_commas(value);
            return std::nullopt;
        case Valued::config: {
            auto config = parse_config(value);
            if (auto* problem = std::get_if<std::string>(&config)) {
                return std::string(name) +
                       " must be a JSON object of true/false switches, such as "
                       "'{\"disable_ner_triggers\": true}': " +
                       *problem;
            }
            options.settings.config = std::get<NerConfig>(config);
            return std::nullopt;
        }
        case Valued::format:
            if (value == "jsonl") {
                options.format = OutputKind::json_lines;
            } else if (value == "html") {
                options.format = OutputKind::html;
            } else {
                return "--format is jsonl or html, not '" + std::string(value) + "'";
            }
            return std::nullopt;
        case Valued::max_lines: {
            const auto n = parse_number<std::uint64_t>(value);
            if (!n) return "--max-lines needs a whole number, not '" + std::string(value) + "'";
            options.max_lines = *n;
            return std::nullopt;
        }
    }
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

}  // namespace

std::variant<NerConfig, std::string> parse_config(std::string_view json) {
    if (const auto error = find_utf8_error(json)) return describe(*error);
    NerConfig config;
    struct Switch {
        std::string_view name;
        bool NerConfig::*field;
    };
    static constexpr Switch kSwitches[] = {
        {"disable_lexicon", &NerConfig::disable_lexicon},
        {"disable_morphology", &NerConfig::disable_morphology},
        {"disable_semantic", &NerConfig::disable_semantic},
        {"disable_temporal", &NerConfig::disable_temporal},
        {"disable_ner_triggers", &NerConfig::disable_ner_triggers},
    };
    std::size_t pos = skip_json_space(json, 0);
    if (pos >= json.size() || json[pos] != '{') return std::string("it does not start with '{'");
    pos = skip_json_space(json, pos + 1);
    bool first = true;
    std::string key;
    while (pos >= json.size() || json[pos] != '}') {
        if (!first) {
            if (pos >= json.size() || json[pos] != ',') {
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
        if (json.substr(pos, 4) == "true") {
            value = true;
            pos += 4;
        } else if (json.substr(pos, 5) == "false") {
            value = false;
            pos += 5;
        } else {
            return "the value of \"" + key + "\" is not true or false";
        }
        for (const Switch& item : kSwitches) {
            if (item.name == key) config.*item.field = value;
        }
        pos = skip_json_space(json, pos);
    }
    pos = skip_json_space(json, pos + 1);
    if (pos != json.size()) return std::string("there is more after the object");
    return config;
}

std::variant<Options, UsageError> parse_options(std::span<const std::string_view> args) {
    Options options;
    if (args.empty()) return UsageError{"no command given", std::nullopt};
    const std::string_view first = args[0];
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
    const auto command = command_named(first);
    if (!command) {
        if (!first.empty() && first[0] == '-') {
            return UsageError{"the command comes first, not the option " + quoted(first), {}};
        }
        return UsageError{"unknown command " + quoted(first), {}};
    }
    options.command = command;
    options.settings.command = *command;
    const auto error = [&](std::string message) { return UsageError{std::move(message), command}; };

    bool only_files = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
            options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            only_files = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.action = Options::Action::help;
            return options;
        }
        if (arg == "--version") {
            options.action = Options::Action::version;
            return options;
        }
        if (arg == "--json-input") {
            options.json_input = true;
            continue;
        }
        if (arg == "--strict") {
            options.strict = true;
            continue;
        }
        if (arg == "--progress") {
            options.progress = true;
            continue;
        }
        // An option with a value: "--name value", "--name=value", "-o FILE", "-oFILE".
        std::string_view name = arg;
        std::optional<std::string_view> value;
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            if (equals != std::string_view::npos) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
        } else if (arg.starts_with("-o")) {
            name = "--output";
            if (arg.size() > 2) value = arg.substr(2);
        } else {
            return error("unknown option " + quoted(arg));
        }
        const ValuedOption* found = nullptr;
        for (const ValuedOption& candidate : kValued) {
            if (candidate.name == name) found = &candidate;
        }
        if (found == nullptr || !accepts(*command, found->option)) {
            return error(std::string(command_name(*command)) + " has no option " + quoted(name));
        }
        if (!value) {
            if (i + 1 >= args.size()) return error("the option " + quoted(arg) + " needs a value");
            value = args[++i];
        }
        if (auto problem = apply(options, found->option, name, *value)) {
            return error(std::move(*problem));
        }
    }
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
    if (options.max_lines && options.format != OutputKind::html) {
        return error("--max-lines goes with --format html");
    }
    return options;
}

bool has_html_view(const CommandSettings& settings) noexcept {
    switch (settings.command) {
        case Command::run_ner:
        case Command::run_codeswitch:
            return true;
        case Command::analyze:
            return settings.mode && (*settings.mode == "ner" || *settings.mode == "codeswitch");
        default:
            return false;
    }
}

std::string general_help(unsigned default_threads) {
    std::string text = "usage: qalamor COMMAND [options] [FILE ...]\n\n";
    text += "Darija text analysis on the command line: runs one qalamor function on every line.\n";
    text += kInputOutput;
    text += "\nCommands:\n";
    for (const CommandInfo& item : kInfo) {
        std::string name(command_name(item.command));
        name.resize(20, ' ');
        text += "  " + name + std::string(item.summary) + "\n";
    }
    text += "\nOptions:\n";
    text += with_defaults(kCommonOptions, default_threads);
    text +=
        "\nrun_ner, run_codeswitch and analyze --mode ner|codeswitch also draw an HTML page\n"
        "(--format html).\n";
    text += "\nRun 'qalamor COMMAND --help' for the options of one command.\n";
    text += kExitStatus;
    return text;
}

std::string command_help(Command command, unsigned default_threads) {
    const CommandInfo& item = info(command);
    const std::string name(command_name(command));
    std::string text = "usage: qalamor " + name;
    if (command == Command::analyze) text += " [--mode M] [--fields a,b,c]";
    if (command == Command::run_ner) text += " [--labels L1,L2] [--config JSON]";
    text += " [options] [FILE ...]\n\n";
    text += "qalamor " + name + ": " + std::string(item.summary) + ".\n";
    text += kInputOutput;
    text += "Each output line is " + std::string(item.result) + ".\n";
    if (command == Command::analyze) {
        text +=
            "\nOptions of analyze:\n"
            "  --mode M              \"compact\", \"ner\" or \"codeswitch\"; any other value "
            "gives\n"
            "                        the full token records, as in Python\n"
            "  --fields a,b,c        the keys to keep in each token record, comma-separated:\n"
            "                        token, index, char_offset, entries, stem, semantic,\n"
            "                        confidence, lang, latin, category (others are skipped)\n";
    }
    if (command == Command::run_ner) {
        text +=
            "\nOptions of run_ner:\n"
            "  --labels L1,L2        keep only these entity types, comma-separated (PERSON,LOC)\n"
            "  --config JSON         switches as a JSON object of booleans, such as\n"
            "                        '{\"disable_ner_triggers\": true}'; the switches are\n"
            "                        disable_lexicon, disable_morphology, disable_semantic,\n"
            "                        disable_temporal and disable_ner_triggers\n";
    }
    if (command == Command::analyze || command == Command::run_ner ||
        command == Command::run_codeswitch) {
        std::string html(kHtmlOptions);
        html.replace(html.find("{lines}"), 7, std::to_string(kDefaultMaxHtmlLines));
        const std::size_t at = html.find("{what}");
        html.replace(at, 6,
                     command == Command::run_ner ? "the entities of each line marked"
                     : command == Command::run_codeswitch
                         ? "each token coloured by its language"
                         : "with --mode ner or --mode codeswitch,\n"
                           "                        the entities or the languages of each line");
        text += html;
    }
    text += "\nOptions:\n";
    text += with_defaults(kCommonOptions, default_threads);
    text += "\n";
    text += kExitStatus;
    return text;
}

std::string short_usage(std::optional<Command> command) {
    if (!command) {
        return "usage: qalamor COMMAND [options] [FILE ...]\n"
               "Run 'qalamor --help' for the commands and options.\n";
    }
    const std::string name(command_name(*command));
    return "usage: qalamor " + name + " [options] [FILE ...]\nRun 'qalamor " + name +
           " --help' for its options.\n";
}

}  // namespace qalamor::cli
