// A map from object addresses to values, for the object layer's tables of
// Symbols, SueDefs and typedefs.
//
// Open addressing with linear probing on the address (spread by a
// multiplicative hash, so that aligned addresses still use every slot), at
// most three quarters full, the table doubling when it would be fuller (the
// table of a large file's symbols is its largest: a half-full one cost a
// tenth more memory at a million lines for half a percent of the time). A
// lookup is one multiplication and, nearly always, a few slots read in a
// row, where a node-based map hashes and follows a chain of allocations.
//
// Slots carry the generation they were set in, and only the map's current
// generation is live: clear() starts a new generation in constant time, so
// a map emptied and refilled over and over (a scope level per function or
// block) keeps its table and never walks it. erase() shifts the entries
// behind the freed slot back to where their probe would look, so no
// tombstones pile up. The null address is a key like any other, kept
// beside the table (null marks a slot that never held a key).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename V>
class PointerMap {
public:
    // The value of `key`, or null. Valid until the next insertion or erase.
    V* find(const void* key) {
        if (!key) return has_null_ ? &null_value_ : nullptr;
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = home(key);; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.generation != generation_) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }
    const V* find(const void* key) const { return const_cast<PointerMap*>(this)->find(key); }

    // The value of `key`, made as V{} when it has none; `second` tells
    // whether it was made.
    std::pair<V*, bool> try_emplace(const void* key) {
        if (!key) {
            const bool fresh = !has_null_;
            if (fresh) {
                null_value_ = V{};
                has_null_ = true;
                ++size_;
            }
            return {&null_value_, fresh};
        }
        if ((table_size_ + 1) * 4 > slots_.size() * 3) grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = home(key);; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.generation != generation_) {
                slot.key = key;
                slot.generation = generation_;
                slot.value = V{};
                ++table_size_;
                ++size_;
                return {&slot.value, true};
            }
            if (slot.key == key) return {&slot.value, false};
        }
    }
    V& operator[](const void* key) { return *try_emplace(key).first; }

    // Removes `key`; false when it had no value.
    bool erase(const void* key) {
        if (!key) {
            if (!has_null_) return false;
            has_null_ = false;
            --size_;
            return true;
        }
        if (slots_.empty()) return false;
        const size_t mask = slots_.size() - 1;
        size_t hole = home(key);
        for (;; hole = (hole + 1) & mask) {
            const Slot& slot = slots_[hole];
            if (slot.generation != generation_) return false;
            if (slot.key == key) break;
        }
        // Entries behind the hole whose probe passes it move into it.
        for (size_t next = (hole + 1) & mask;; next = (next + 1) & mask) {
            Slot& slot = slots_[next];
            if (slot.generation != generation_) break;
            const size_t want = home(slot.key);
            // Stays when its home lies cyclically in (hole, next].
            const bool stays = hole <= next ? (hole < want && want <= next) : (hole < want || want <= next);
            if (stays) continue;
            slots_[hole] = std::move(slot);
            hole = next;
        }
        slots_[hole].generation = 0;
        --table_size_;
        --size_;
        return true;
    }

    void clear() {
        size_ = table_size_ = 0;
        has_null_ = false;
        if (++generation_ != 0) return;
        // The generation wrapped round: no slot of an old one may pass for live.
        for (Slot& slot : slots_) slot.generation = 0;
        generation_ = 1;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    struct Slot {
        const void* key = nullptr;
        uint32_t generation = 0;  // live when it is the map's
        V value{};
    };

    size_t home(const void* key) const {
        const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const size_t capacity = old.empty() ? 16 : old.size() * 2;
        slots_.resize(capacity);  // generation 0: free
        shift_ = 64 - std::countr_zero(capacity);
        const size_t mask = capacity - 1;
        for (Slot& from : old) {
            if (from.generation != generation_) continue;
            size_t i = home(from.key);
            while (slots_[i].generation == generation_) i = (i + 1) & mask;
            slots_[i] = std::move(from);
        }
    }

    std::vector<Slot> slots_;  // a power of two in size, or empty
    uint32_t generation_ = 1;
    size_t table_size_ = 0;    // keys in the table
    size_t size_ = 0;          // keys, the null one included
    int shift_ = 64;           // 64 - log2(slots_.size())
    bool has_null_ = false;
    V null_value_{};
};
