// A lock-guarded constant; the output is rewritten only when the value changed.
#include "audio/modules/variable.h"

#include <cstdio>
#include <mutex>

#include "audio/audiodata.h"

namespace audio::modules {

Variable::Variable() : AudioModule("Variable") { applyDefaults(); }

Variable::Variable(float value) : Variable() { setValue(value); }

const std::vector<ParameterInfo>& Variable::parametersInfo() const {
    static const std::vector<ParameterInfo> infos = {
        {"VALUE", AudioParameterType::FLOAT, Parameter::real(0.0f), "", "any float"}};
    return infos;
}

void Variable::parameterChanged(int, const Parameter& value) { setValue(value.floatValue); }

Parameter Variable::parameterValue(int) const { return Parameter::real(value()); }

std::string Variable::label() const {
    char text[32];
    std::snprintf(text, sizeof text, "%3.3g", static_cast<double>(value()));
    return text;
}

void Variable::setValue(float value) {
    std::lock_guard guard(valueLock_);
    value_ = value;
    changed_.store(true, std::memory_order_release);
}

float Variable::value() const {
    std::lock_guard guard(valueLock_);
    return value_;
}

void Variable::process() {
    // Most blocks find nothing new: they look at the flag without taking the lock.
    if (!changed_.load(std::memory_order_acquire)) return;
    float value = 0.0f;
    {
        std::lock_guard guard(valueLock_);
        value = value_;
        changed_.store(false, std::memory_order_relaxed);
    }
    static_cast<FloatData&>(*out.data()).value = value;
}

}  // namespace audio::modules
