// The labelling records of a function's leaves, by what their labelling
// reads.
//
// A leaf (an opcode without kids: a variable, a constant, an argument slot)
// is labelled from its opcode and a handful of its fields only: the
// symbol, offset and constant value, the parameter entry, the jump-table
// flag, the bit-field position, and, when some rule's condition asks, the
// size of its value. Functions name the same variables and constants over
// and over, so the labeller keeps the record of the first leaf of each kind
// and copies it for the next instead of trying every rule again.
//
// The map is open-addressed (linear probing, at most half full) and is
// emptied per function by advancing a generation number rather than by
// clearing its slots. It holds pointers to records of the current function
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SelectorState;
struct Symbol;

struct LeafKey {
    const Symbol* symbol = nullptr;
    const Symbol* param = nullptr;
    int32_t offset = 0;
    int32_t const_value = 0;
    int32_t jump_table = 0;
    int32_t bit_offset = 0;
    int32_t bit_width = 0;
    int16_t op = 0;

    bool operator==(const LeafKey&) const = default;
};

class LeafLabels {
public:
    // Forgets every entry (the records of the previous function are gone).
    void clear() {
        if (++generation_ == 0) {  // wrapped: really clear once
            for (Slot& s : slots_) s.generation = 0;
            generation_ = 1;
        }
        used_ = 0;
    }

    // The record kept for a key; null when there is none.
    const SelectorState* find(const LeafKey& key) const {
        if (slots_.empty()) return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.generation != generation_) return nullptr;
            if (s.key == key) return s.state;
        }
    }

    // Keeps the record for a key not yet in the map.
    void insert(const LeafKey& key, const SelectorState* state) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = hash(key) & mask;
        while (slots_[i].generation == generation_) i = (i + 1) & mask;
        slots_[i] = Slot{key, state, generation_};
        ++used_;
    }

    std::size_t size() const { return used_; }

private:
    struct Slot {
        LeafKey key;
        const SelectorState* state = nullptr;
        uint32_t generation = 0;
    };

    static std::size_t hash(const LeafKey& k) {
        uint64_t h = reinterpret_cast<uintptr_t>(k.symbol) * 0x9E3779B97F4A7C15ull;
        h ^= reinterpret_cast<uintptr_t>(k.param) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.offset)) << 32 | static_cast<uint32_t>(k.const_value)) *
             0xC2B2AE3D27D4EB4Full;
        h ^= (static_cast<uint64_t>(static_cast<uint16_t>(k.op)) << 48 ^
              static_cast<uint64_t>(static_cast<uint32_t>(k.jump_table)) << 24 ^
              static_cast<uint64_t>(static_cast<uint32_t>(k.bit_offset)) << 8 ^ static_cast<uint32_t>(k.bit_width)) *
             0x165667B19E3779F9ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        const uint32_t live = generation_;
        used_ = 0;
        for (const Slot& s : old)
            if (s.generation == live) insert(s.key, s.state);
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    uint32_t generation_ = 1;
};
