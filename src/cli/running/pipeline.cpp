// Ordered, bounded, multi-threaded processing of the input lines.
#include "cli/running/pipeline.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "cli/input/line_decode.hpp"
#include "cli/input/line_splitter.hpp"
#include "cli/running/interrupt.hpp"

namespace qalamor::cli {
namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;
constexpr std::size_t kBatchLines = 256;
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

struct BatchLine {
    std::uint32_t source;
    std::uint64_t number;  // 1-based, in its source
    std::size_t offset;    // of its bytes in Batch::input
    std::size_t size;
    std::uint64_t too_long;  // the length of a line over the limit, else 0
};

struct Batch {
    std::vector<BatchLine> lines;
    std::string input;
    std::string output;
    std::vector<std::string> messages;  // one per faulty line, in order
    std::uint64_t lines_done = 0;
    std::uint64_t tokens = 0;
    std::uint64_t faults = 0;
    std::uint64_t bytes_read = 0;  // input consumed up to the batch's end
    std::uint64_t first_line = 0;  // position of its first line among all lines
    bool strict_stop = false;      // output ends before the faulty line
    bool out_of_memory = false;    // processing stopped when an allocation failed
    bool done = false;             // guarded by the run's mutex

    // Empties the batch for its next use; the buffers keep the memory they
    // grew to, so a long run does not allocate (and fault in) fresh pages
    // for every batch.
    void reset() {
        lines.clear();
        input.clear();
        output.clear();
        messages.clear();
        lines_done = tokens = faults = bytes_read = first_line = 0;
        strict_stop = out_of_memory = done = false;
    }
};

// What a thread that processes batches keeps from one line to the next.
struct ThreadState {
    std::string scratch;  // the decoded text of a JSON line
    RunMemory memory;     // what helps the next runs of the command
};

// A batch whose output grew past this (a few lines with very long results)
// is freed after writing rather than kept for reuse.
constexpr std::size_t kKeepOutputBytes = std::size_t{16} << 20;

std::string system_message(int error) {
    return std::strerror(error);
}

std::string location(const Source& source, std::uint64_t line, std::optional<std::size_t> byte) {
    std::string text = source.name + ", line " + std::to_string(line);
    if (byte) text += ", byte " + std::to_string(*byte + 1);
    return text + ": ";
}

class Run {
  public:
    Run(const PipelineSettings& settings, const CommandRunner& runner, const OutputFormat& format,
        OutputSink& sink, Progress& progress)
        : settings_(settings),
          runner_(runner),
          format_(format),
          sink_(sink),
          progress_(progress),
          splitter_(settings.max_line_bytes),
          max_in_flight_(2 * settings.threads + 2) {}

    ~Run() { stop_workers(); }

    RunResult go();

  private:
    void run_all();
    void start_workers();
    void stop_workers();
    void work();
    void process(Batch& batch, ThreadState& state) noexcept;
    void process_lines(Batch& batch, ThreadState& state) const;

    bool read_source(std::uint32_t index);
    bool wait_for_input(int fd);
    void add_line(std::uint32_t source, const RawLine& line);
    bool cut_batch();
    bool write_ready(bool wait_for_room);
    bool write_batch(Batch& batch);
    bool wrote(WriteStatus status);
    bool stop(RunEnd end);
    std::unique_ptr<Batch> take_batch();
    void recycle(std::unique_ptr<Batch> batch);

    const PipelineSettings& settings_;
    const CommandRunner& runner_;
    const OutputFormat& format_;
    OutputSink& sink_;
    Progress& progress_;
    LineSplitter splitter_;
    const std::size_t max_in_flight_;

