// The declaration of one module parameter: its name, its value type and the default that the
// module applies when it is built.
#pragma once

#include <string>

#include "audio/parameters.h"
#include "audio/types.h"

namespace audio {

struct ParameterInfo {
    std::string name;
    AudioParameterType type = AudioParameterType::INTEGER;
    Parameter defaultValue;
};

}  // namespace audio
