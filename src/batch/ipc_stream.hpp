// A table (batch/arrow_table.hpp) written as an Arrow IPC stream
// (https://arrow.apache.org/docs/format/Columnar.html#ipc-streaming-format):
// the schema message, one dictionary batch per label column, the record
// batches and the end-of-stream marker. The messages' metadata is written as
// the FlatBuffers tables of the format's Schema.fbs and Message.fbs by the
// small writer in ipc_stream.cpp; the bodies are the columns' own buffers.
#pragma once

#include <string>

#include "batch/arrow_table.hpp"

namespace qalamor::batch {

// Appends the whole stream of `table` to `out`.
void write_ipc_stream(const TableData& table, std::string& out);

}  // namespace qalamor::batch
