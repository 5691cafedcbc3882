// The walking protocols of the program's lists: an `Iterator` goes forward (hasNext / next), a
// `ListIterator` also goes back, knows its position and edits the list in place. Both are
// concepts; `Vector::VectorIterator` and `LinkedList::LinkedListIterator` model them.
#pragma once

#include <concepts>

namespace util {

template <class I, class T>
concept Iterator = requires(I it) {
    { it.hasNext() } -> std::convertible_to<bool>;
    { it.next() } -> std::convertible_to<T&>;
};

// The cursor stands between two elements. `next` / `previous` return the element they step
// over and remember it as the last returned one, the element `remove` and `set` act on. `add`
// inserts before the cursor (the next `next` is unaffected). `toEnd` moves past the last element
// to walk backwards.
template <class I, class T>
concept ListIterator = Iterator<I, T> && requires(I it, T value) {
    { it.hasPrevious() } -> std::convertible_to<bool>;
    { it.previous() } -> std::convertible_to<T&>;
    { it.nextIndex() } -> std::convertible_to<int>;
    { it.previousIndex() } -> std::convertible_to<int>;
    it.toEnd();
    it.add(value);
    it.remove();
    it.set(value);
};

}  // namespace util
