// HashTable: a chained hash table with a fixed bucket count.
//
// Records live inline in entries that the table allocates; a record starts
// with its key, and records never move until deleted. A Traits class says
// how a key is hashed, how it is compared with a record and how it is stored
// into a new one. Inserting never looks for an equal key: a second record
// with the same key goes in front of the first and hides it until deleted.
// Each entry keeps the address of the link that points to it, so deletion
// unlinks in constant time, and the full hash of its key, so a look-up
// compares keys only where the hashes agree (a key that matches a record
// always hashes like it; chains of a large scope stay cheap to walk). The bucket count never changes, and walks visit
// buckets in index order, each chain from its front; that order is visible
// in the compiler's output, so it is part of the contract.
//
// The default hash is the ELF hash; string-keyed tables hash the bytes of
// the NUL-terminated name and compare at most the key size of characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

// The ELF (System V ABI) hash over `size` bytes.
inline uint32_t elf_hash(const void* key, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(key);
    uint32_t h = 0;
    for (std::size_t i = 0; i < size; ++i) {
        h = (h << 4) + p[i];
        uint32_t g = h & 0xF0000000u;
        if (g) h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

inline uint32_t elf_hash_string(std::string_view s) { return elf_hash(s.data(), s.size()); }

// Bounded comparison in the manner of strncmp: equal when the first `n`
// characters agree, stopping early at a NUL (end of either name).
inline bool names_equal_n(std::string_view a, std::string_view b, std::size_t n) {
    std::size_t la = a.size() < n ? a.size() : n;
    std::size_t lb = b.size() < n ? b.size() : n;
    // Characters after an embedded NUL never take part.
    if (auto z = a.substr(0, la).find('\0'); z != std::string_view::npos) la = z;
    if (auto z = b.substr(0, lb).find('\0'); z != std::string_view::npos) lb = z;
    return a.substr(0, la) == b.substr(0, lb);
}

// Traits for a table keyed by a 4-byte number, hashed over its bytes as the
// host stores them (little-endian on the hosts we build for).
template <typename Record>
struct NumberKeyTraits {
    using Key = uint32_t;
    static uint32_t hash(Key k) {
        unsigned char b[4] = {static_cast<unsigned char>(k), static_cast<unsigned char>(k >> 8),
                              static_cast<unsigned char>(k >> 16), static_cast<unsigned char>(k >> 24)};
        return elf_hash(b, 4);
    }
    static bool matches(Key k, const Record& r) { return r.key == k; }
    static void store(Record& r, Key k) { r.key = k; }
};

template <typename Record, typename Traits>
class HashTable {
    struct Entry {
        Record record{};
        Entry* next = nullptr;
        Entry** link = nullptr;  // the pointer that points to this entry
        uint32_t hash = 0;       // of the key stored in the record
    };

public:
    using Key = typename Traits::Key;

    explicit HashTable(std::size_t buckets) : buckets_(buckets ? buckets : 1, nullptr) {}
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    ~HashTable() { clear(); }

    std::size_t size() const { return records_; }
    std::size_t bucket_count() const { return buckets_.size(); }

    // A new record holding `key`, in front of its bucket; nullptr when memory
    // runs out (table unchanged).
    Record* insert(const Key& key) {
        Entry* e = new (std::nothrow) Entry();
        if (!e) return nullptr;
        Traits::store(e->record, key);
        e->hash = Traits::hash(key);
        Entry** head = &buckets_[e->hash % buckets_.size()];
        e->next = *head;
        if (e->next) e->next->link = &e->next;
        e->link = head;
        *head = e;
        ++records_;
        return &e->record;
    }

    Record* find(const Key& key) const {
        const uint32_t h = Traits::hash(key);
        for (Entry* e = buckets_[h % buckets_.size()]; e; e = e->next)
            if (e->hash == h && Traits::matches(key, e->record)) return &e->record;
        return nullptr;
    }

    // Deletes the record find() would return: 0, or -1 when there is none.
    int erase(const Key& key) {
        const uint32_t h = Traits::hash(key);
        for (Entry* e = buckets_[h % buckets_.size()]; e; e = e->next) {
            if (e->hash != h || !Traits::matches(key, e->record)) continue;
            *e->link = e->next;
            if (e->next) e->next->link = e->link;
            delete e;
            --records_;
            return 0;
        }
        return -1;
    }

    // Visits every record: buckets in index order, chains from the front.
    template <typename F>
    void for_each(F f) {
        for (Entry* head : buckets_)
            for (Entry* e = head; e;) {
                Entry* next = e->next;  // f may not delete, but keep it safe
                f(e->record);
                e = next;
            }
    }
    template <typename F>
    void for_each(F f) const {
        for (Entry* head : buckets_)
            for (const Entry* e = head; e; e = e->next) f(e->record);
    }

    void clear() {
        for (Entry*& head : buckets_) {
            Entry* e = head;
            while (e) {
                Entry* next = e->next;
                delete e;
                e = next;
            }
            head = nullptr;
        }
        records_ = 0;
    }

private:
    std::vector<Entry*> buckets_;
    std::size_t records_ = 0;
};
