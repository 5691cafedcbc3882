// Output pins and the data objects they own.
#include "audio/outputpin.h"

#include <vector>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"

namespace audio {

OutputPin::OutputPin(AudioModule& module, std::string name, AudioDataType outputType, const char* unit,
                     const char* range)
    : Pin(module, std::move(name), unit, range),
      outputType(outputType),
      owned_(AudioDataFactory::create(outputType, this)) {
    data_.store(owned_.get(), std::memory_order_release);
    module.outputs.push_back(this);
}

OutputPin::~OutputPin() {
    if (owned_) {
        // Inputs forwarded to this pin's data are reached through its listeners too.
        const std::vector<InputPin*> listeners = owned_->listeners;
        for (InputPin* input : listeners) {
            if (input->source() == owned_.get()) input->disconnect();
            owned_->removeListener(input);
        }
    }
}

bool OutputPin::canForward(const Pin& target) const {
    const auto* output = dynamic_cast<const OutputPin*>(&target);
    return output != nullptr && output->outputType == outputType;
}

void OutputPin::disconnect() {
    // The pin's own data, not its source: an output that forwards to another must not detach the
    // listeners of the pin it stands for, which belong to that pin's module.
    if (!owned_) return;
    // Disconnecting edits the list, so work on a copy.
    const std::vector<InputPin*> listeners = owned_->listeners;
    for (InputPin* input : listeners) input->disconnect();
}

}  // namespace audio
