// Message queues fed from outside the graph: posted messages come out on the next block in order
// and only once, a flood keeps the first 15, and posting from another thread while blocks run
// loses nothing that fits.
#include "audio/modules/simplequeue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "audio/modulefactory.h"
#include "audio/modules/bang.h"

namespace audio::modules {
namespace {

std::vector<std::int32_t> delivered(const SimpleQueue& q) {
    std::vector<std::int32_t> notes;
    static_cast<const MessageData&>(*q.cmd.data()).forEach([&](const Message& m) { notes.push_back(m.aInt()); });
    return notes;
}

TEST(SimpleQueue, DeliversPostedMessagesOnceInOrder) {
    for (const char* name : {"SimpleQueue", "Bang"}) {
        SCOPED_TRACE(name);
        const auto module = ModuleFactory::create(name);
        auto& q = static_cast<SimpleQueue&>(*module);
        EXPECT_EQ(q.label(), name);
        q.processBlock(0);
        EXPECT_TRUE(delivered(q).empty());
        q.post({Message::withInts(Message::NOTE_ON, 60, 100), Message::withInts(Message::NOTE_ON, 64, 100)});
        q.post({Message::withInts(Message::NOTE_OFF, 60)});
        q.processBlock(1);
        EXPECT_EQ(delivered(q), (std::vector<std::int32_t>{60, 64, 60}));
        q.processBlock(2);
        EXPECT_TRUE(delivered(q).empty()) << "delivered once";
    }
}

TEST(SimpleQueue, AFloodKeepsTheFirstFifteen) {
    SimpleQueue q;
    std::vector<Message> flood;
    for (int i = 0; i < 40; ++i) flood.push_back(Message::withInts(Message::NOTE_ON, i, 1));
    q.post(flood);
    q.processBlock(0);
    std::vector<std::int32_t> expected;
    for (int i = 0; i < 15; ++i) expected.push_back(i);
    EXPECT_EQ(delivered(q), expected);
    q.processBlock(1);
    EXPECT_TRUE(delivered(q).empty()) << "the dropped ones do not come later";
}

TEST(SimpleQueue, PostingWhileBlocksRunLosesNothingThatFits) {
    SimpleQueue q;
    constexpr int COUNT = 20000;
    std::atomic<int> consumed{0};
    std::thread poster([&] {
        for (int i = 0; i < COUNT; ++i) {
            // Never more than 10 pending, so nothing can be dropped.
            while (i - consumed.load() >= 10) std::this_thread::yield();
            q.post({Message::withInts(Message::NOTE_ON, i, 1)});
        }
    });
    std::vector<std::int32_t> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int t = 0; static_cast<int>(seen.size()) < COUNT && std::chrono::steady_clock::now() < deadline; ++t) {
        q.processBlock(t);
        for (std::int32_t n : delivered(q)) seen.push_back(n);
        consumed.store(static_cast<int>(seen.size()));
        if (delivered(q).empty()) std::this_thread::yield();
    }
    consumed.store(COUNT);  // releases the poster whatever happened
    poster.join();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i) ASSERT_EQ(seen[i], i);
}

}  // namespace
}  // namespace audio::modules
