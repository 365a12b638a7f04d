// The Arrow output format. The workers hand in lines in any order across
// batches; the rows must be in line order, so a line's rows are appended as
// soon as every line before it is in, and the outcomes of lines that come
// early wait, copied, until then (a few batches' worth at most).
#include "cli/output/arrow_stream.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "batch/arrow_table.hpp"
#include "batch/ipc_stream.hpp"

namespace qalamor::cli {
namespace {

class ArrowStream final : public OutputFormat {
  public:
    explicit ArrowStream(const CommandSettings& settings)
        : table_(settings, batch::row_sets(settings).front()) {}

    void result(std::string&, std::uint64_t line, std::string_view,
                const Outcome& outcome) const override {
        const std::lock_guard lock(mutex_);
        if (line != next_) {
            waiting_.emplace(line, outcome);
            return;
        }
        append(line, &outcome);
        drain();
    }

    void fault(std::string&, std::uint64_t line, std::string_view) const override {
        const std::lock_guard lock(mutex_);
        if (line != next_) {
            waiting_.emplace(line, std::nullopt);
            return;
        }
        append(line, nullptr);
        drain();
    }

    void end(std::string& out, std::uint64_t) const override {
        const std::lock_guard lock(mutex_);
        // Every line is in by now; any left waiting go in line order.
        for (auto& [line, outcome] : waiting_) append(line, outcome ? &*outcome : nullptr);
        waiting_.clear();
        batch::write_ipc_stream(*table_.finish(), out);
    }

  private:
    void append(std::uint64_t line, const Outcome* outcome) const {
        if (outcome != nullptr) {
            table_.append(line, *outcome);
            if (table_.batch_rows() >= kRowsPerBatch) table_.end_batch();
        }
        next_ = line + 1;
    }

    void drain() const {
        for (auto it = waiting_.begin(); it != waiting_.end() && it->first == next_;
             it = waiting_.erase(it)) {
            append(it->first, it->second ? &*it->second : nullptr);
        }
    }

    static constexpr std::int64_t kRowsPerBatch = 1 << 16;

    mutable std::mutex mutex_;
    mutable batch::TableBuilder table_;
    mutable std::uint64_t next_ = 0;
    mutable std::map<std::uint64_t, std::optional<Outcome>> waiting_;
};

}  // namespace

std::unique_ptr<OutputFormat> arrow_format(const CommandSettings& settings) {
    return std::make_unique<ArrowStream>(settings);
}

}  // namespace qalamor::cli
