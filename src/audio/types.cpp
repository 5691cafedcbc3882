// Display names of the data and parameter type codes.
#include "audio/types.h"

namespace audio {

// Turns numeric type codes into the words used in messages; typeSetName builds its text by passing
// typeName one bit at a time.
std::string typeName(std::int32_t type) {
    switch (type) {
    case 1: return "float";
    case 2: return "integer";
    case 4: return "audio";
    case 8: return "stereo";
    case 16: return "message";
    case 32: return "void";
    default: return "error";
    }
}

std::string typeSetName(AudioDataTypeSet set) {
    std::string result;
    for (int bit = 0; bit < 32; ++bit) {
        const std::int32_t flag = static_cast<std::int32_t>(std::uint32_t{1} << bit);
        // Bits without a name still show up: 5 gives "float | audio", while 65 gives "float |
        // error".
        if ((set & flag) == 0) continue;
        if (!result.empty()) result += " | ";
        result += typeName(flag);
    }
    return result;
}

std::string parameterTypeName(std::int32_t type) {
    switch (type) {
    case 0: return "INTEGER";
    case 2: return "FLOAT";
    default: return "STRING";
    }
}

}  // namespace audio
