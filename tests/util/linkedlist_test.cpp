/*
 * Checks that elements of a linked list keep their address while others are added or removed, and
 * that a copy has elements of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/linkedlist.h"

TEST(LinkedList, EndsAndStableAddresses) {
    util::LinkedList<std::string> list;
    list.add("b");
    list.addFirst("a");
    list.add("c");
    EXPECT_EQ(list.first(), "a");
    EXPECT_EQ(list.last(), "c");
    const std::string* middle = &list.get(1);
    for (int i = 0; i < 100; ++i) list.add("x");
    list.removeAt(0);
    EXPECT_EQ(middle, &list.first());  // other elements never move
    EXPECT_EQ(*middle, "b");

    util::LinkedList<std::string> copy = list;
    copy.first() = "changed";
    EXPECT_EQ(list.first(), "b");
    list = std::move(copy);
    EXPECT_EQ(list.first(), "changed");
    // 3 + 100 added, 1 removed.
    EXPECT_EQ(list.size(), 102);
}
