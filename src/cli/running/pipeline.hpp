// The run over all input: reads the sources in chunks, cuts them into lines,
// hands batches of lines to worker threads, and writes each batch's output
// in input order as soon as it and every batch before it are done. Memory
// stays bounded: a fixed number of batches is in flight at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/output/output_format.hpp"
#include "cli/output/output_sink.hpp"
#include "cli/running/commands.hpp"
#include "cli/running/progress.hpp"

namespace qalamor::cli {

struct Source {
    std::string path;  // "-" for standard input
    std::string name;  // as shown in messages ("<stdin>" for standard input)
};

struct PipelineSettings {
    std::vector<Source> sources;
    bool json_input = false;
    bool strict = false;
    std::size_t max_line_bytes = 0;
    unsigned threads = 1;
};

enum class RunEnd {
    finished,       // every line processed (some may have had faults)
    strict_stop,    // --strict and a line could not be read
    closed,         // the reader of standard output went away
    interrupted,    // Ctrl-C or a termination request
    failed,         // an input could not be read or the output not written
    out_of_memory,  // an allocation failed on some thread; nothing more was written
};

struct RunResult {
    RunEnd end = RunEnd::finished;
    ProgressCounts counts;
};

RunResult run_pipeline(const PipelineSettings& settings, const CommandRunner& runner,
                       const OutputFormat& format, OutputSink& sink, Progress& progress);

// The input size in bytes when every source is a regular file (for the
// progress percentage).
std::optional<std::uint64_t> known_input_size(const std::vector<Source>& sources);

// Checks that every FILE can be opened for reading and is not a directory;
// returns the message for the first that cannot ("cannot read x.txt: No
// such file or directory").
std::optional<std::string> check_sources(const std::vector<Source>& sources);

}  // namespace qalamor::cli
