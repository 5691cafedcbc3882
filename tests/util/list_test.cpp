// Behaviour shared by both lists, run against each of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "util/geometry/vec2.h"
#include "util/linkedlist.h"
#include "util/vector.h"

// Checked while compiling, so a list or iterator that loses part of the shared interface stops the
// build before any test runs.
static_assert(util::List<util::Vector<int>> && util::List<util::LinkedList<std::string>>);
static_assert(util::ListIterator<util::Vector<int>::VectorIterator, int>);
static_assert(util::ListIterator<util::LinkedList<int>::LinkedListIterator, int>);
// A forward iterator must also be default constructible and comparable, and a copy of it must be
// able to walk the same path again.
static_assert(std::forward_iterator<util::LinkedList<int>::Walker<true>>);

namespace {

// Copies the elements by way of begin() and end() of a const list, so each comparison below also
// exercises const iteration and its order.
template <class L>
std::vector<int> contents(const L& list) {
    return std::vector<int>(list.begin(), list.end());
}

// Wraps a list template in an ordinary type, because ::testing::Types takes types and not
// templates. Of<T> then gives that list for an element type T.
template <template <class> class L>
struct Kind {
    template <class T>
    using Of = L<T>;
};

// The tests derive from this template, so its names depend on K there and are reached as typename
// TestFixture::Ints, or as TestFixture::template Of<T> for other element types.
template <class K>
class ListBehaviour : public ::testing::Test {
protected:
    template <class T>
    using Of = typename K::template Of<T>;
    using Ints = Of<int>;
};

using Kinds = ::testing::Types<Kind<util::Vector>, Kind<util::LinkedList>>;
// Runs each typed test once per kind, so an expectation below must hold for both lists.
TYPED_TEST_SUITE(ListBehaviour, Kinds);

}  // namespace

TYPED_TEST(ListBehaviour, PositionalOperations) {
    typename TestFixture::Ints list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.add(10));
    list.add(20);
    list.add(30);
    // Covers the front, the middle and the end: {10, 20, 30} becomes {5, 10, 20, 30}, then 25 goes
    // in before 30 at index 3, and index 5 equals the size, which appends.
    EXPECT_TRUE(list.insert(5, 0));
    EXPECT_TRUE(list.insert(25, 3));
    EXPECT_TRUE(list.insert(35, 5));
    EXPECT_EQ(contents(list), (std::vector<int>{5, 10, 20, 25, 30, 35}));
    EXPECT_EQ(list.size(), 6);
    EXPECT_FALSE(list.isEmpty());

    EXPECT_EQ(list.get(3), 25);
    // set returns the value it replaces, not the new one.
    EXPECT_EQ(list.set(3, 26), 25);
    EXPECT_EQ(list.get(3), 26);
    EXPECT_EQ(list.removeAt(0), 5);
    // Each index counts in the list as the removal before left it: {10, 20, 26, 30, 35} has 35 at
    // index 4, and then 20 is at index 1.
    EXPECT_EQ(list.removeAt(4), 35);
    EXPECT_EQ(list.removeAt(1), 20);
    EXPECT_EQ(contents(list), (std::vector<int>{10, 26, 30}));
}

TYPED_TEST(ListBehaviour, SearchAndRemoveByValue) {
    typename TestFixture::Ints empty;
    // A value that isn't found gives -1 or false, on an empty list just as on a filled one.
    EXPECT_EQ(empty.indexOf(1), -1);
    EXPECT_EQ(empty.lastIndexOf(1), -1);
    EXPECT_FALSE(empty.contains(1));
    EXPECT_FALSE(empty.remove(1));

    typename TestFixture::Ints list{7, 8, 7, 9};
    EXPECT_EQ(list.indexOf(7), 0);
    EXPECT_EQ(list.lastIndexOf(7), 2);
    EXPECT_EQ(list.indexOf(9), 3);
    EXPECT_EQ(list.lastIndexOf(8), 1);
    EXPECT_EQ(list.indexOf(4), -1);
    EXPECT_TRUE(list.contains(9));
    EXPECT_FALSE(list.contains(4));

    EXPECT_FALSE(list.remove(4));
    EXPECT_EQ(contents(list), (std::vector<int>{7, 8, 7, 9}));
    EXPECT_TRUE(list.remove(7));  // the first one only
    EXPECT_EQ(contents(list), (std::vector<int>{8, 7, 9}));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    list.add(1);
    EXPECT_EQ(contents(list), (std::vector<int>{1}));
}

