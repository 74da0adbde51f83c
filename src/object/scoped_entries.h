// Nested scope levels of addresses and numbers, for the object layer's
// symbol, tag and typedef entries.
//
// A key may have a number at several levels; a lookup gives the one of the
// deepest level that has one. Rather than one map per level, searched from
// the deepest out, one map (pointer_map.h) holds each key's deepest binding,
// so a lookup is one probe however deep the code is nested. A binding that
// a deeper one hides waits in `hidden_`, chained from the binding that hides
// it (deepest first), and comes back when the deeper level is popped. Each
// level lists the keys bound at it, so popping a level costs its own
// bindings only.
//
// Bindings are normally made at the deepest level, which makes the new one
// the key's deepest; one made at a shallower level (a label goes to the
// function's level from inside a block) is slotted into the chain at its
// level, behind the deeper ones.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "object/pointer_map.h"

class ScopedEntries {
public:
    // The number of `key` at the deepest level that has one.
    std::optional<uint32_t> find(const void* key) const {
        const Binding* b = deepest_.find(key);
        if (!b) return std::nullopt;
        return b->number;
    }

    // `key` has `number` at `level` (replacing a number it had there).
    void record(const void* key, uint32_t number, uint32_t level) {
        auto [head, fresh] = deepest_.try_emplace(key);
        if (fresh) {
            *head = Binding{number, level, none};
            note(level, key);
            return;
        }
        if (head->level == level) {
            head->number = number;
            return;
        }
        if (head->level < level) {
            const uint32_t slot = keep(*head);
            *head = Binding{number, level, slot};
            note(level, key);
            return;
        }
        // Behind the deeper bindings: find the last one deeper than `level`
        // (the head, or `above` in hidden_).
        uint32_t above = none;
        uint32_t next = head->outer;
        while (next != none && hidden_[next].level > level) {
            above = next;
            next = hidden_[next].outer;
        }
        if (next != none && hidden_[next].level == level) {
            hidden_[next].number = number;
            return;
        }
        const uint32_t slot = keep(Binding{number, level, next});  // may move hidden_, not the head
        (above == none ? head->outer : hidden_[above].outer) = slot;
        note(level, key);
    }

    // Forgets the numbers recorded at `level`, which must be the deepest
    // level with any.
    void pop(uint32_t level) {
        if (level >= keys_at_.size()) return;
        for (const void* key : keys_at_[level]) {
            Binding* head = deepest_.find(key);
            if (head->outer == none) {
                deepest_.erase(key);
            } else {
                const uint32_t slot = head->outer;
                *head = hidden_[slot];
                hidden_[slot].outer = free_;
                free_ = slot;
            }
        }
        keys_at_[level].clear();
    }

private:
    static constexpr uint32_t none = UINT32_MAX;
    struct Binding {
        uint32_t number = 0;
        uint32_t level = 0;
        uint32_t outer = none;  // the binding it hides, in hidden_
    };

    // A slot of hidden_ holding `b` (a freed one, chained through outer,
    // when there is one).
    uint32_t keep(const Binding& b) {
        if (free_ == none) {
            hidden_.push_back(b);
            return static_cast<uint32_t>(hidden_.size() - 1);
        }
        const uint32_t slot = free_;
        free_ = hidden_[slot].outer;
        hidden_[slot] = b;
        return slot;
    }

    void note(uint32_t level, const void* key) {
        if (level >= keys_at_.size()) keys_at_.resize(level + 1);
        keys_at_[level].push_back(key);
    }

    PointerMap<Binding> deepest_;
    std::vector<Binding> hidden_;
    uint32_t free_ = none;  // first free slot of hidden_
    std::vector<std::vector<const void*>> keys_at_;
};
