// The declaration of one module parameter: its name, its value type, the default that the
// module applies when it is built, and for people (docs/modules.md) its unit and range.
#pragma once

#include <string>

#include "audio/parameters.h"
#include "audio/types.h"

namespace audio {

struct ParameterInfo {
    std::string name;
    AudioParameterType type = AudioParameterType::INTEGER;
    Parameter defaultValue;
    std::string unit;   // what the value counts ("ms", "channels"); empty for a plain number
    std::string range;  // the values the module accepts, as a reader would write them
};

}  // namespace audio
