#include <gtest/gtest.h>

#include "util/vector.h"

namespace {

// Counts up to `count`, then removes from the front back down to each `count` of the table.
struct CapacityStep {
    int count, capacity;
};

}  // namespace

TEST(Vector, CapacityGrowsToTwiceAndOne) {
    util::Vector<int> vector;
    EXPECT_EQ(vector.capacity(), 16);
    // clang-format off
    const CapacityStep growth[] = {
        {1, 16},
        {16, 16},
        {17, 33},
        {33, 33},
        {34, 67},
        {67, 67},
        {68, 135},
    };
    // clang-format on
    for (const CapacityStep& step : growth) {
        while (vector.size() < step.count) vector.add(vector.size());
        EXPECT_EQ(vector.capacity(), step.capacity) << "count " << step.count;
    }
    for (int i = 0; i < vector.size(); ++i) ASSERT_EQ(vector.get(i), i);
}

TEST(Vector, CapacityShrinksWhenLessThanHalfIsUsed) {
    // Shrinks on a removal when count * 2 + 1 (count before the removal) is below the capacity:
    // at 33 that is the removal from 15 to 14, not the one down to 16.
    util::Vector<int> vector;
    for (int i = 0; i < 17; ++i) vector.add(i);
    ASSERT_EQ(vector.capacity(), 33);
    // clang-format off
    const CapacityStep shrink[] = {
        {16, 33},
        {15, 33},
        {14, 16},
        {8, 16},
        {7, 16},
        {6, 7},
        {2, 7},
        {1, 3},
        {0, 3},
    };
    // clang-format on
    for (const CapacityStep& step : shrink) {
        while (vector.size() > step.count) vector.removeAt(0);
        EXPECT_EQ(vector.capacity(), step.capacity) << "count " << step.count;
        for (int i = 0; i < vector.size(); ++i) ASSERT_EQ(vector.get(i), 17 - vector.size() + i);
    }

    // remove by value shrinks the same way.
    util::Vector<int> byValue;
    for (int i = 0; i < 17; ++i) byValue.add(i);
    byValue.remove(0);
    byValue.remove(1);
    EXPECT_EQ(byValue.capacity(), 33);
    byValue.remove(2);
    EXPECT_EQ(byValue.capacity(), 16);
}

TEST(Vector, ClearDropsTheStorage) {
    util::Vector<int> vector{1, 2, 3};
    vector.clear();
    EXPECT_EQ(vector.capacity(), 0);
    EXPECT_EQ(vector.size(), 0);
    // clang-format off
    const CapacityStep regrowth[] = {
        {1, 1},
        {2, 3},
        {4, 7},
        {8, 15},
        {16, 31},
    };
    // clang-format on
    for (const CapacityStep& step : regrowth) {
        while (vector.size() < step.count) vector.insert(vector.size(), 0);
        EXPECT_EQ(vector.capacity(), step.capacity) << "count " << step.count;
    }
    EXPECT_EQ(vector.get(0), 15);
    EXPECT_EQ(vector.get(15), 0);
}

TEST(Vector, RequestedCapacityRoundsUpToAPowerOfTwo) {
    // clang-format off
    struct Case {
        int requested, capacity;
    } cases[] = {
        {0, 1},
        {1, 1},
        {5, 8},
        {16, 16},
        {17, 32},
        {1000, 1024},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(util::Vector<int>(c.requested).capacity(), c.capacity) << c.requested;
    EXPECT_THROW(util::Vector<int>((1 << 30) + 1), util::Error);
    EXPECT_THROW(util::Vector<int>(-1), util::Error);
}

TEST(Vector, CopiesAreIndependent) {
    util::Vector<int> original{1, 2, 3};
    util::Vector<int> copy = original;
    copy.set(0, 9);
    copy.add(4);
    EXPECT_EQ(original.toString(), "[1, 2, 3]");
    EXPECT_EQ(copy.toString(), "[9, 2, 3, 4]");
    original = copy;
    EXPECT_EQ(original.toString(), "[9, 2, 3, 4]");
    int sum = 0;
    for (int value : original) sum += value;
    EXPECT_EQ(sum, 18);
}
