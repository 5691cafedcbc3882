// A module's input: reads the data object of an output it is connected to and is registered with
// that object as a listener. Its accepted set says which data types may be connected; VOID in it
// means the module also runs with the input left unconnected.
#pragma once

#include "audio/pin.h"
#include "audio/types.h"

namespace audio {

class InputPin final : public Pin {
public:
    // Appends the new pin to module's inputs. unit and range: as Pin's.
    InputPin(AudioModule& module, std::string name, AudioDataTypeSet accepted, const char* unit = "",
             const char* range = "");
    // Leaves the listener list of its source so that nothing points at a dead pin.
    ~InputPin() override;

    // Input pins forward to input pins whose accepted sets share a type.
    bool canForward(const Pin& target) const override;
    // The type of the connected data, or the accepted set when unconnected.
    std::string typeDisplay() const override;
    void disconnect() override { connect(nullptr); }

    // Connects to `data` (none detaches). Raises BadInputTypeError, leaving the pin as it was, if
    // the data's type is not accepted.
    void connect(AudioData* data);

    // Called by a data object being destroyed while this pin still reads it: the pin ends up
    // unconnected. The listener list is the dying object's own business.
    void sourceGone(AudioData* data);

    // Satisfied: connected, or allowed to stay unconnected.
    bool satisfied() const { return (accepted & bits(AudioDataType::VOID)) != 0 || source() != nullptr; }

    const AudioDataTypeSet accepted;
};

}  // namespace audio
