// A message queue meant for one-shot triggers (a start or a beat posted by hand); it behaves as
// SimpleQueue and differs only by its label.
#pragma once

#include "audio/modules/simplequeue.h"

namespace audio::modules {

class Bang final : public SimpleQueue {
public:
    Bang() : SimpleQueue("Bang") {}
};

}  // namespace audio::modules
