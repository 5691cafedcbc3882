// The operations every list of the program shares (`Collection`), and `AbstractCollection`,
// which writes the bulk ones once on top of a list's own add, remove and element walk, so a
// new list type only supplies those. `textOf` gives the text form of one element.
#pragma once

#include <concepts>
#include <cstdio>
#include <initializer_list>
#include <ranges>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace util {

template <class C>
concept Collection = std::ranges::input_range<C> && requires(C c, const C cc, std::ranges::range_value_t<C> value) {
    { cc.size() } -> std::convertible_to<int>;
    { cc.isEmpty() } -> std::convertible_to<bool>;
    { c.add(value) } -> std::convertible_to<bool>;
    { c.remove(value) } -> std::convertible_to<bool>;
    { cc.contains(value) } -> std::convertible_to<bool>;
    { cc.toString() } -> std::convertible_to<std::string>;
};

// Objects speak for themselves through toString (also through a pointer), numbers as "%g" or
// decimal, strings as they are.
template <class T>
std::string textOf(const T& value) {
    if constexpr (requires {
                      { value.toString() } -> std::convertible_to<std::string>;
                  }) {
        return value.toString();
    } else if constexpr (requires {
                             { value->toString() } -> std::convertible_to<std::string>;
                         }) {
        return value ? value->toString() : std::string("null");
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_floating_point_v<T>) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
        return buffer;
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string>) {
        return std::string(value);
    } else {
        std::ostringstream text;
        text << value;
        return text.str();
    }
}

template <class Derived, class T>
class AbstractCollection {
public:
    bool isEmpty() const { return self().size() == 0; }

    bool contains(const T& value) const {
        for (const T& element : self())
            if (element == value) return true;
        return false;
    }

    // Appends every element of `other` in its order; true only when every single add was.
    // Adding a list to itself appends one copy of what it held.
    template <std::ranges::input_range R>
    bool addAll(const R& other) {
        if (static_cast<const void*>(&other) == static_cast<const void*>(this)) {
            const Derived snapshot(self());
            return addEach(snapshot);
        }
        return addEach(other);
    }

    bool addAll(std::initializer_list<T> values) { return addEach(values); }

    template <std::ranges::input_range R>
    bool containsAll(const R& other) const {
        for (const auto& element : other)
            if (!contains(element)) return false;
        return true;
    }

    // Removes the first equal element for each element of `other`, all of them even after a
    // miss; true only when every single removal found its element.
    template <std::ranges::input_range R>
    bool removeAll(const R& other) {
        if (static_cast<const void*>(&other) == static_cast<const void*>(this)) {
            const Derived snapshot(self());
            return removeEach(snapshot);
        }
        return removeEach(other);
    }

    std::vector<T> toArray() const {
        std::vector<T> array;
        array.reserve(self().size());
        for (const T& element : self()) array.push_back(element);
        return array;
    }

    // Calls `callback` with each element, which it may change, in list order; stops at the first
    // non-zero result and returns it, else 0.
    template <class F>
    int forEach(F&& callback) {
        for (T& element : self()) {
            const int result = callback(element);
            if (result != 0) return result;
        }
        return 0;
    }

    // "[a, b, c]"; "[]" when empty.
    std::string toString() const {
        std::string text = "[";
        bool first = true;
        for (const T& element : self()) {
            if (!first) text += ", ";
            text += textOf(element);
            first = false;
        }
        return text + "]";
    }

protected:
    AbstractCollection() = default;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    template <class R>
    bool addEach(const R& other) {
        bool all = true;
        for (const auto& element : other) all = self().add(element) && all;
        return all;
    }

    template <class R>
    bool removeEach(const R& other) {
        bool all = true;
        for (const auto& element : other) all = self().remove(element) && all;
        return all;
    }
};

}  // namespace util
