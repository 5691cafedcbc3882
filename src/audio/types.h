// Type codes of the engine: the bit flags that say what an output produces and what an input
// accepts, and the types of module parameter values, with the display names used in messages.
#pragma once

#include <cstdint>
#include <string>

namespace audio {

// One bit per kind of data; a pin's accepted types are an AudioDataTypeSet of these bits.
enum class AudioDataType : std::int32_t {
    FLOAT = 1,
    INTEGER = 2,
    AUDIO = 4,
    STEREO = 8,
    MESSAGE = 16,
    VOID = 32,  // in an input's set: the input may stay unconnected
};

using AudioDataTypeSet = std::int32_t;

constexpr AudioDataTypeSet bits(AudioDataType type) { return static_cast<AudioDataTypeSet>(type); }
constexpr AudioDataTypeSet operator|(AudioDataType a, AudioDataType b) { return bits(a) | bits(b); }
constexpr AudioDataTypeSet operator|(AudioDataTypeSet a, AudioDataType b) { return a | bits(b); }

// "float", "integer", ... for a single bit; "error" for anything else.
std::string typeName(std::int32_t type);
inline std::string typeName(AudioDataType type) { return typeName(bits(type)); }

// The names of the set's bits in increasing bit order joined by " | "; "" for the empty set.
std::string typeSetName(AudioDataTypeSet set);

enum class AudioParameterType : std::int32_t {
    INTEGER = 0,
    STRING = 1,
    FLOAT = 2,
};

// "INTEGER", "STRING", "FLOAT"; any unknown code reads as "STRING".
std::string parameterTypeName(std::int32_t type);
inline std::string parameterTypeName(AudioParameterType type) {
    return parameterTypeName(static_cast<std::int32_t>(type));
}

}  // namespace audio
