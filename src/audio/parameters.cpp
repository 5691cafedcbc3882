// Parsing and printing of parameter values.
#include "audio/parameters.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace audio {

Parameter Parameter::parse(std::string_view text) {
    const std::string s(text);
    // strtol/strtof skip leading blanks; a number written with blanks around it is not a number.
    if (!s.empty() && !std::isspace(static_cast<unsigned char>(s.front()))) {
        char* end = nullptr;
        errno = 0;
        const long i = std::strtol(s.c_str(), &end, 10);
        if (*end == '\0' && errno == 0 && i >= INT32_MIN && i <= INT32_MAX)
            return integer(static_cast<std::int32_t>(i));
        errno = 0;
        const float f = std::strtof(s.c_str(), &end);
        // inf and nan would poison whatever the parameter drives: they stay text.
        if (*end == '\0' && errno == 0 && std::isfinite(f)) return real(f);
    }
    return string(s);
}

std::string Parameter::toString() const {
    switch (type) {
    case AudioParameterType::INTEGER: return std::to_string(intValue);
    case AudioParameterType::FLOAT: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(floatValue));
        return buffer;
    }
    default: return stringValue;
    }
}

}  // namespace audio
