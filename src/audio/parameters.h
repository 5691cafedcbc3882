// A module parameter value: a tagged integer, float or string, with the parser that turns an
// argument text into the narrowest of the three.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "audio/types.h"

namespace audio {

struct Parameter {
    AudioParameterType type = AudioParameterType::INTEGER;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;

    static Parameter integer(std::int32_t v) { return {AudioParameterType::INTEGER, v, 0.0f, {}}; }
    static Parameter real(float v) { return {AudioParameterType::FLOAT, 0, v, {}}; }
    static Parameter string(std::string v) { return {AudioParameterType::STRING, 0, 0.0f, std::move(v)}; }

    // INTEGER if the whole text is an integer that fits 32 bits, else FLOAT if the whole text is a
    // number, else STRING holding the text.
    static Parameter parse(std::string_view text);

    // The value as text: "3", "0.25", or the string itself.
    std::string toString() const;

    bool operator==(const Parameter&) const = default;
};

}  // namespace audio