    std::unique_ptr<Batch> current_ = std::make_unique<Batch>();
    std::deque<std::unique_ptr<Batch>> in_flight_;  // in input order
    std::vector<std::unique_ptr<Batch>> spare_;     // written, ready for reuse
    std::uint64_t bytes_read_ = 0;
    std::uint64_t bytes_cut_ = 0;  // about the input bytes of the lines cut so far
    std::uint64_t lines_cut_ = 0;  // lines handed to batches so far
    bool stopping_ = false;
    RunResult result_;
    ThreadState state_;  // for batches processed on this thread

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable batch_done_;
    std::deque<Batch*> queue_;  // waiting for a worker
    bool closing_ = false;
    std::atomic<bool> abandon_{false};
    std::atomic<bool> out_of_memory_{false};  // set on any thread, before abandon_
};

// Running out of memory ends the whole run, whichever thread it strikes: the
// batch is marked, the other workers are told to stop, and the writer then
// writes nothing more (see write_batch).
void Run::process(Batch& batch, ThreadState& state) noexcept {
    try {
        process_lines(batch, state);
    } catch (const std::bad_alloc&) {
        batch.out_of_memory = true;
        out_of_memory_.store(true);
        abandon_.store(true);
    }
}

void Run::process_lines(Batch& batch, ThreadState& state) const {
    std::uint64_t position = batch.first_line;
    for (const BatchLine& line : batch.lines) {
        if (abandon_.load() || interrupted()) return;
        const Source& source = settings_.sources[line.source];
        std::optional<LineFault> fault;
        if (line.too_long != 0) {
            fault = LineFault{std::string_view::npos,
                              "the line is " + std::to_string(line.too_long) +
                                  " bytes long, more than --max-line-bytes (" +
                                  std::to_string(settings_.max_line_bytes) + ")"};
        } else {
            const std::string_view raw(batch.input.data() + line.offset, line.size);
            DecodedLine decoded = decode_line(raw, settings_.json_input, state.scratch);
            if (decoded.fault) {
                fault = std::move(decoded.fault);
            } else {
                try {
                    const Outcome outcome = runner_.run(decoded.text, state.memory);
                    if (const auto tokens = token_count(outcome)) batch.tokens += *tokens;
                    format_.result(batch.output, position, decoded.text, outcome);
                } catch (const std::bad_alloc&) {
                    throw;  // ends the run (see process)
                } catch (const std::exception& error) {
                    // A broken invariant of the core (InternalError, an index
                    // out of range...): this line's result is lost, not the run.
                    fault = LineFault{std::string_view::npos,
                                      std::string("internal error: ") + error.what()};
                }
            }
        }
        if (fault) {
            std::string message = location(source, line.number,
                                           fault->offset == std::string_view::npos
                                               ? std::nullopt
                                               : std::optional<std::size_t>(fault->offset)) +
                                  fault->what;
            ++batch.faults;
            if (settings_.strict) {
                batch.strict_stop = true;
                batch.messages.push_back(std::move(message));
                return;
            }
            format_.fault(batch.output, position, message);
            batch.messages.push_back(std::move(message));
        }
        ++batch.lines_done;
        ++position;
    }
}

void Run::start_workers() {
    if (settings_.threads <= 1) return;
    // The workers start with the interrupt signals blocked, so that those
    // reach this thread and wake it from its blocking calls.
    BlockedInterrupts blocked;
    workers_.reserve(settings_.threads);
    for (unsigned i = 0; i < settings_.threads; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No room for another thread's stack (or a limit on threads):
            // the run goes on with the workers it has, or on this thread
            // alone when it has none; the output is the same.
            break;
        }
    }
}

