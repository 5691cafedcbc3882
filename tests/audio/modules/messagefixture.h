// Feeding messages to a module by hand: a message ring with no owning module, connected to the
// module's message input and refilled before each block, as a patch's timed messages are.
#pragma once

#include <initializer_list>

#include "audio/audiodata.h"
#include "audio/inputpin.h"
#include "audio/message.h"

namespace audio::testing {

struct MessageFeed {
    MessageData data;

    explicit MessageFeed(InputPin& pin) { pin.connect(&data); }
    // Replaces the ring's content with `messages` for the next block.
    void set(std::initializer_list<Message> messages) {
        data.clear();
        for (const Message& m : messages) data.push(m);
    }
};

inline Message plain(Message::Type type) { return Message::withInts(type, 0, 0); }

}  // namespace audio::testing
