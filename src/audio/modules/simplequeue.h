// A message source fed from outside the graph: another thread posts messages, and the next block
// delivers them on CMD in the order posted. The pending messages sit in a private ring guarded
// by a private lock, because the module's own lock is held by the audio thread for the whole
// process step.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "audio/audiodata.h"
#include "audio/audiomodule.h"
#include "audio/message.h"
#include "audio/outputpin.h"
#include "audio/spinlock.h"

namespace audio::modules {

class SimpleQueue : public AudioModule {
public:
    SimpleQueue();

    void process() override;

    // Any thread: queues the messages, in order, for the next block. Like any message ring the
    // queue holds at most 15 messages; what does not fit is dropped.
    void post(std::span<const Message> messages);
    void post(std::initializer_list<Message> messages) { post(std::span(messages.begin(), messages.size())); }

    // The messages posted since the previous block; empty otherwise.
    OutputPin cmd{*this, "CMD", AudioDataType::MESSAGE, "", "the messages posted since the last block, at most 15"};

protected:
    explicit SimpleQueue(std::string className);

private:
    SpinLock pendingLock_;
    MessageData pending_;  // guarded by pendingLock_
};

}  // namespace audio::modules
