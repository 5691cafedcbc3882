// `Vector`: the program's growable array, holding its elements by value. The capacity grows to
// 2n + 1 when an element does not fit and falls back to (n - 1) / 2 once fewer than half of it
// is used, so a list that shrinks also gives its memory back.
#pragma once

#include <algorithm>
#include <cassert>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "util/collection.h"
#include "util/error.h"
#include "util/iterator.h"

namespace util {

template <class T>
class Vector : public AbstractCollection<Vector<T>, T> {
public:
    static constexpr int DEFAULT_CAPACITY = 16;
    static constexpr int MAX_REQUESTED_CAPACITY = 1 << 30;

    class VectorIterator;

    Vector() : Vector(DEFAULT_CAPACITY) {}

    // Starts with the smallest power of two not below `requestedCapacity`.
    explicit Vector(int requestedCapacity) {
        if (requestedCapacity < 0 || requestedCapacity > MAX_REQUESTED_CAPACITY)
            throw Error("Vector: invalid capacity " + std::to_string(requestedCapacity));
        int capacity = 1;
        while (capacity < requestedCapacity) capacity *= 2;
        elements_ = allocate(capacity);
        capacity_ = capacity;
    }

    Vector(std::initializer_list<T> values) : Vector() {
        for (const T& value : values) add(value);
    }

    Vector(const Vector& other) : elements_(allocate(other.capacity_)), capacity_(other.capacity_) {
        std::uninitialized_copy_n(other.elements_, other.count_, elements_);
        count_ = other.count_;
    }

    Vector(Vector&& other) noexcept
        : elements_(std::exchange(other.elements_, nullptr)),
          capacity_(std::exchange(other.capacity_, 0)),
          count_(std::exchange(other.count_, 0)) {}

    Vector& operator=(Vector other) noexcept {
        std::swap(elements_, other.elements_);
        std::swap(capacity_, other.capacity_);
        std::swap(count_, other.count_);
        return *this;
    }

    ~Vector() { release(); }

    int size() const { return count_; }
    int capacity() const { return capacity_; }
    bool isEmpty() const { return count_ == 0; }

    bool add(T value) {
        growForOneMore();
        std::construct_at(elements_ + count_, std::move(value));
        ++count_;
        return true;
    }

    // Shifts the elements from `index` one place up; `index` may be size() to append.
    bool insert(T value, int index) {
        assert(index >= 0 && index <= count_);
        growForOneMore();
        if (index == count_) {
            std::construct_at(elements_ + count_, std::move(value));
        } else {
            std::construct_at(elements_ + count_, std::move(elements_[count_ - 1]));
            std::move_backward(elements_ + index, elements_ + count_ - 1, elements_ + count_);
            elements_[index] = std::move(value);
        }
        ++count_;
        return true;
    }

    // Indices are not checked beyond a debug assertion: callers keep them in 0..size-1.
    T& get(int index) {
        assert(index >= 0 && index < count_);
        return elements_[index];
    }
    const T& get(int index) const {
        assert(index >= 0 && index < count_);
        return elements_[index];
    }
    T& operator[](int index) { return get(index); }
    const T& operator[](int index) const { return get(index); }

    // Stores `value` at `index` and returns the element that was there.
    T set(int index, T value) {
        T old = std::move(get(index));
        elements_[index] = std::move(value);
        return old;
    }

    // Returns the element at `index` and closes the gap, then shrinks by the capacity rule.
    T removeAt(int index) {
        T value = std::move(get(index));
        std::move(elements_ + index + 1, elements_ + count_, elements_ + index);
        std::destroy_at(elements_ + count_ - 1);
        const int countBefore = count_;
        --count_;
        if (countBefore * 2 + 1 < capacity_) reallocate((capacity_ - 1) / 2);
        return value;
    }

    bool remove(const T& value) {
        const int index = indexOf(value);
        if (index < 0) return false;
        removeAt(index);
        return true;
    }

    int indexOf(const T& value) const {
        for (int i = 0; i < count_; ++i)
            if (elements_[i] == value) return i;
        return -1;
    }

    int lastIndexOf(const T& value) const {
        for (int i = count_ - 1; i >= 0; --i)
            if (elements_[i] == value) return i;
        return -1;
    }

    bool contains(const T& value) const { return indexOf(value) >= 0; }

    // Empties the vector and frees its storage: capacity 0, grown again by the next add.
    void clear() {
        release();
        elements_ = nullptr;
        capacity_ = 0;
        count_ = 0;
    }

    VectorIterator iterator() { return VectorIterator(*this); }
    VectorIterator listIterator() { return VectorIterator(*this); }

    T* begin() { return elements_; }
    T* end() { return elements_ + count_; }
    const T* begin() const { return elements_; }
    const T* end() const { return elements_ + count_; }

private:
    static T* allocate(int capacity) { return capacity > 0 ? std::allocator<T>().allocate(capacity) : nullptr; }

    void release() {
        std::destroy_n(elements_, count_);
        if (elements_) std::allocator<T>().deallocate(elements_, capacity_);
    }

    void growForOneMore() {
        if (count_ + 1 <= capacity_) return;
        if (capacity_ > (std::numeric_limits<int>::max() - 1) / 2)
            throw Error("Vector: cannot grow beyond " + std::to_string(capacity_) + " elements");
        reallocate(capacity_ * 2 + 1);
    }

    void reallocate(int newCapacity) {
        T* fresh = allocate(newCapacity);
        std::uninitialized_move_n(elements_, count_, fresh);
        release();
        elements_ = fresh;
        capacity_ = newCapacity;
    }

    T* elements_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
};

// A cursor between two elements of a Vector; see `ListIterator` for the protocol. `remove` and
// `set` without a last returned element (none yet, or it was removed) do nothing.
template <class T>
class Vector<T>::VectorIterator {
public:
    explicit VectorIterator(Vector& vector) : vector_(&vector) {}

    bool hasNext() const { return cursor_ < vector_->count_; }

    T& next() {
        lastReturned_ = cursor_++;
        return vector_->get(lastReturned_);
    }

    bool hasPrevious() const { return cursor_ > 0; }

    T& previous() {
        lastReturned_ = --cursor_;
        return vector_->get(lastReturned_);
    }

    int nextIndex() const { return std::min(cursor_, vector_->count_); }
    // -1 when the cursor stands before the first element.
    int previousIndex() const { return cursor_ - 1; }

    void toEnd() {
        cursor_ = vector_->count_;
        lastReturned_ = -1;
    }

    void add(T value) {
        vector_->insert(std::move(value), cursor_++);
        lastReturned_ = -1;
    }

    // Steps the cursor back over a removed element it had passed, so no element is skipped.
    void remove() {
        if (lastReturned_ < 0) return;
        vector_->removeAt(lastReturned_);
        if (lastReturned_ < cursor_) --cursor_;
        lastReturned_ = -1;
    }

    void set(T value) {
        if (lastReturned_ >= 0) vector_->elements_[lastReturned_] = std::move(value);
    }

private:
    Vector* vector_;
    int cursor_ = 0;
    int lastReturned_ = -1;
};

}  // namespace util
