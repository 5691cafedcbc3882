// Hands the posted messages to the graph once per block.
#include "audio/modules/simplequeue.h"

#include <mutex>

namespace audio::modules {

// Carries messages from a posting thread into the graph: post() appends them to a pending ring,
// and process() moves the ring's content to CMD once per block, both under the same lock.
SimpleQueue::SimpleQueue() : SimpleQueue("SimpleQueue") {}

SimpleQueue::SimpleQueue(std::string className) : AudioModule(std::move(className)) { applyDefaults(); }

void SimpleQueue::post(std::span<const Message> messages) {
    std::lock_guard guard(pendingLock_);
    for (const Message& m : messages) pending_.push(m);
}

void SimpleQueue::process() {
    auto& out = static_cast<MessageData&>(*cmd.data());
    // Cleared even when nothing is pending, so that the previous block's messages are not
    // delivered again.
    out.clear();
    // Held across both the copy and the clear: a message posted between them would be erased
    // undelivered.
    std::lock_guard guard(pendingLock_);
    pending_.forEach([&](const Message& m) { out.push(m); });
    pending_.clear();
}

}  // namespace audio::modules
