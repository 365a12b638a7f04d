// A command run over batches of texts on a pool of threads: batches go in
// one at a time, and their outcomes come out batch by batch in the order the
// batches went in, each batch's outcomes in the order of its texts. The
// threads share the batches item by item, so that one long batch still keeps
// every thread busy. Nothing here touches the interpreter: the binding hands
// in views of its texts and waits for outcomes with its lock released.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/running/commands.hpp"

namespace qalamor::batch {

class BatchRunner {
  public:
    // What a worker does to each outcome it made before handing it over
    // (such as freeing what the caller will not read).
    using Finish = std::function<void(cli::Outcome&)>;

    // Starts `threads` (at least one) workers.
    BatchRunner(cli::CommandSettings settings, std::size_t threads, Finish finish = {});
    ~BatchRunner();
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    std::size_t threads() const noexcept { return workers_.size(); }

    // Queues a batch. The texts must stay valid until the batch is taken or
    // the runner stopped.
    void submit(std::vector<std::string_view> texts);

    // The batches submitted and not yet taken.
    std::size_t pending() const;

    // Waits for the oldest batch not yet taken and returns its outcomes, one
    // per text in order; a failure of the command on any of its texts is
    // thrown here instead. There must be a batch pending.
    std::vector<cli::Outcome> take();

    // Stops the workers once their current items are done and waits for
    // them. Batches not taken are dropped. Called again, does nothing.
    void stop() noexcept;

  private:
    struct Batch {
        std::vector<std::string_view> texts;
        std::vector<cli::Outcome> outcomes;
        std::size_t next = 0;  // first item no worker has claimed
        std::size_t done = 0;  // items finished (or given up after a failure)
        std::exception_ptr failure;
    };

    void work() noexcept;

    cli::CommandRunner runner_;
    Finish finish_;
    mutable std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable batch_done_;
    std::deque<std::unique_ptr<Batch>> batches_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace qalamor::batch
