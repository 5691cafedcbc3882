// Feeding messages to a module by hand: a message ring with no owning module, connected to the
// module's message input and refilled before each block, as a patch's timed messages are.
#pragma once

#include <initializer_list>

#include "audio/audiodata.h"
#include "audio/inputpin.h"
#include "audio/message.h"

namespace support {

struct MessageFeed {
    audio::MessageData data;

    explicit MessageFeed(audio::InputPin& pin) { pin.connect(&data); }
    // Replaces the ring's content with `messages` for the next block.
    void set(std::initializer_list<audio::Message> messages) {
        data.clear();
        for (const audio::Message& m : messages) data.push(m);
    }
};

inline audio::Message plain(audio::Message::Type type) { return audio::Message::withInts(type, 0, 0); }

}  // namespace support
