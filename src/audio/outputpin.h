// A module's output: owns the data object its module rewrites every block. Inputs connect to
// that object; disconnecting the output detaches every one of them.
#pragma once

#include <memory>

#include "audio/audiodata.h"
#include "audio/pin.h"
#include "audio/types.h"

namespace audio {

class OutputPin final : public Pin {
public:
    // Appends the new pin to module's outputs and creates its data object (none for types that
    // carry no data, such as INTEGER and VOID). unit and range: as Pin's.
    OutputPin(AudioModule& module, std::string name, AudioDataType outputType, const char* unit = "",
              const char* range = "");
    // Detaches every listener so that no input keeps a pointer to the dying data.
    ~OutputPin() override;

    // Output pins forward to output pins of the same type.
    bool canForward(const Pin& target) const override;
    std::string typeDisplay() const override { return typeName(outputType); }
    void disconnect() override;

    const AudioDataType outputType;

private:
    std::unique_ptr<AudioData> owned_;
};

}  // namespace audio
