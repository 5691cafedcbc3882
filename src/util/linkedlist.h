// `LinkedList`: the program's doubly linked list with head, tail and count. Appends, prepends
// and removals through an iterator cost O(1) and never move the other elements, which keep
// their addresses; positional access walks from the head.
#pragma once

#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "util/iterator.h"
#include "util/list.h"

namespace util {

template <class T>
class LinkedList : public AbstractSequentialList<LinkedList<T>, T> {
public:
    struct ListElement {
        ListElement* previous;
        ListElement* next;
        T value;
    };

    class LinkedListIterator;

    // Forward walk for range-for and the standard algorithms.
    template <bool Const>
    class Walker {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const T&, T&>;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using iterator_category = std::forward_iterator_tag;

        Walker() = default;
        explicit Walker(ListElement* element) : element_(element) {}
        reference operator*() const { return element_->value; }
        pointer operator->() const { return &element_->value; }
        Walker& operator++() {
            element_ = element_->next;
            return *this;
        }
        Walker operator++(int) {
            Walker before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Walker&) const = default;

    private:
        ListElement* element_ = nullptr;
    };

    LinkedList() = default;

    LinkedList(std::initializer_list<T> values) {
        for (const T& value : values) add(value);
    }

    LinkedList(const LinkedList& other) {
        for (const T& value : other) add(value);
    }

    LinkedList(LinkedList&& other) noexcept
        : head_(std::exchange(other.head_, nullptr)),
          tail_(std::exchange(other.tail_, nullptr)),
          count_(std::exchange(other.count_, 0)) {}

    LinkedList& operator=(LinkedList other) noexcept {
        std::swap(head_, other.head_);
        std::swap(tail_, other.tail_);
        std::swap(count_, other.count_);
        return *this;
    }

    ~LinkedList() { clear(); }

    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }

    bool add(T value) {
        linkBefore(nullptr, std::move(value));
        return true;
    }

    void addFirst(T value) { linkBefore(head_, std::move(value)); }

    // The end elements; the list must not be empty.
    T& first() {
        assert(head_);
        return head_->value;
    }
    T& last() {
        assert(tail_);
        return tail_->value;
    }
    const T& first() const { return const_cast<LinkedList*>(this)->first(); }
    const T& last() const { return const_cast<LinkedList*>(this)->last(); }

    void clear() {
        while (head_) delete std::exchange(head_, head_->next);
        tail_ = nullptr;
        count_ = 0;
    }

    LinkedListIterator iterator() { return LinkedListIterator(*this); }
    LinkedListIterator listIterator() { return LinkedListIterator(*this); }

    Walker<false> begin() { return Walker<false>(head_); }
    Walker<false> end() { return Walker<false>(); }
    Walker<true> begin() const { return Walker<true>(head_); }
    Walker<true> end() const { return Walker<true>(); }

private:
    // Inserts before `successor`, or at the tail when it is null.
    void linkBefore(ListElement* successor, T value) {
        ListElement* predecessor = successor ? successor->previous : tail_;
        auto* element = new ListElement{predecessor, successor, std::move(value)};
        (predecessor ? predecessor->next : head_) = element;
        (successor ? successor->previous : tail_) = element;
        ++count_;
    }

    void unlink(ListElement* element) {
        (element->previous ? element->previous->next : head_) = element->next;
        (element->next ? element->next->previous : tail_) = element->previous;
        delete element;
        --count_;
    }

    ListElement* head_ = nullptr;
    ListElement* tail_ = nullptr;
    int count_ = 0;
};

// A cursor between two elements of a LinkedList; see `ListIterator` for the protocol. `remove`
// and `set` without a last returned element (none yet, or it was removed) do nothing.
template <class T>
class LinkedList<T>::LinkedListIterator {
public:
    explicit LinkedListIterator(LinkedList& list) : list_(&list), next_(list.head_) {}

    bool hasNext() const { return index_ < list_->count_; }

    T& next() {
        lastReturned_ = next_;
        next_ = next_->next;
        ++index_;
        return lastReturned_->value;
    }

    bool hasPrevious() const { return index_ > 0; }

    T& previous() {
        next_ = next_ ? next_->previous : list_->tail_;
        lastReturned_ = next_;
        --index_;
        return lastReturned_->value;
    }

    int nextIndex() const { return index_; }
    // -1 when the cursor stands before the first element.
    int previousIndex() const { return index_ - 1; }

    void toEnd() {
        next_ = nullptr;
        index_ = list_->count_;
        lastReturned_ = nullptr;
    }

    void add(T value) {
        list_->linkBefore(next_, std::move(value));
        ++index_;
        lastReturned_ = nullptr;
    }

    void remove() {
        if (!lastReturned_) return;
        if (lastReturned_ == next_)
            next_ = next_->next;  // it came from previous(): the cursor stays where it is
        else
            --index_;
        list_->unlink(std::exchange(lastReturned_, nullptr));
    }

    void set(T value) {
        if (lastReturned_) lastReturned_->value = std::move(value);
    }

private:
    LinkedList* list_;
    ListElement* next_;
    ListElement* lastReturned_ = nullptr;
    int index_ = 0;
};

}  // namespace util