void Run::stop_workers() {
    if (workers_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
}

void Run::work() {
    ThreadState state;
    for (;;) {
        Batch* batch;
        {
            std::unique_lock lock(mutex_);
            work_ready_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;
            batch = queue_.front();
            queue_.pop_front();
        }
        process(*batch, state);
        {
            std::lock_guard lock(mutex_);
            batch->done = true;
        }
        batch_done_.notify_one();
    }
}

bool Run::stop(RunEnd end) {
    stopping_ = true;
    result_.end = end;
    abandon_.store(true);
    return false;
}

std::unique_ptr<Batch> Run::take_batch() {
    if (spare_.empty()) return std::make_unique<Batch>();
    std::unique_ptr<Batch> batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
}

// At most max_in_flight_ + 1 batches exist at once, so the spares are
// bounded too.
void Run::recycle(std::unique_ptr<Batch> batch) {
    if (batch->output.capacity() > kKeepOutputBytes || batch->input.capacity() > 2 * kBatchBytes) {
        return;
    }
    batch->reset();
    spare_.push_back(std::move(batch));
}

bool Run::write_batch(Batch& batch) {
    // A batch done after memory ran out may have stopped part-way, even one
    // before the batch that failed: none of it is written.
    if (batch.out_of_memory || out_of_memory_.load()) return stop(RunEnd::out_of_memory);
    std::string_view output = batch.output;
    const WriteStatus status = sink_.write(output);
    for (const std::string& message : batch.messages) progress_.message(message);
    result_.counts.lines += batch.lines_done;
    result_.counts.tokens += batch.tokens;
    result_.counts.errors += batch.faults;
    result_.counts.bytes = batch.bytes_read;
    if (!wrote(status)) return false;
    if (batch.strict_stop) return stop(RunEnd::strict_stop);
    progress_.update(result_.counts);
    return true;
}

// Whether a write went through; if not, the run stops as the way it failed
// asks: a closed output and a signal end it as they do between lines.
bool Run::wrote(WriteStatus status) {
    switch (status) {
        case WriteStatus::ok:
            return true;
        case WriteStatus::interrupted:
            return stop(RunEnd::interrupted);
        case WriteStatus::closed:
            return stop(RunEnd::closed);
        case WriteStatus::failed:
            break;
    }
    progress_.message(sink_.error());
    return stop(RunEnd::failed);
}

bool Run::write_ready(bool wait_for_room) {
    while (!in_flight_.empty()) {
        Batch& front = *in_flight_.front();
        const bool must_wait = wait_for_room && in_flight_.size() >= max_in_flight_;
        {
            std::unique_lock lock(mutex_);
            while (!front.done) {
                if (!must_wait) return true;
                batch_done_.wait_for(lock, kPollInterval);
                if (interrupted()) {
                    lock.unlock();
                    return stop(RunEnd::interrupted);
                }
            }
        }
        if (interrupted()) return stop(RunEnd::interrupted);
        if (!write_batch(front)) return false;
        recycle(std::move(in_flight_.front()));
        in_flight_.pop_front();
    }
    return true;
}

bool Run::cut_batch() {
    if (current_->lines.empty()) return true;
    std::unique_ptr<Batch> batch = std::exchange(current_, take_batch());
    batch->bytes_read = std::min(bytes_cut_, bytes_read_);
    batch->first_line = lines_cut_;
    lines_cut_ += batch->lines.size();
    if (workers_.empty()) {
        process(*batch, state_);
        if (interrupted()) return stop(RunEnd::interrupted);
        if (!write_batch(*batch)) return false;
        recycle(std::move(batch));
        return true;
    }
    Batch* queued = batch.get();
    in_flight_.push_back(std::move(batch));
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(queued);
    }
    work_ready_.notify_one();
    return write_ready(true);
}

void Run::add_line(std::uint32_t source, const RawLine& line) {
    if (stopping_) return;
    Batch& batch = *current_;
    batch.lines.push_back(
        BatchLine{source, line.number, batch.input.size(), line.bytes.size(), line.too_long});
    batch.input.append(line.bytes);
    bytes_cut_ += line.bytes.size() + line.too_long + 1;
    if (batch.lines.size() >= kBatchLines || batch.input.size() >= kBatchBytes) cut_batch();
}

bool Run::wait_for_input(int fd) {
    // While batches are with the workers, write each one as soon as it is
    // done rather than only when more input arrives.
    while (!in_flight_.empty()) {
        pollfd watch{fd, POLLIN, 0};
        const int ready = poll(&watch, 1, static_cast<int>(kPollInterval.count()));
        if (interrupted()) return stop(RunEnd::interrupted);
        if (ready != 0) return true;  // readable, closed, or a poll error read() will report
        if (!write_ready(false)) return false;
    }
    return true;
}

