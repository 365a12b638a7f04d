// The pool of threads of BatchRunner.
#include "batch/batch_runner.hpp"

#include <algorithm>
#include <utility>

#include "errors/internal_error.hpp"

namespace qalamor::batch {

BatchRunner::BatchRunner(cli::CommandSettings settings, std::size_t threads, Finish finish)
    : runner_(std::move(settings)), finish_(std::move(finish)) {
    // A request for zero threads becomes one, so work() never divides by a zero workers_.size()
    // when it sizes its runs.
    threads = std::max<std::size_t>(threads, 1);
    workers_.reserve(threads);
    try {
        for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    } catch (...) {
        stop();
        throw;
    }
}

BatchRunner::~BatchRunner() {
    stop();
}

void BatchRunner::submit(std::vector<std::string_view> texts) {
    auto batch = std::make_unique<Batch>();
    // The outcomes are sized before the batch is shared, so each worker writes only its own
    // claimed slots by index and never resizes the vector.
    batch->outcomes.resize(texts.size());
    batch->texts = std::move(texts);
    {
        const std::lock_guard lock(mutex_);
        batches_.push_back(std::move(batch));
    }
    work_ready_.notify_all();
}

std::size_t BatchRunner::pending() const {
    const std::lock_guard lock(mutex_);
    return batches_.size();
}

std::vector<cli::Outcome> BatchRunner::take() {
    std::unique_lock lock(mutex_);
    // Checked before waiting, since the wait reads batches_.front(), which an empty deque does not
    // have.
    if (batches_.empty()) throw InternalError("no batch to take");
    // Only the front batch is waited on, so batches come out in the order they were submitted even
    // when a later one finishes first.
    batch_done_.wait(lock, [this] {
        const Batch& front = *batches_.front();
        return stopping_ || front.done == front.texts.size();
    });
    if (stopping_) throw InternalError("batch taken from a stopped runner");
    std::unique_ptr<Batch> batch = std::move(batches_.front());
    batches_.pop_front();
    lock.unlock();
    // The first failure recorded for the batch is rethrown after the lock is released; its
    // outcomes are dropped with it.
    if (batch->failure) std::rethrow_exception(batch->failure);
    return std::move(batch->outcomes);
}

void BatchRunner::stop() noexcept {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    batch_done_.notify_all();
    for (std::thread& worker : workers_) {
        // After a join a thread is no longer joinable, so a second stop() joins nothing.
        if (worker.joinable()) worker.join();
    }
}

void BatchRunner::work() noexcept {
    // Kept from one item to the next; it lives no longer than the runner.
    cli::RunMemory memory;
    std::unique_lock lock(mutex_);
    while (true) {
        // The oldest batch with an item left to claim.
        Batch* batch = nullptr;
        work_ready_.wait(lock, [&] {
            if (stopping_) return true;
            for (const auto& candidate : batches_) {
                if (candidate->next < candidate->texts.size()) {
                    batch = candidate.get();
                    return true;
                }
            }
            return false;
        });
        if (stopping_) return;
        // Small runs of items: few trips through the lock, and the threads
        // still finish a batch close together.
        const std::size_t left = batch->texts.size() - batch->next;
        // Runs scale with what is left. With 1000 items left and 4 workers, 1000/8 = 125 is
        // clamped to 16; with 3 left, 3/8 = 0 is raised to 1. The count never exceeds what is
        // left.
        const std::size_t count = std::clamp<std::size_t>(left / (2 * workers_.size()), 1, 16);
        const std::size_t first = batch->next;
        batch->next += count;
        // Items run without the lock. Claimed ranges never overlap, so no two workers write the
        // same outcome.
        lock.unlock();
        std::exception_ptr failure;
        try {
            for (std::size_t i = first; i < first + count; ++i) {
                batch->outcomes[i] = runner_.run(batch->texts[i], memory);
                if (finish_) finish_(batch->outcomes[i]);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // The whole claimed run counts as done even when it stopped early on a failure.
        batch->done += count;
        if (failure) {
            // The batch fails as a whole: its other items are given up.
            if (!batch->failure) batch->failure = failure;
            // Unclaimed items are counted as done so that the count can reach the batch size. Runs
            // already claimed by other workers add their own counts when those workers return.
            batch->done += batch->texts.size() - batch->next;
            batch->next = batch->texts.size();
        }
        if (batch->done == batch->texts.size()) batch_done_.notify_all();
    }
}

}  // namespace qalamor::batch
