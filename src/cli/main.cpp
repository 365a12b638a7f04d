// qalamor COMMAND [options] [FILE ...]: runs one of the nine functions of the
// toolkit on every input line and writes the results as JSON Lines, or as one
// HTML page for the entity and language results.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "cli/output/arrow_stream.hpp"
#include "cli/output/html_view.hpp"
#include "cli/output/output_format.hpp"
#include "cli/output/output_sink.hpp"
#include "cli/running/interrupt.hpp"
#include "cli/running/knowledge_files.hpp"
#include "cli/running/options.hpp"
#include "cli/running/pipeline.hpp"
#include "cli/running/progress.hpp"

#ifndef QALAMOR_VERSION
#define QALAMOR_VERSION "unknown"
#endif

namespace {

using namespace qalamor::cli;

constexpr int kExitLineFaults = 1;
constexpr int kExitTrouble = 2;

// Written as it is, with no allocation, when memory has run out.
constexpr std::string_view kOutOfMemory = "qalamor: out of memory\n";

// Standard streams the program was started without.
struct ClosedStreams {
    bool input = false;
    bool output = false;
};

// Opens /dev/null on each of descriptors 0 to 2 that is closed, before
// anything else opens a file: a file of the run would otherwise take that
// number, and the error messages would go into the output file, or the input
// be read from it. False when that cannot be done.
bool open_closed_streams(ClosedStreams& closed) {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return false;
        if (fd == 0) closed.input = true;
        if (fd == 1) closed.output = true;
    }
    return true;
}

// The cores this process may run on.
unsigned core_count() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The page of --format html: its title names the command and the inputs.
HtmlSettings html_settings(const Options& options, const PipelineSettings& pipeline) {
    HtmlSettings html;
    const bool entities = options.settings.command == Command::run_ner ||
                          (options.settings.mode && *options.settings.mode == "ner");
    html.view = entities ? HtmlView::entities : HtmlView::languages;
    html.title = "qalamor " + std::string(command_name(options.settings.command));
    if (options.settings.command == Command::analyze)
        html.title += " --mode " + *options.settings.mode;
    html.title += ":";
    for (const Source& source : pipeline.sources) html.title += " " + source.name;
    if (options.max_lines) html.max_lines = *options.max_lines;
    if (entities) html.labels = options.settings.labels;
    return html;
}