bool Run::read_source(std::uint32_t index) {
    const Source& source = settings_.sources[index];
    const bool standard_input = source.path == "-";
    const int fd = standard_input ? 0 : open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        progress_.message("cannot read " + source.name + ": " + system_message(errno));
        return stop(RunEnd::failed);
    }
    struct Closer {
        int fd;
        bool owned;
        ~Closer() {
            if (owned) close(fd);
        }
    } closer{fd, !standard_input};

    std::unique_ptr<char[]> buffer(new char[kReadBytes]);
    splitter_.start_source();
    const auto emit = [&](const RawLine& line) { add_line(index, line); };
    for (;;) {
        if (!wait_for_input(fd)) return false;
        const ssize_t n = read(fd, buffer.get(), kReadBytes);
        if (interrupted()) return stop(RunEnd::interrupted);
        if (n < 0) {
            if (errno == EINTR) continue;
            progress_.message("cannot read " + source.name + ": " + system_message(errno));
            return stop(RunEnd::failed);
        }
        if (n == 0) break;
        bytes_read_ += static_cast<std::uint64_t>(n);
        splitter_.feed(std::string_view(buffer.get(), static_cast<std::size_t>(n)), emit);
        if (stopping_) return false;
        // Input that arrives slowly (a terminal, a pipe) is processed as it
        // comes instead of waiting for a full batch.
        if (static_cast<std::size_t>(n) < kReadBytes && !cut_batch()) return false;
    }
    splitter_.finish(emit);
    return !stopping_;
}

RunResult Run::go() {
    try {
        run_all();
    } catch (const std::bad_alloc&) {
        // Out of memory on this thread (reading, cutting or writing): the
        // workers stop at their next line and ~Run joins them.
        out_of_memory_.store(true);
        stop(RunEnd::out_of_memory);
    }
    return result_;
}

void Run::run_all() {
    start_workers();
    std::string header;
    format_.begin(header);
    // The header and footer of a format (all of an Arrow stream is written
    // in its footer) end the run as any other write does.
    if (!header.empty() && !wrote(sink_.write(header))) return;
    for (std::uint32_t i = 0; i < settings_.sources.size(); ++i) {
        if (!read_source(i)) return;
    }
    if (!cut_batch()) return;
    while (!in_flight_.empty()) {
        if (!write_ready(true)) return;
    }
    std::string footer;
    format_.end(footer, result_.counts.lines);
    if (!footer.empty()) (void)wrote(sink_.write(footer));
}

}  // namespace

RunResult run_pipeline(const PipelineSettings& settings, const CommandRunner& runner,
                       const OutputFormat& format, OutputSink& sink, Progress& progress) {
    Run run(settings, runner, format, sink, progress);
    return run.go();
}

std::optional<std::uint64_t> known_input_size(const std::vector<Source>& sources) {
    std::uint64_t total = 0;
    for (const Source& source : sources) {
        struct stat info;
        if (source.path == "-") {
            if (fstat(0, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
            const off_t at = lseek(0, 0, SEEK_CUR);
            total += static_cast<std::uint64_t>(info.st_size - (at > 0 ? at : 0));
        } else {
            if (stat(source.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                return std::nullopt;
            }
            total += static_cast<std::uint64_t>(info.st_size);
        }
    }
    return total;
}

std::optional<std::string> check_sources(const std::vector<Source>& sources) {
    for (const Source& source : sources) {
        if (source.path == "-") continue;
        const int fd = open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return "cannot read " + source.name + ": " + system_message(errno);
        struct stat info;
        const bool directory = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
        close(fd);
        if (directory) return "cannot read " + source.name + ": " + system_message(EISDIR);
    }
    return std::nullopt;
}

}  // namespace qalamor::cli
