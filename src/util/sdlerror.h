// The failure of an SDL call. It lives beside the common exception base so that every library
// that calls SDL (the window layer, the audio output) can raise it without depending on another.
#pragma once

#include "util/error.h"

namespace util {

class SDLError : public Error {
public:
    using Error::Error;
};

}  // namespace util