TYPED_TEST(ListBehaviour, BulkOperations) {
    typename TestFixture::Ints list{1, 2};
    const util::LinkedList<int> linked{3, 4};
    const util::Vector<int> vector{5, 6};
    const int plain[] = {7, 8};
    EXPECT_TRUE(list.addAll(linked));
    EXPECT_TRUE(list.addAll(vector));
    EXPECT_TRUE(list.addAll(plain));
    EXPECT_EQ(contents(list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(list.containsAll(vector));
    // One missing value is enough: 1 is in the list, 9 is not.
    EXPECT_FALSE(list.containsAll(util::Vector<int>{1, 9}));
    EXPECT_EQ(list.toArray(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Every element is tried even after a miss; the result says whether all were found.
    EXPECT_FALSE(list.removeAll(util::Vector<int>{2, 42, 7}));
    EXPECT_EQ(contents(list), (std::vector<int>{1, 3, 4, 5, 6, 8}));
    EXPECT_TRUE(list.removeAll(linked));
    EXPECT_EQ(contents(list), (std::vector<int>{1, 5, 6, 8}));

    // A list added to or removed from itself works on a snapshot.
    EXPECT_TRUE(list.addAll(list));
    // Without the snapshot the source would grow along with the target. With it, just the four
    // original elements are appended.
    EXPECT_EQ(contents(list), (std::vector<int>{1, 5, 6, 8, 1, 5, 6, 8}));
    // The snapshot holds each value twice. The result is true only if all eight find an element to
    // remove, so one occurrence goes at a time.
    EXPECT_TRUE(list.removeAll(list));
    EXPECT_TRUE(list.isEmpty());
}

// Strings are shown without quotes, so an element containing a comma can't be told from two
// elements. A float without a fraction shows no decimal point, and a vector uses its own form in
// parentheses.
TYPED_TEST(ListBehaviour, TextForm) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {typename TestFixture::Ints{}.toString(), "[]"},
        {typename TestFixture::Ints{1, 2, 3}.toString(), "[1, 2, 3]"},
        {typename TestFixture::Ints{-4}.toString(), "[-4]"},
        {typename TestFixture::template Of<float>{0.5f, 2.0f}.toString(), "[0.5, 2]"},
        {typename TestFixture::template Of<std::string>{"a", "b c"}.toString(), "[a, b c]"},
        {typename TestFixture::template Of<util::geometry::vec2i>{{1, 2}}.toString(), "[(1 2)]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TYPED_TEST(ListBehaviour, ForEachStopsAtFirstNonZeroResult) {
    typename TestFixture::Ints list{1, 2, 3, 4};
    std::vector<int> visited;
    const int result = list.forEach([&](int& value) {
        visited.push_back(value);
        // The nonzero result ends the walk and becomes the result of forEach, so 3 and 4 are not
        // visited. A walk that reaches the end gives 0.
        return value == 2 ? 42 : 0;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(visited, (std::vector<int>{1, 2}));

    // The callback gets the elements themselves.
    EXPECT_EQ(list.forEach([](int& value) { return value *= 10, 0; }), 0);
    EXPECT_EQ(contents(list), (std::vector<int>{10, 20, 30, 40}));
}

// The cursor stands between elements, and the two indices name its neighbours. At the start
// previousIndex is therefore -1, and at the end nextIndex equals the size.
TYPED_TEST(ListBehaviour, IteratorWalksBothWays) {
    typename TestFixture::Ints list{1, 2, 3};
    auto it = list.listIterator();
    EXPECT_FALSE(it.hasPrevious());
    EXPECT_EQ(it.previousIndex(), -1);
    std::vector<int> forward;
    while (it.hasNext()) forward.push_back(it.next());
    EXPECT_EQ(forward, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(it.nextIndex(), 3);

    auto back = list.listIterator();
    // Puts the cursor behind the last element, so that previous() returns 3 first.
    back.toEnd();
    EXPECT_EQ(back.nextIndex(), 3);
    EXPECT_EQ(back.previousIndex(), 2);
    std::vector<int> backward;
    while (back.hasPrevious()) backward.push_back(back.previous());
    EXPECT_EQ(backward, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(back.nextIndex(), 0);

    typename TestFixture::Ints empty;
    auto none = empty.iterator();
    EXPECT_FALSE(none.hasNext());
    none.toEnd();
    EXPECT_FALSE(none.hasPrevious());
}

TYPED_TEST(ListBehaviour, IteratorEditsInPlace) {
    typename TestFixture::Ints list{1, 2, 3, 4, 5, 6};
    // Removing while walking forward visits every element once.
    std::vector<int> visited;
    for (auto it = list.iterator(); it.hasNext();) {
        const int value = it.next();
        visited.push_back(value);
        // The removed element lies behind the cursor, so the position must move down with the
        // elements that follow. Otherwise removing 2 would make the walk skip 3.
        if (value % 2 == 0) it.remove();
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(contents(list), (std::vector<int>{1, 3, 5}));

    // Walking backward, remove and set act on the element just returned.
    auto back = list.listIterator();
    back.toEnd();
    back.remove();  // nothing returned yet: no effect
    EXPECT_EQ(back.previous(), 5);
    // set leaves the cursor where it is, before the changed element, so the next step back returns
    // 3.
    back.set(50);
    EXPECT_EQ(back.previous(), 3);
    back.remove();
    back.remove();  // already removed: no effect
    // After a backward step the removed element lay ahead of the cursor, so the position stays: 3
    // was at index 1, and 50 has taken its place.
    EXPECT_EQ(back.nextIndex(), 1);
    EXPECT_EQ(back.previous(), 1);
    EXPECT_FALSE(back.hasPrevious());
    EXPECT_EQ(contents(list), (std::vector<int>{1, 50}));

    // add inserts before the cursor; the following next() is unaffected.
    auto it = list.listIterator();
    it.add(0);
    // The new 0 is behind the cursor, which raises the index from 0 to 1.
    EXPECT_EQ(it.nextIndex(), 1);
    EXPECT_EQ(it.next(), 1);
    it.add(7);
    EXPECT_EQ(it.next(), 50);
    // At the end add appends, and the cursor stays behind the new element, so there is still
    // nothing to visit.
    it.add(99);
    EXPECT_FALSE(it.hasNext());
    EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 7, 50, 99}));
    EXPECT_EQ(list.size(), 5);
}

// The use count shows how many copies are alive: one for the local pointer and one per element of
// each living list. An element dropped too late or not at all would change it.
TYPED_TEST(ListBehaviour, OwnsItsElements) {
    auto shared = std::make_shared<int>(1);
    {
        typename TestFixture::template Of<std::shared_ptr<int>> list;
        for (int i = 0; i < 40; ++i) list.add(shared);
        list.removeAt(3);
        // All elements hold the same pointer and compare equal, yet only one goes, leaving 40 - 2
        // = 38.
        list.remove(shared);
        auto copy = list;
        EXPECT_EQ(shared.use_count(), 1 + 2 * 38);
        auto moved = std::move(copy);
        EXPECT_EQ(moved.size(), 38);
        // Moving hands the elements over, so the count stays at 77 instead of growing by 38.
        EXPECT_EQ(shared.use_count(), 1 + 2 * 38);
        list.clear();
        // clear must release its elements at once, not when the list is destroyed. The 38 in the
        // moved list remain.
        EXPECT_EQ(shared.use_count(), 1 + 38);
    }
    EXPECT_EQ(shared.use_count(), 1);

    // Move-only elements are fine too: a list can own what it holds.
    typename TestFixture::template Of<std::unique_ptr<int>> owners;
    owners.add(std::make_unique<int>(1));
    owners.insert(std::make_unique<int>(0), 0);
    // The pointer is moved out of the list, so the caller owns it and the element at index 0 is
    // untouched.
    std::unique_ptr<int> taken = owners.removeAt(1);
    EXPECT_EQ(*taken, 1);
    EXPECT_EQ(*owners.get(0), 0);
}
