// Connecting and disconnecting inputs: the data pointer changes under the module's lock so that
// a process step never sees it half-way, the listener lists outside it (the audio thread does not
// read them).
#include "audio/inputpin.h"

#include <mutex>

#include "audio/audiodata.h"
#include "audio/audiomodule.h"
#include "audio/errors.h"

namespace audio {

InputPin::InputPin(AudioModule& module, std::string name, AudioDataTypeSet accepted, const char* unit,
                   const char* range)
    : Pin(module, std::move(name), unit, range), accepted(accepted) {
    module.inputs.push_back(this);
}

InputPin::~InputPin() {
    if (AudioData* d = source()) d->removeListener(this);
}

bool InputPin::canForward(const Pin& target) const {
    const auto* input = dynamic_cast<const InputPin*>(&target);
    return input != nullptr && (input->accepted & accepted) != 0;
}

std::string InputPin::typeDisplay() const {
    if (const AudioData* d = source()) return typeName(d->type);
    return typeSetName(accepted);
}

void InputPin::connect(AudioData* d) {
    if (d != nullptr && (bits(d->type) & accepted) == 0) {
        throw BadInputTypeError(module().className(), name(), typeSetName(accepted));
    }
    if (AudioData* old = source()) old->removeListener(this);
    {
        std::lock_guard guard(module().lock);
        data_.store(d, std::memory_order_release);
    }
    if (AudioData* now = source()) now->addListener(this);
}

void InputPin::sourceGone(AudioData* d) {
    // No module lock: the object may die while its owner holds its own lock (pins rebuilt), and
    // the pin may belong to that same module. A step reading the object now is a fault of the
    // caller whether or not the pointer is cleared under the lock.
    AudioData* expected = d;
    data_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

}  // namespace audio
