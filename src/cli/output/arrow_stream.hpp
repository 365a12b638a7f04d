// The Arrow output of the tool (--format arrow): the results' table, the one
// qalamor_plus's Pipeline.table makes (batch/arrow_table.hpp), written at the
// end of the run as an Arrow IPC stream (batch/ipc_stream.hpp). A line that
// could not be read has no row.
#pragma once

#include <memory>

#include "cli/output/output_format.hpp"
#include "cli/running/commands.hpp"

namespace qalamor::cli {

// The table has the command's default rows (entities for run_ner, tokens for
// tokenize, analyze and run_codeswitch, one per line for the others).
std::unique_ptr<OutputFormat> arrow_format(const CommandSettings& settings);

}  // namespace qalamor::cli
