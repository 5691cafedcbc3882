// Small real modules for exercising the graph machinery: a counting source, a stereo gain with a
// float parameter, and a module that adds its two inputs. Each records how often it ran.
#pragma once

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "audio/audiodata.h"
#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::testing {

// OUT (audio): every sample of block t is t + offset.
class Counter final : public AudioModule {
public:
    explicit Counter(float offset = 0.0f) : AudioModule("Counter"), offset_(offset) {}
    void process() override {
        auto& d = static_cast<AnalogData&>(*out.data());
        d.samples.fill(static_cast<float>(d.time) + offset_);  // time is marked before process
        ++runs;
    }
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};
    int runs = 0;

private:
    float offset_;
};

// IN (audio, or void when optional) -> OUT (audio) = IN * GAIN. GAIN: FLOAT, default 1.
// MODE: STRING, default "linear"; SIZE: INTEGER, default 4.
class Gain final : public AudioModule {
public:
    explicit Gain(bool optional = false)
        : AudioModule("Gain"),
          in(*this, "IN", optional ? (AudioDataType::AUDIO | AudioDataType::VOID) : bits(AudioDataType::AUDIO)) {
        applyDefaults();
    }
    const std::vector<ParameterInfo>& parametersInfo() const override {
        static const std::vector<ParameterInfo> infos = {
            {"GAIN", AudioParameterType::FLOAT, Parameter::real(1.0f)},
            {"MODE", AudioParameterType::STRING, Parameter::string("linear")},
            {"SIZE", AudioParameterType::INTEGER, Parameter::integer(4)},
        };
        return infos;
    }
    void parameterChanged(int index, const Parameter& value) override {
        if (index == 0) gain = value.floatValue;
        if (index == 1) mode = value.stringValue;
        if (index == 2) size = value.intValue;
    }
    Parameter parameterValue(int index) const override {
        if (index == 0) return Parameter::real(gain);
        if (index == 1) return Parameter::string(mode);
        return Parameter::integer(size);
    }
    void process() override {
        auto& o = static_cast<AnalogData&>(*out.data());
        const auto* i = static_cast<const AnalogData*>(in.source());
        for (int k = 0; k < BLOCK_SIZE; ++k) o.samples[k] = (i ? i->samples[k] : 0.0f) * gain;
        ++runs;
    }
    InputPin in;
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};
    float gain = 0.0f;
    std::string mode;
    std::int32_t size = 0;
    int runs = 0;
};

// A + B -> OUT; both inputs audio.
class Sum final : public AudioModule {
public:
    Sum() : AudioModule("Sum") {}
    void process() override {
        auto& o = static_cast<AnalogData&>(*out.data());
        const auto& x = static_cast<const AnalogData&>(*a.source());
        const auto& y = static_cast<const AnalogData&>(*b.source());
        for (int k = 0; k < BLOCK_SIZE; ++k) o.samples[k] = x.samples[k] + y.samples[k];
        ++runs;
    }
    InputPin a{*this, "A", bits(AudioDataType::AUDIO)};
    InputPin b{*this, "B", bits(AudioDataType::AUDIO)};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};
    int runs = 0;
};

inline float firstSample(const OutputPin& pin) {
    return static_cast<const AnalogData&>(*pin.data()).samples[0];
}

}  // namespace audio::testing

namespace audio::testing {

// OUT (stereo): frame n of the run is signal(n) = {left, right}.
class StereoSignal final : public AudioModule {
public:
    explicit StereoSignal(std::function<std::pair<float, float>(long)> signal)
        : AudioModule("StereoSignal"), signal_(std::move(signal)) {}
    void process() override {
        auto& d = static_cast<StereoAnalogData&>(*out.data());
        for (int i = 0; i < BLOCK_SIZE; ++i) {
            const auto [l, r] = signal_(frame_++);
            d.left[i] = l;
            d.right[i] = r;
        }
    }
    // Swaps the signal between blocks.
    void setSignal(std::function<std::pair<float, float>(long)> signal) { signal_ = std::move(signal); }
    OutputPin out{*this, "OUT", AudioDataType::STEREO};

private:
    std::function<std::pair<float, float>(long)> signal_;
    long frame_ = 0;
};

}  // namespace audio::testing
