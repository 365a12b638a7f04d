// Owned bytes for the texts of knowledge built at run time: every text kept
// is copied once into a chunk that never moves, so the views handed out stay
// valid for as long as the store lives (also when the store itself is moved).
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace qalamor {

class TextStore {
  public:
    // A view of a copy of `text` owned by the store.
    std::string_view keep(std::string_view text) {
        if (text.empty()) return {};
        if (text.size() > kChunkSize / 4) {
            // A long text gets a chunk of its own; later short texts still go
            // to the current shared chunk, if there is one.
            chunks_.push_back(std::make_unique<char[]>(text.size()));
            std::memcpy(chunks_.back().get(), text.data(), text.size());
            return {chunks_.back().get(), text.size()};
        }
        if (current_ == nullptr || used_ + text.size() > kChunkSize) {
            chunks_.push_back(std::make_unique<char[]>(kChunkSize));
            used_ = 0;
            current_ = chunks_.back().get();
        }
        char* at = current_ + used_;
        std::memcpy(at, text.data(), text.size());
        used_ += text.size();
        return {at, text.size()};
    }

  private:
    static constexpr std::size_t kChunkSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* current_ = nullptr;
    std::size_t used_ = 0;
};

}  // namespace qalamor
