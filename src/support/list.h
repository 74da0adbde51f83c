// List<T>: a singly linked list whose elements never move.
//
// Each element lives in its own node, value-initialised (zero-filled for
// plain records) when it is made; callers ask the list for a new element and
// fill it in place, and may keep pointers to it until it is removed. The list
// keeps head, tail and count, so appending, pushing and popping at the front
// are constant time; insert-after, find and remove scan from the head, while
// remove_if drops any number of elements in one walk. Removed nodes are
// kept for reuse by lists of the same element type. It is
// the sequence type of the compiler: declarator lists, instruction lists,
// stacks (push/pop at the front) and so on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QRN_LIST_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QRN_LIST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QRN_LIST_POISON(p, n) ((void)(p), (void)(n))
#define QRN_LIST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

template <typename T>
class List {
    struct Node {
        T value{};
        Node* next = nullptr;
    };

    static Node* node_of(T* element) {
        // value is the first member, so the element's address is the node's.
        return reinterpret_cast<Node*>(element);
    }
    static const Node* node_of(const T* element) { return reinterpret_cast<const Node*>(element); }

    // Freed nodes are kept, per element type, for the next element made:
    // lists are built and dropped for every function, and this spares the
    // allocator a call per element. The kept nodes stay reachable from the
    // pool (a plain pointer, never torn down); under AddressSanitizer they
    // are poisoned while they wait (all but their link), so a use after
    // removal is still caught.
    struct FreeNode {
        FreeNode* next;
    };
    static_assert(sizeof(Node) >= sizeof(FreeNode) && alignof(Node) >= alignof(FreeNode));
    static inline FreeNode* free_nodes = nullptr;

    static Node* make_node() {
        if (FreeNode* f = free_nodes) {
            QRN_LIST_UNPOISON(f, sizeof(Node));
            free_nodes = f->next;
            return new (static_cast<void*>(f)) Node();
        }
        return new (std::nothrow) Node();
    }
    // The link to the next kept node stays readable: the leak checker
    // follows no pointer stored in poisoned memory, and would take the
    // kept nodes behind the first for leaks.
    static void free_node(Node* n) {
        n->~Node();
        free_nodes = new (static_cast<void*>(n)) FreeNode{free_nodes};
        QRN_LIST_POISON(reinterpret_cast<char*>(n) + sizeof(FreeNode), sizeof(Node) - sizeof(FreeNode));
    }

public:
    int32_t count = 0;

    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    List(List&& other) noexcept { steal(other); }
    List& operator=(List&& other) noexcept {
        if (this != &other) {
            clear();
            steal(other);
        }
        return *this;
    }
    ~List() { clear(); }

    bool empty() const { return head_ == nullptr; }

    // New element at the end; nullptr (list unchanged) when memory runs out.
    T* append() {
        Node* n = make_node();
        if (!n) return nullptr;
        if (tail_) tail_->next = n;
        else head_ = n;
        tail_ = n;
        ++count;
        return &n->value;
    }

    // New element at the front.
    T* push() {
        Node* n = make_node();
        if (!n) return nullptr;
        n->next = head_;
        head_ = n;
        if (!tail_) tail_ = n;
        ++count;
        return &n->value;
    }

    // New element right after `element`; with no element it pushes. Returns
    // nullptr and changes nothing when `element` is not in this list.
    T* insert_after(T* element) {
        if (!element) return push();
        Node* at = head_;
        while (at && &at->value != element) at = at->next;
        if (!at) return nullptr;
        Node* n = make_node();
        if (!n) return nullptr;
        n->next = at->next;
        at->next = n;
        if (tail_ == at) tail_ = n;
        ++count;
        return &n->value;
    }

    T* first() const { return head_ ? &head_->value : nullptr; }
    T* last() const { return tail_ ? &tail_->value : nullptr; }
    static T* next(const T* element) {
        Node* n = node_of(element)->next;
        return n ? &n->value : nullptr;
    }

    // First element, in list order, for which match(element, key) is 0.
    template <typename Key, typename Match>
    T* find(const Key& key, Match match) const {
        for (Node* n = head_; n; n = n->next)
            if (match(n->value, key) == 0) return &n->value;
        return nullptr;
    }

    // Removes the first element; nothing on an empty list.
    void pop() {
        if (!head_) return;
        Node* n = head_;
        head_ = n->next;
        if (!head_) tail_ = nullptr;
        --count;
        free_node(n);
    }

    // Unlinks and frees `element`; nothing if it is not in the list.
    void remove(T* element) {
        Node* prev = nullptr;
        Node* n = head_;
        while (n && &n->value != element) {
            prev = n;
            n = n->next;
        }
        if (!n) return;
        if (prev) prev->next = n->next;
        else head_ = n->next;
        if (tail_ == n) tail_ = prev;
        --count;
        free_node(n);
    }

    // Unlinks and frees every element for which pred(element) is true, in
    // one walk; the others keep their places. Returns how many went.
    template <typename Pred>
    int32_t remove_if(Pred pred) {
        int32_t removed = 0;
        Node* prev = nullptr;
        Node* n = head_;
        while (n) {
            Node* next = n->next;
            if (pred(static_cast<const T&>(n->value))) {
                if (prev) prev->next = next;
                else head_ = next;
                if (tail_ == n) tail_ = prev;
                free_node(n);
                ++removed;
            } else {
                prev = n;
            }
            n = next;
        }
        count -= removed;
        return removed;
    }

    void clear() {
        // Iterative, so very long lists cannot exhaust the host stack.
        Node* n = head_;
        while (n) {
            Node* next = n->next;
            free_node(n);
            n = next;
        }
        head_ = tail_ = nullptr;
        count = 0;
    }

    template <bool Const>
    class Iter {
        using NodePtr = std::conditional_t<Const, const Node*, Node*>;
        NodePtr n_;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;
        explicit Iter(NodePtr n = nullptr) : n_(n) {}
        reference operator*() const { return n_->value; }
        pointer operator->() const { return &n_->value; }
        Iter& operator++() {
            n_ = n_->next;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            n_ = n_->next;
            return old;
        }
        bool operator==(const Iter& o) const { return n_ == o.n_; }
        bool operator!=(const Iter& o) const { return n_ != o.n_; }
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;
    iterator begin() { return iterator(head_); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(head_); }
    const_iterator end() const { return const_iterator(); }

private:
    void steal(List& other) {
        head_ = std::exchange(other.head_, nullptr);
        tail_ = std::exchange(other.tail_, nullptr);
        count = std::exchange(other.count, 0);
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
};
