// Forward links between pins of the same direction.
#include "audio/pin.h"

#include <mutex>

#include "audio/audiomodule.h"
#include "audio/errors.h"

namespace audio {

void Pin::forwardTo(Pin& target) {
    bool closesLoop = false;
    // Starting at the target itself also catches a pin forwarded to itself; any loop would keep
    // source() walking forever.
    for (const Pin* p = &target; p != nullptr; p = p->forward()) {
        if (p == this) closesLoop = true;
    }
    if (closesLoop || !canForward(target)) {
        // Thrown before the store, so a refused link leaves any earlier forward in place.
        throw LinkIsImpossible(module().className(), name(), target.module().className(), target.name());
    }
    std::lock_guard guard(module().lock);
    forward_.store(&target, std::memory_order_release);
}

}  // namespace audio
