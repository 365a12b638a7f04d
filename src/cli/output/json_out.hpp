// The buffer the JSON writer appends to. It writes into a caller's
// std::string that it grows ahead of the writing, in doubling steps,
// and cuts back to what was written when it goes away: an append is then a
// bounds check and a copy, in line, instead of a call into the string's own
// append, and short pieces of a known size are copied whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qalamor::cli {

class JsonOut {
  public:
    // Appends after what `target` already holds.
    explicit JsonOut(std::string& target) noexcept
        : target_(target),
          data_(target.data()),
          start_(target.size()),
          size_(start_),
          end_(size_) {}
    ~JsonOut() { target_.resize(size_); }
    JsonOut(const JsonOut&) = delete;
    JsonOut& operator=(const JsonOut&) = delete;

    void push_back(char c) {
        make_room(1);
        data_[size_++] = c;
    }

    void append(std::string_view text) {
        make_room(text.size());
        std::memcpy(data_ + size_, text.data(), text.size());
        size_ += text.size();
    }

    // Appends `count` copies of `c`.
    void append(std::size_t count, char c) {
        make_room(count);
        std::memset(data_ + size_, c, count);
        size_ += count;
    }

    // Appends the first `n` of the `Width` bytes at `text`, copying all
    // `Width` of them (a fixed-size copy the compiler does in a few moves);
    // the bytes past `n` are overwritten by what comes next or cut at the end.
    template <std::size_t Width>
    void append_padded(const char (&text)[Width], std::size_t n) {
        make_room(Width);
        std::memcpy(data_ + size_, text, Width);
        size_ += n;
    }

    // Room for `n` more bytes, to be written at the pointer returned and then
    // added with `advance`.
    char* reserve(std::size_t n) {
        make_room(n);
        return data_ + size_;
    }
    void advance(std::size_t n) noexcept { size_ += n; }

  private:
    static constexpr std::size_t kFirstStep = 512;

    void make_room(std::size_t n) {
        if (end_ - size_ < n) grow(n);
    }

    // Out of line. The string is resized, never shrunk, while this buffer
    // lives, by at least as much as this buffer has written so far: the
    // bytes zeroed ahead of the writing stay in proportion to what is
    // written, and the string's own capacity grows geometrically.
    [[gnu::noinline]] void grow(std::size_t n) {
        const std::size_t end = size_ + std::max({n, kFirstStep, size_ - start_});
        target_.resize(end);  // may throw; the buffer is then unchanged
        end_ = end;
        data_ = target_.data();
    }

    std::string& target_;
    char* data_;
    std::size_t start_;  // where this buffer's writing began
    std::size_t size_;   // bytes written
    std::size_t end_;    // bytes the string holds for writing
};

}  // namespace qalamor::cli
