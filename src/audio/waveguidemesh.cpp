// The materials table.
#include "audio/waveguidemesh.h"

#include <algorithm>

namespace audio {

float speedOfSound(int material) {
    static const float speeds[] = {340.0f, 3300.0f, 3500.0f, 3650.0f, 3850.0f, 4500.0f, 5000.0f, 5100.0f, 5250.0f};
    return speeds[std::clamp(material, 0, 8)];
}

}  // namespace audio
