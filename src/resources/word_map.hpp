// A map from byte strings (views whose bytes outlive the map) to small
// values, for the word tables looked up once or more per token: one flat
// open-addressing table probed linearly, a hash read eight bytes at a time,
// and the hash of every key kept beside it so that a probe compares bytes only
// when the hashes agree. Built once, read-only afterwards.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace qalamor {

// The resource generator reads a word's bytes as little-endian words, as
// this does on such a machine.
static_assert(std::endian::native == std::endian::little,
              "the generated hash tables assume a little-endian machine");

inline std::uint64_t word_hash(std::string_view s) noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (s.size() * 0xD6E8FEB86659FD93ull);
    const char* p = s.data();
    std::size_t n = s.size();
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    // The last n < 8 bytes as one little-endian word, from two loads that may
    // overlap (an overlapping byte lands on the same bits in both).
    std::uint64_t tail = 0;
    if (n >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        tail = first | (static_cast<std::uint64_t>(last) << (8 * (n - 4)));
    } else if (n >= 2) {
        std::uint16_t first;
        std::uint16_t last;
        std::memcpy(&first, p, 2);
        std::memcpy(&last, p + n - 2, 2);
        tail = first | (static_cast<std::uint64_t>(last) << (8 * (n - 2)));
    } else if (n == 1) {
        tail = static_cast<unsigned char>(p[0]);
    }
    h = (h ^ tail) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}

// A hash table generated at build time by tools/embed_resource.py, which
// computes word_hash above bit for bit: `slots` (a power of two in size, at
// most half full) probed linearly from hash & (size - 1), each slot holding
// 1 + a key index or 0 when empty, and `hashes[k]` the hash of key k.
struct GeneratedTable {
    const std::uint32_t* slots;
    std::size_t slots_size;
    const std::uint64_t* hashes;

    static constexpr std::uint32_t npos = UINT32_MAX;

    // The index of the key whose bytes (as `key_of(k)` gives them) equal
    // `key`, or npos.
    template <class KeyOf>
    std::uint32_t find(std::string_view key, KeyOf&& key_of) const noexcept {
        const std::uint64_t h = word_hash(key);
        const std::size_t mask = slots_size - 1;
        for (std::size_t i = static_cast<std::size_t>(h) & mask; slots[i] != 0;
             i = (i + 1) & mask) {
            const std::uint32_t k = slots[i] - 1;
            if (hashes[k] != h) continue;
            const std::string_view candidate = key_of(k);
            if (candidate.size() == key.size() &&
                std::memcmp(candidate.data(), key.data(), key.size()) == 0) {
                return k;
            }
        }
        return npos;
    }
};

template <class Value>
class WordMap {
  public:
    WordMap() = default;

    std::size_t size() const noexcept { return items_.size(); }

    void reserve(std::size_t keys) {
        items_.reserve(keys);
        if (slots_.size() < keys * 2) rehash(keys * 2);
    }

    // The value stored under `key`, inserted as `Value{}` first when absent.
    Value& operator[](std::string_view key) {
        if ((items_.size() + 1) * 2 > slots_.size()) rehash((items_.size() + 1) * 2);
        const std::uint64_t h = word_hash(key);
        std::size_t i = static_cast<std::size_t>(h) & mask_;
        while (slots_[i] != 0) {
            Item& item = items_[slots_[i] - 1];
            if (item.hash == h && item.key == key) return item.value;
            i = (i + 1) & mask_;
        }
        items_.push_back(Item{key, h, Value{}});
        slots_[i] = static_cast<std::uint32_t>(items_.size());
        return items_.back().value;
    }

    const Value* find(std::string_view key) const noexcept {
        if (items_.empty()) return nullptr;
        const std::uint64_t h = word_hash(key);
        std::size_t i = static_cast<std::size_t>(h) & mask_;
        while (slots_[i] != 0) {
            const Item& item = items_[slots_[i] - 1];
            if (item.hash == h && item.key.size() == key.size() &&
                std::memcmp(item.key.data(), key.data(), key.size()) == 0) {
                return &item.value;
            }
            i = (i + 1) & mask_;
        }
        return nullptr;
    }

    bool contains(std::string_view key) const noexcept { return find(key) != nullptr; }

    // Every key with its value, in the order of first insertion.
    template <class Visit>
    void for_each(Visit&& visit) const {
        for (const Item& item : items_) visit(item.key, item.value);
    }

  private:
    struct Item {
        std::string_view key;
        std::uint64_t hash;
        Value value;
    };

    void rehash(std::size_t at_least) {
        std::size_t size = 16;
        while (size < at_least) size *= 2;
        slots_.assign(size, 0);
        mask_ = size - 1;
        for (std::size_t k = 0; k < items_.size(); ++k) {
            std::size_t i = static_cast<std::size_t>(items_[k].hash) & mask_;
            while (slots_[i] != 0) i = (i + 1) & mask_;
            slots_[i] = static_cast<std::uint32_t>(k + 1);
        }
    }

    std::vector<Item> items_;
    std::vector<std::uint32_t> slots_;  // 1 + index into items_; 0 is an empty slot
    std::size_t mask_ = 0;
};

// A set of byte strings (views whose bytes outlive the set) over WordMap,
// which also keeps its keys in the order of first insertion.
class WordSet {
  public:
    std::size_t size() const noexcept { return keys_.size(); }
    void reserve(std::size_t keys) {
        index_.reserve(keys);
        keys_.reserve(keys);
    }

    // Inserts `key`; false when it was already there.
    bool insert(std::string_view key) {
        bool& present = index_[key];
        if (present) return false;
        present = true;
        keys_.push_back(key);
        return true;
    }

    template <class Iterator>
    void insert(Iterator first, Iterator last) {
        for (; first != last; ++first) insert(*first);
    }

    bool contains(std::string_view key) const noexcept { return index_.contains(key); }

    std::vector<std::string_view>::const_iterator begin() const noexcept { return keys_.begin(); }
    std::vector<std::string_view>::const_iterator end() const noexcept { return keys_.end(); }

  private:
    WordMap<bool> index_;
    std::vector<std::string_view> keys_;
};

}  // namespace qalamor
