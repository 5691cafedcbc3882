// `List`: a `Collection` with positions. `AbstractSequentialList` writes the positional
// operations once on top of a list iterator walking from the head, for lists without random
// access (`LinkedList`).
#pragma once

#include <utility>

#include "util/collection.h"
#include "util/iterator.h"

namespace util {

template <class L>
concept List = Collection<L> && requires(L l, const L cl, std::ranges::range_value_t<L> value, int index) {
    l.get(index);
    l.set(index, value);
    l.insert(value, index);
    l.removeAt(index);
    { cl.indexOf(value) } -> std::convertible_to<int>;
    { cl.lastIndexOf(value) } -> std::convertible_to<int>;
    l.listIterator();
};

// Indices are not checked: callers keep them in 0..size-1 (0..size for insert).
template <class Derived, class T>
class AbstractSequentialList : public AbstractCollection<Derived, T> {
public:
    T& get(int index) { return at(index).next(); }
    const T& get(int index) const { return const_cast<AbstractSequentialList*>(this)->get(index); }

    // Stores `value` at `index` and returns the element that was there.
    T set(int index, T value) {
        auto it = at(index);
        T old = std::move(it.next());
        it.set(std::move(value));
        return old;
    }

    bool insert(T value, int index) {
        at(index).add(std::move(value));
        return true;
    }

    T removeAt(int index) {
        auto it = at(index);
        T value = std::move(it.next());
        it.remove();
        return value;
    }

    bool remove(const T& value) {
        for (auto it = self().listIterator(); it.hasNext();) {
            if (it.next() == value) {
                it.remove();
                return true;
            }
        }
        return false;
    }

    int indexOf(const T& value) const {
        int index = 0;
        for (const T& element : self()) {
            if (element == value) return index;
            ++index;
        }
        return -1;
    }

    int lastIndexOf(const T& value) const {
        auto it = const_cast<Derived&>(self()).listIterator();
        for (it.toEnd(); it.hasPrevious();)
            if (it.previous() == value) return it.nextIndex();
        return -1;
    }

protected:
    AbstractSequentialList() = default;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    auto at(int index) {
        auto it = self().listIterator();
        for (int i = 0; i < index; ++i) it.next();
        return it;
    }
};

}  // namespace util
