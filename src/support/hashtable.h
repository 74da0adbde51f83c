// HashTable: a chained hash table.
//
// Records live inline in entries that the table allocates; a record starts
// with its key, and records never move until deleted. A Traits class says
// how a key is hashed, how it is compared with a record and how it is stored
// into a new one. Inserting never looks for an equal key: a second record
// with the same key goes in front of the first and hides it until deleted.
// Each entry keeps the address of the link that points to it, so deletion
// unlinks in constant time, and the full hash of its key, so a look-up
// compares keys only where the hashes agree (a key that matches a record
// always hashes like it).
//
// A table is made with a nominal bucket count, which fixes the order of a
// walk: nominal buckets in index order, each chain from its front (the most
// recent insertion first). The real bucket array is another matter: it
// starts small (most scopes hold a handful of names, and every scope of a
// compilation stays alive to its end) and grows by powers of two as records
// come, so the chains a look-up follows stay short. A walk sorts the records
// back into the nominal order, so the real layout is never visible.
//
// The default hash is the ELF hash; string-keyed tables hash the bytes of
// the NUL-terminated name and compare at most the key size of characters.
#pragma once

#include <algorithm>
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
        uint64_t order = 0;      // insertion number: later records hide earlier
    };

public:
    using Key = typename Traits::Key;

    explicit HashTable(std::size_t buckets)
        : nominal_(buckets ? buckets : 1), buckets_(initial_buckets, nullptr) {}
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    ~HashTable() { clear(); }

    std::size_t size() const { return records_; }
    std::size_t bucket_count() const { return nominal_; }

    // A new record holding `key`, in front of its bucket; nullptr when memory
    // runs out (table unchanged).
    Record* insert(const Key& key) {
        if (records_ >= 2 * buckets_.size()) grow();
        Entry* e = new (std::nothrow) Entry();
        if (!e) return nullptr;
        Traits::store(e->record, key);
        e->hash = Traits::hash(key);
        e->order = ++insertions_;
        Entry** head = &buckets_[slot(e->hash, shift_)];
        e->next = *head;
        if (e->next) e->next->link = &e->next;
        e->link = head;
        *head = e;
        ++records_;
        return &e->record;
    }

    Record* find(const Key& key) const { return find_hashed(key, Traits::hash(key)); }

    // The hash find() computes for a key, and find() given it: a caller
    // looking one key up in several tables hashes it once.
    static uint32_t hash_of(const Key& key) { return Traits::hash(key); }
    Record* find_hashed(const Key& key, uint32_t h) const {
        for (Entry* e = buckets_[slot(h, shift_)]; e; e = e->next)
            if (e->hash == h && Traits::matches(key, e->record)) return &e->record;
        return nullptr;
    }

    // Deletes the record find() would return: 0, or -1 when there is none.
    int erase(const Key& key) {
        const uint32_t h = Traits::hash(key);
        for (Entry* e = buckets_[slot(h, shift_)]; e; e = e->next) {
            if (e->hash != h || !Traits::matches(key, e->record)) continue;
            *e->link = e->next;
            if (e->next) e->next->link = e->link;
            delete e;
            --records_;
            return 0;
        }
        return -1;
    }

    // Visits every record: nominal buckets in index order, chains from the
    // front. `f` may not insert or delete.
    template <typename F>
    void for_each(F f) {
        for (Entry* e : walk_order()) f(e->record);
    }
    template <typename F>
    void for_each(F f) const {
        for (const Entry* e : walk_order()) f(e->record);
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
    // Four times the real buckets; each old chain is split in order, so
    // every new chain stays ordered from the latest insertion. Without the
    // memory for it the table keeps its longer chains.
    void grow() {
        if (shift_ <= 2) return;
        std::vector<Entry*> bigger;
        std::vector<Entry**> tails;
        try {
            bigger.assign(buckets_.size() * 4, nullptr);
            tails.resize(bigger.size());
        } catch (const std::bad_alloc&) {
            return;
        }
        for (std::size_t i = 0; i < bigger.size(); ++i) tails[i] = &bigger[i];
        for (Entry* head : buckets_)
            for (Entry* e = head; e;) {
                Entry* next = e->next;
                Entry**& tail = tails[slot(e->hash, shift_ - 2)];
                e->next = nullptr;
                e->link = tail;
                *tail = e;
                tail = &e->next;
                e = next;
            }
        buckets_.swap(bigger);
        shift_ -= 2;
    }
    // Fibonacci hashing spreads hashes whose low bits are alike (numbers
    // hashed over their bytes end in zero bits) over the top `32 - shift`
    // bits of the product.
    static std::size_t slot(uint32_t hash, unsigned shift) { return (hash * 2654435769u) >> shift; }

    std::vector<Entry*> walk_order() const {
        std::vector<Entry*> all;
        all.reserve(records_);
        for (Entry* head : buckets_)
            for (Entry* e = head; e; e = e->next) all.push_back(e);
        const std::size_t nominal = nominal_;
        std::sort(all.begin(), all.end(), [nominal](const Entry* a, const Entry* b) {
            std::size_t ba = a->hash % nominal, bb = b->hash % nominal;
            return ba != bb ? ba < bb : a->order > b->order;
        });
        return all;
    }

    static constexpr std::size_t initial_buckets = 8;  // 2^(32 - initial_shift)
    static constexpr unsigned initial_shift = 29;

    std::size_t nominal_;
    std::vector<Entry*> buckets_;
    std::size_t records_ = 0;
    uint64_t insertions_ = 0;
    unsigned shift_ = initial_shift;  // 32 - log2(real bucket count)
};