int run(const Options& options, const ClosedStreams& closed) {
    const unsigned cores = core_count();
    if (options.action == Options::Action::help) {
        write_all(1, options.info_help ? info_help()
                     : options.command ? command_help(*options.command, cores)
                                       : general_help(cores));
        return 0;
    }
    if (options.action == Options::Action::version) {
        write_all(1, "qalamor " QALAMOR_VERSION "\n");
        return 0;
    }
    if (options.action == Options::Action::info) {
        std::string problem;
        const std::string info = knowledge_info(options.knowledge, QALAMOR_VERSION, problem);
        if (!problem.empty()) {
            write_all(2, "qalamor: " + problem + "\n");
            return kExitTrouble;
        }
        write_all(1, info);
        return 0;
    }

    // The knowledge is built, and every file of it checked, before any input is read.
    CommandSettings command_settings = options.settings;
    {
        auto loaded = load_knowledge(options.knowledge);
        if (auto* problem = std::get_if<std::string>(&loaded)) {
            write_all(2, "qalamor: " + *problem + "\n");
            return kExitTrouble;
        }
        command_settings.knowledge = std::get<0>(std::move(loaded));
    }

    PipelineSettings settings;
    for (const std::string& file : options.files) {
        settings.sources.push_back(Source{file, file == "-" ? "<stdin>" : file});
    }
    if (settings.sources.empty()) settings.sources.push_back(Source{"-", "<stdin>"});
    settings.json_input = options.json_input;
    settings.strict = options.strict;
    settings.max_line_bytes = options.max_line_bytes;
    settings.threads = options.threads != 0 ? options.threads : cores;

    if (const auto problem = check_sources(settings.sources)) {
        write_all(2, "qalamor: " + *problem + "\n");
        return kExitTrouble;
    }
    // A closed standard stream is not an empty input nor a place to write.
    for (const Source& source : settings.sources) {
        if (source.path == "-" && closed.input) {
            write_all(2,
                      "qalamor: cannot read <stdin>: " + std::string(std::strerror(EBADF)) + "\n");
            return kExitTrouble;
        }
    }
    const bool to_file = options.output && *options.output != "-";
    if (!to_file && closed.output) {
        write_all(2, "qalamor: cannot write <stdout>: " + std::string(std::strerror(EBADF)) + "\n");
        return kExitTrouble;
    }
    // An Arrow stream is binary: on a terminal it would only garble the screen.
    if (options.format == OutputKind::arrow && !to_file && isatty(1) != 0) {
        write_all(
            2, "qalamor: an Arrow stream is not written to a terminal: give -o FILE or a pipe\n");
        return kExitTrouble;
    }
    auto sink =
        to_file ? std::make_unique<OutputSink>(*options.output) : std::make_unique<OutputSink>();
    if (!sink->error().empty()) {
        write_all(2, "qalamor: " + sink->error() + "\n");
        return kExitTrouble;
    }

    // On a terminal the progress line is shown, unless the results go to
    // that terminal too (they would be torn apart); --progress shows it
    // anyway, and elsewhere as a plain line now and then.
    const bool stderr_terminal = isatty(2) != 0;
    const bool stdout_terminal = !to_file && isatty(1) != 0;
    const bool live = stderr_terminal && (!stdout_terminal || options.progress);
    const bool periodic = !stderr_terminal && options.progress;
    const bool summary = stderr_terminal || options.progress;
    std::unique_ptr<OutputFormat> format;
    if (options.format == OutputKind::html) {
        format = html_format(html_settings(options, settings));
    } else if (options.format == OutputKind::arrow) {
        format = arrow_format(command_settings);
    } else {
        format = json_lines_format();
    }
    const CommandRunner runner(std::move(command_settings));
    const bool counts_tokens = qalamor::api::function_info(runner.command()).counts_tokens;
    Progress progress(live, periodic, summary, known_input_size(settings.sources), counts_tokens);

    const RunResult result = run_pipeline(settings, runner, *format, *sink, progress);
    switch (result.end) {
        case RunEnd::finished:
            if (!sink->commit()) {
                progress.message(sink->error());
                progress.finish(result.counts);
                return kExitTrouble;
            }
            progress.finish(result.counts);
            return result.counts.errors != 0 ? kExitLineFaults : 0;
        case RunEnd::strict_stop:
            sink->discard();
            progress.finish(result.counts);
            return kExitLineFaults;
        case RunEnd::closed:
            // The reader has all it wanted: end quietly.
            sink->discard();
            progress.clear();
            return result.counts.errors != 0 ? kExitLineFaults : 0;
        case RunEnd::interrupted:
            sink->discard();
            progress.clear();
            die_of_interrupt();
        case RunEnd::failed:
            sink->discard();
            progress.finish(result.counts);
            return kExitTrouble;
        case RunEnd::out_of_memory:
            sink->discard();
            progress.clear();
            write_all(2, kOutOfMemory);
            return kExitTrouble;
    }
    return kExitTrouble;
}

}  // namespace

int main(int argc, char** argv) {
    ClosedStreams closed;
    if (!open_closed_streams(closed)) {
        write_all(2, "qalamor: a standard stream is closed and /dev/null cannot be opened\n");
        return kExitTrouble;
    }
    install_interrupt_handlers();
    try {
        std::vector<std::string_view> args(argv + 1, argv + argc);
        auto parsed = parse_options(args);
        if (auto* error = std::get_if<UsageError>(&parsed)) {
            write_all(2, "qalamor: " + error->message + "\n" + short_usage(error->command));
            return kExitTrouble;
        }
        return run(std::get<Options>(parsed), closed);
    } catch (const std::bad_alloc&) {
        // Out of memory outside the run over the lines (setting up, or the
        // final summary): unwinding has removed any temporary output file.
        write_all(2, kOutOfMemory);
        return kExitTrouble;
    }
}
