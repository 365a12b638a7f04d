// The batch pieces the Python tests cannot steer: the pool's order over many
// batches and its stop with batches never taken, the tool's Arrow format fed
// lines out of order (as its worker threads do), the labels a taught lexicon
// brings (a language the core does not name), and the release of everything a
// stream hands out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "batch/arrow_abi.hpp"
#include "batch/arrow_table.hpp"
#include "batch/batch_runner.hpp"
#include "batch/ipc_stream.hpp"
#include "cli/output/arrow_stream.hpp"

namespace {

using qalamor::Script;
using qalamor::batch::BatchRunner;
using qalamor::batch::ColumnKind;
using qalamor::batch::RowSet;
using qalamor::batch::TableBuilder;
using qalamor::cli::Command;
using qalamor::cli::CommandSettings;
using qalamor::cli::Outcome;

CommandSettings settings_of(Command command) {
    CommandSettings settings;
    settings.command = command;
    return settings;
}

TEST(BatchRunner, GivesEveryBatchInOrderWhateverTheThreads) {
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i)
        texts.push_back(i % 2 == 0 ? "salam " + std::to_string(i) : "سلام");
    for (std::size_t threads : {1u, 2u, 5u}) {
        BatchRunner runner(settings_of(Command::detect_script), threads);
        std::size_t next = 0;
        std::size_t taken = 0;
        // Batches of every size from 1 up, three in flight.
        for (std::size_t size = 1; next < texts.size() || runner.pending() > 0; ++size) {
            while (runner.pending() < 3 && next < texts.size()) {
                const std::size_t end = std::min(texts.size(), next + size);
                runner.submit(
                    std::vector<std::string_view>(texts.begin() + static_cast<long>(next),
                                                  texts.begin() + static_cast<long>(end)));
                next = end;
            }
            for (const Outcome& outcome : runner.take()) {
                const Script expected = taken % 2 == 0 ? Script::latin : Script::arabic;
                ASSERT_EQ(std::get<Script>(outcome), expected) << "text " << taken;
                ++taken;
            }
        }
        EXPECT_EQ(taken, texts.size());
    }
}

TEST(BatchRunner, StopsWithBatchesNeverTaken) {
    const std::vector<std::string> texts(5000, "mchit l Casablanca m3a Mohammed");
    BatchRunner runner(settings_of(Command::run_ner), 2);
    for (int i = 0; i < 4; ++i) {
        runner.submit(std::vector<std::string_view>(texts.begin(), texts.end()));
    }
    runner.stop();
    runner.stop();  // again: nothing
    EXPECT_EQ(runner.pending(), 4u);
}

// Rows of a table read back through the C stream interface: each batch's
// `text_index` column and the texts of a label column, by dictionary.
struct ReadBack {
    std::vector<std::int64_t> index;
    std::vector<std::string> labels;
    std::int64_t batches = 0;
};

ReadBack read_back(std::shared_ptr<const qalamor::batch::TableData> table, int label_column) {
    ArrowArrayStream stream{};
    qalamor::batch::export_stream(std::move(table), &stream);
    ArrowSchema schema{};
    EXPECT_EQ(stream.get_schema(&stream, &schema), 0);
    EXPECT_STREQ(schema.format, "+s");
    schema.release(&schema);
    ReadBack read;
    while (true) {
        ArrowArray batch{};
        EXPECT_EQ(stream.get_next(&stream, &batch), 0);
        if (batch.release == nullptr) break;
        ++read.batches;
        const auto* index = static_cast<const std::int64_t*>(batch.children[0]->buffers[1]);
        read.index.insert(read.index.end(), index, index + batch.length);
        if (label_column >= 0) {
            const ArrowArray* labels = batch.children[label_column];
            const auto* codes = static_cast<const std::int32_t*>(labels->buffers[1]);
            const auto* offsets = static_cast<const std::int32_t*>(labels->dictionary->buffers[1]);
            const auto* bytes = static_cast<const char*>(labels->dictionary->buffers[2]);
            for (std::int64_t i = 0; i < labels->length; ++i) {
                const std::int32_t code = codes[i];
                read.labels.emplace_back(
                    bytes + offsets[code],
                    static_cast<std::size_t>(offsets[code + 1] - offsets[code]));
            }
        }
        batch.release(&batch);
    }
    stream.release(&stream);
    return read;
}

TEST(TableBuilder, LabelsOfATaughtLanguageShareTheDictionary) {
    CommandSettings settings = settings_of(Command::run_codeswitch);
    TableBuilder table(settings, RowSet::tokens);
    qalamor::CodeSwitchResult result;
    auto token = [](std::string text, qalamor::LanguageLabel lang) {
        qalamor::CodeSwitchToken made;
        made.token = std::move(text);
        made.lang = lang;
        return made;
    };
    qalamor::LanguageLabel amazigh(qalamor::Language::unlisted);
    const std::string amazigh_text = "zgh";
    amazigh.unlisted = amazigh_text;
    result.tokens = {token("azul", amazigh), token("salam", qalamor::Language::darija),
                     token("tanmirt", amazigh)};
    table.append(0, Outcome(result));
    table.end_batch();
    table.append(1, Outcome(result));
    const ReadBack read = read_back(table.finish(), 3);
    EXPECT_EQ(read.batches, 2);
    EXPECT_EQ(read.index, (std::vector<std::int64_t>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(read.labels,
              (std::vector<std::string>{"zgh", "darija", "zgh", "zgh", "darija", "zgh"}));
}

TEST(ArrowFormat, RowsFollowTheLinesWhateverOrderTheyComeIn) {
    const auto format = qalamor::cli::arrow_format(settings_of(Command::detect_script));
    std::string ignored;
    // Lines 0-5 as two threads would hand them in: the second batch first, a
    // line that could not be read among them.
    const std::uint64_t order[] = {3, 4, 5, 0, 2, 1};
    for (std::uint64_t line : order) {
        if (line == 4) {
            format->fault(ignored, line, "not valid UTF-8");
        } else {
            format->result(ignored, line, {},
                           Outcome(line % 2 == 0 ? Script::latin : Script::arabic));
        }
    }
    EXPECT_TRUE(ignored.empty());
    std::string stream;
    format->end(stream, 6);
    // The end-of-stream marker closes it.
    ASSERT_GE(stream.size(), 8u);
    std::uint32_t end[2];
    std::memcpy(end, stream.data() + stream.size() - 8, 8);
    EXPECT_EQ(end[0], 0xFFFFFFFFu);
    EXPECT_EQ(end[1], 0u);
    // The same rows as a table made in order.
    TableBuilder table(settings_of(Command::detect_script), RowSet::texts);
    for (std::uint64_t line : {0, 1, 2, 3, 5}) {
        table.append(line, Outcome(line % 2 == 0 ? Script::latin : Script::arabic));
    }
    std::string expected;
    qalamor::batch::write_ipc_stream(*table.finish(), expected);
    EXPECT_EQ(stream, expected);
}

}  // namespace
