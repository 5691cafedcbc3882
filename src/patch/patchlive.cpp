// The parts of a patch that live playing needs beyond the offline render: the block steps one by
// one, the music moved to a position, and the message input the keyboard plays into.
#include <cstdint>

#include "audio/constants.h"
#include "audio/inputpin.h"
#include "patch/patch.h"

namespace patch {

void Patch::clearQueues() {
    for (auto& [name, queue] : queues_) queue->clear();
}

void Patch::advanceTracks() {
    for (auto& [name, track] : tracks_) track->advance();
}

audio::MessageData& Patch::messageInput(const std::string& ref) {
    // Without a dot, find() gives npos and substr(0, npos) takes the whole reference as the name.
    const std::size_t dot = ref.find('.');
    const std::string name = ref.substr(0, dot);
    const auto found = modules_.find(name);
    if (found == modules_.end()) throw PatchError(file_, "no instance named '" + name + "' to play from the keys");
    audio::InputPin* input = nullptr;
    if (dot != std::string::npos) {
        try {
            input = &found->second->input(ref.substr(dot + 1));
        } catch (const util::Error& e) {
            // Rethrown as a PatchError so that the message names the patch file.
            throw PatchError(file_, e.what());
        }
    } else {
        // With no pin named, the first input that accepts messages is taken, in the order of the
        // module's inputs.
        for (audio::InputPin* pin : found->second->inputs) {
            if ((pin->accepted & audio::bits(audio::AudioDataType::MESSAGE)) != 0) {
                input = pin;
                break;
            }
        }
        if (input == nullptr) throw PatchError(file_, "'" + name + "' has no message input to play from the keys");
    }
    // Keyed by the pin's own name, so INSTANCE and INSTANCE.PIN reach the same queue. operator[]
    // adds an empty entry for a new key; each failure below erases it, because clearQueues()
    // dereferences every entry.
    auto& queue = queues_[name + "." + input->name()];
    if (!queue) {
        if (input->source() != nullptr) {
            queues_.erase(name + "." + input->name());
            throw PatchError(file_, name + "." + input->name() + " is fed by another module; the keys need it free");
        }
        // Stored only once connected; if connect() throws, `fresh` frees the queue.
        auto fresh = std::make_unique<audio::MessageData>();
        try {
            input->connect(fresh.get());
        } catch (const util::Error& e) {
            queues_.erase(name + "." + input->name());
            throw PatchError(file_, e.what());
        }
        // Moving the pointer leaves the MessageData where it is, so the address given to connect()
        // still holds.
        queue = std::move(fresh);
    } else if (input->source() != queue.get()) {
        // A queue exists for this pin, but the pin now reads from another source, so messages
        // pushed here would not reach it.
        throw PatchError(file_, name + "." + input->name() + " is fed by another module; the keys need it free");
    }
    return *queue;
}

}  // namespace patch
