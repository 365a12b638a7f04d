// The results of a command over many texts as one Arrow table: one column
// per key of the result record, built straight from the C++ records, and
// handed out through the Arrow C stream interface (batch/arrow_abi.hpp) with
// no copy. Each row carries `text_index`, the position of its text.
//
// Which rows a table has (its row set) depends on the command: one per text
// for the functions that give one value or record per text, one per token
// for tokenize, analyze and run_codeswitch, one per entity for run_ner; the
// token tags of run_ner and the spans and shares of run_codeswitch are row
// sets of their own. Types: labels (scripts, languages, entity types ...)
// are dictionary-encoded strings; offsets, indices and positions 32-bit
// integers; text_index a 64-bit integer; strings UTF-8 with 32-bit offsets;
// token indices and lexicon entries lists; an absent value a null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/arrow_abi.hpp"
#include "cli/running/commands.hpp"

namespace qalamor::batch {

enum class RowSet : std::uint8_t { texts, tokens, entities, spans, stats };

std::string_view to_text(RowSet rows) noexcept;

// The row sets of a command's table with these settings (analyze's mode
// changes them), the default first.
std::span<const RowSet> row_sets(const cli::CommandSettings& settings) noexcept;

enum class ColumnKind : std::uint8_t { boolean, int32, int64, float64, utf8, label, list, record };

// A bitmap growing one bit at a time, least significant bit first.
struct Bitmap {
    std::vector<std::uint8_t> bytes;
    std::int64_t size = 0;
    std::int64_t zeros = 0;

    void push(bool bit) {
        if (size % 8 == 0) bytes.push_back(0);
        if (bit) {
            bytes.back() = static_cast<std::uint8_t>(bytes.back() | (1u << (size % 8)));
        } else {
            ++zeros;
        }
        ++size;
    }
};

// One column being built (or one built column of a batch), in the layout
// Arrow reads.
struct Column {
    std::string name;
    ColumnKind kind = ColumnKind::record;
    bool nullable = false;
    std::int64_t length = 0;
    Bitmap validity;                    // nullable columns
    Bitmap bits;                        // boolean
    std::vector<std::int32_t> int32s;   // int32, label (dictionary indices)
    std::vector<std::int64_t> int64s;   // int64
    std::vector<double> reals;          // float64
    std::vector<std::int32_t> offsets;  // utf8, list: one more than the length
    std::string bytes;                  // utf8
    std::vector<Column> children;       // list: one; record: one per key
    // label: the texts met so far, in order of first meeting, and the index
    // of each label value (-1: not met yet). Kept across batches, so that
    // every batch of a table shares one dictionary.
    std::vector<std::string> dictionary;
    std::vector<std::int32_t> label_index;

    std::size_t byte_size() const noexcept;
};

// A finished table: its batches, and the shape of its columns with the
// dictionaries of all the batches.
struct TableData {
    Column shape;
    std::vector<Column> batches;
    std::int64_t rows = 0;

    // The bytes of the Arrow buffers of all batches.
    std::size_t byte_size() const noexcept;
};

class TableBuilder {
  public:
    // `rows` must be one of row_sets(settings).
    TableBuilder(const cli::CommandSettings& settings, RowSet rows);

    // The rows of one text's outcome (of the builder's command).
    void append(std::uint64_t text_index, const cli::Outcome& outcome);

    // Rows appended since the last batch ended.
    std::int64_t batch_rows() const noexcept { return current_.length; }

    // Ends the current batch (if it has rows).
    void end_batch();

    // The table; the builder is left empty.
    std::shared_ptr<const TableData> finish();

  private:
    int shape_;
    Column current_;
    std::vector<Column> batches_;
    std::int64_t rows_ = 0;
};

// Frees the parts of an outcome that a table's rows do not read: the token
// tags of the recognizer's entity rows, say. The thread that made the
// outcome calls it, so that the memory goes back to that thread's own
// allocator instead of being freed by the thread that builds the table.
class UnreadParts {
  public:
    UnreadParts(const cli::CommandSettings& settings, RowSet rows);
    void drop(cli::Outcome& outcome) const noexcept;

  private:
    int shape_;
};

// Fills `out` with a stream of the table's batches; the stream keeps the
// table alive until it and every array it gave are released.
void export_stream(std::shared_ptr<const TableData> table, ArrowArrayStream* out);

// Fills `out` with the table's schema (a struct of its columns).
void export_schema(const TableData& table, ArrowSchema* out);

}  // namespace qalamor::batch
