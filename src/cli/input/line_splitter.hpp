// Cuts a stream of bytes, fed in chunks of any size, into lines with bounded
// memory: a leading byte-order mark is dropped, a line ends at "\n" and loses
// one "\r" before it (a "\r" at the very end of the input, with no "\n"
// after it, is text), and a line longer than the limit is skipped up to its
// end and reported by its length instead of being kept. No I/O.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qalamor::cli {

struct RawLine {
    std::string_view bytes;      // the line without its end; empty when too long
    std::uint64_t number = 0;    // 1-based line number in its source
    std::uint64_t too_long = 0;  // the length of a line over the limit, else 0
};

class LineSplitter {
  public:
    explicit LineSplitter(std::size_t max_line_bytes) : max_(max_line_bytes) {}

    // Starts a new source: line numbers restart at 1 and a byte-order mark at
    // its start is dropped.
    void start_source();

    // Calls `emit(const RawLine&)` for every line that `chunk` completes. The
    // bytes viewed live until `emit` returns.
    template <class Emit>
    void feed(std::string_view chunk, Emit&& emit);

    // Ends the source: emits its last line when it has no final "\n".
    template <class Emit>
    void finish(Emit&& emit);

  private:
    template <class Emit>
    void split(std::string_view chunk, Emit&& emit);
    template <class Emit>
    void complete(std::string_view line, bool ended, Emit&& emit);
    template <class Emit>
    void complete_too_long(Emit&& emit);

    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    std::size_t max_;
    std::string head_;           // the first bytes of a source, until the mark is ruled out
    bool head_pending_ = true;   // the first three bytes are not all seen yet
    std::string partial_;        // the start of a line that spans chunks
    bool skipping_ = false;      // inside a line over the limit
    std::uint64_t skipped_ = 0;  // bytes of that line so far
    std::uint64_t number_ = 0;
};

inline void LineSplitter::start_source() {
    head_.clear();
    head_pending_ = true;
    partial_.clear();
    skipping_ = false;
    skipped_ = 0;
    number_ = 0;
}

template <class Emit>
void LineSplitter::feed(std::string_view chunk, Emit&& emit) {
    if (head_pending_) {
        const std::size_t take = std::min(kBom.size() - head_.size(), chunk.size());
        head_.append(chunk.substr(0, take));
        chunk.remove_prefix(take);
        if (head_.size() < kBom.size()) return;
        head_pending_ = false;
        if (head_ != kBom) split(head_, emit);
    }
    split(chunk, emit);
}

template <class Emit>
void LineSplitter::finish(Emit&& emit) {
    if (head_pending_) {
        head_pending_ = false;
        split(head_, emit);
    }
    if (skipping_) {
        complete_too_long(emit);
    } else if (!partial_.empty()) {
        complete(partial_, false, emit);
        partial_.clear();
    }
}

template <class Emit>
void LineSplitter::split(std::string_view chunk, Emit&& emit) {
    // A line may carry one "\r" more than the limit before its "\n" (and
    // no limit is so high that this wraps around).
    const std::size_t keep_limit = max_ == SIZE_MAX ? max_ : max_ + 1;
    while (!chunk.empty()) {
        const std::size_t newline = chunk.find('\n');
        const bool ends = newline != std::string_view::npos;
        const std::string_view piece = chunk.substr(0, newline);
        chunk.remove_prefix(ends ? newline + 1 : chunk.size());
        if (!skipping_ && partial_.size() + piece.size() > keep_limit) {
            skipping_ = true;
            skipped_ = partial_.size();
            std::string().swap(partial_);
        }
        if (skipping_) {
            skipped_ += piece.size();
            if (ends) complete_too_long(emit);
        } else if (!ends) {
            partial_.append(piece);
        } else if (partial_.empty()) {
            complete(piece, true, emit);  // the whole line lies in this chunk
        } else {
            partial_.append(piece);
            complete(partial_, true, emit);
            partial_.clear();
        }
    }
}

template <class Emit>
void LineSplitter::complete(std::string_view line, bool ended, Emit&& emit) {
    if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number_;
    if (line.size() > max_) {
        emit(RawLine{{}, number_, line.size()});
    } else {
        emit(RawLine{line, number_, 0});
    }
}

template <class Emit>
void LineSplitter::complete_too_long(Emit&& emit) {
    ++number_;
    emit(RawLine{{}, number_, skipped_});
    skipping_ = false;
    skipped_ = 0;
}

}  // namespace qalamor::cli
