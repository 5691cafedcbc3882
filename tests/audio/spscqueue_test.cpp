// SpscQueue: what one thread pushes the other pops whole and in order, the ring is full at
// CAPACITY - 1 items and refuses the next without losing any, and peek/drop take items in place.
#include "audio/spscqueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace audio {
namespace {

struct Item {
    std::uint64_t sequence = 0;
    std::uint64_t check = 0;  // a torn item would not match its sequence
};

TEST(SpscQueue, AnotherThreadsItemsArriveWholeAndInOrder) {
    SpscQueue<Item, 64> queue;
    constexpr std::uint64_t COUNT = 200000;
    std::thread producer([&] {
        for (std::uint64_t i = 0; i < COUNT;) {
            if (queue.push({i, ~i * 2654435761u}))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    std::uint64_t expected = 0;
    bool inOrder = true;
    while (expected < COUNT) {
        Item item;
        if (!queue.pop(item)) {
            std::this_thread::yield();
            continue;
        }
        inOrder = inOrder && item.sequence == expected && item.check == ~expected * 2654435761u;
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(queue.empty());
}

TEST(SpscQueue, HoldsOneLessThanItsCapacityAndRefusesMore) {
    SpscQueue<int, 8> queue;
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(queue.push(i)) << i;
    EXPECT_FALSE(queue.push(7));
    ASSERT_NE(queue.peek(), nullptr);
    EXPECT_EQ(*queue.peek(), 0);
    queue.drop();
    EXPECT_TRUE(queue.push(7));
    for (int i = 1; i < 8; ++i) {
        int item = -1;
        EXPECT_TRUE(queue.pop(item));
        EXPECT_EQ(item, i);
    }
    int none = -1;
    EXPECT_FALSE(queue.pop(none));
    EXPECT_EQ(queue.peek(), nullptr);
}

}  // namespace
}  // namespace audio
