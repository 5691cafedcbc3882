// A constant control value that another thread may change while the graph runs: the knob of a
// patch. The value crosses threads under a private lock, because the module's own lock is held
// by the audio thread for the whole process step.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "audio/audiomodule.h"
#include "audio/outputpin.h"
#include "audio/spinlock.h"

namespace audio::modules {

class Variable final : public AudioModule {
public:
    Variable();
    explicit Variable(float value);

    void process() override;
    // Nothing to do until setValue: the output keeps its content.
    bool idle() const override { return !changed_.load(std::memory_order_acquire); }
    const std::vector<ParameterInfo>& parametersInfo() const override;
    void parameterChanged(int index, const Parameter& value) override;
    Parameter parameterValue(int index) const override;
    // The value, "%3.3g".
    std::string label() const override;

    // Any thread: the output takes the value from the next block on.
    void setValue(float value);
    float value() const;

    // The value, unchanged between calls of setValue.
    OutputPin out{*this, "VALUE", AudioDataType::FLOAT, "", "the value last set"};

private:
    mutable SpinLock valueLock_;
    float value_ = 0.0f;  // guarded by valueLock_
    // Raised under valueLock_ by setValue, lowered under it by the audio thread, which reads it
    // without the lock to see whether there is anything to take.
    std::atomic<bool> changed_{false};
};

}  // namespace audio::modules
