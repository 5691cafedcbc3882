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

namespace support {

// OUT (audio): every sample of block t is t + offset.
class Counter final : public audio::AudioModule {
public:
    explicit Counter(float offset = 0.0f) : audio::AudioModule("Counter"), offset_(offset) {}
    void process() override {
        auto& d = static_cast<audio::AnalogData&>(*out.data());
        d.samples.fill(static_cast<float>(d.time) + offset_);  // time is marked before process
        ++runs;
    }
    audio::OutputPin out{*this, "OUT", audio::AudioDataType::AUDIO};
    int runs = 0;

private:
    float offset_;
};

// IN (audio, or void when optional) -> OUT (audio) = IN * GAIN. GAIN: FLOAT, default 1.
// MODE: STRING, default "linear"; SIZE: INTEGER, default 4.
class Gain final : public audio::AudioModule {
public:
    explicit Gain(bool optional = false)
        : audio::AudioModule("Gain"),
          in(*this, "IN",
             optional ? (audio::AudioDataType::AUDIO | audio::AudioDataType::VOID)
                      : audio::bits(audio::AudioDataType::AUDIO)) {
        applyDefaults();
    }
    const std::vector<audio::ParameterInfo>& parametersInfo() const override {
        static const std::vector<audio::ParameterInfo> infos = {
            {"GAIN", audio::AudioParameterType::FLOAT, audio::Parameter::real(1.0f), "", "any float"},
            {"MODE", audio::AudioParameterType::STRING, audio::Parameter::string("linear"), "", "any text"},
            {"SIZE", audio::AudioParameterType::INTEGER, audio::Parameter::integer(4), "", "any integer"},
        };
        return infos;
    }
    void parameterChanged(int index, const audio::Parameter& value) override {
        if (index == 0) gain = value.floatValue;
        if (index == 1) mode = value.stringValue;
        if (index == 2) size = value.intValue;
    }
    audio::Parameter parameterValue(int index) const override {
        if (index == 0) return audio::Parameter::real(gain);
        if (index == 1) return audio::Parameter::string(mode);
        return audio::Parameter::integer(size);
    }
    void process() override {
        auto& o = static_cast<audio::AnalogData&>(*out.data());
        const auto* i = static_cast<const audio::AnalogData*>(in.source());
        for (int k = 0; k < audio::BLOCK_SIZE; ++k) o.samples[k] = (i ? i->samples[k] : 0.0f) * gain;
        ++runs;
    }
    audio::InputPin in;
    audio::OutputPin out{*this, "OUT", audio::AudioDataType::AUDIO};
    float gain = 0.0f;
    std::string mode;
    std::int32_t size = 0;
    int runs = 0;
};

// A + B -> OUT; both inputs audio.
class Sum final : public audio::AudioModule {
public:
    Sum() : audio::AudioModule("Sum") {}
    void process() override {
        auto& o = static_cast<audio::AnalogData&>(*out.data());
        const auto& x = static_cast<const audio::AnalogData&>(*a.source());
        const auto& y = static_cast<const audio::AnalogData&>(*b.source());
        for (int k = 0; k < audio::BLOCK_SIZE; ++k) o.samples[k] = x.samples[k] + y.samples[k];
        ++runs;
    }
    audio::InputPin a{*this, "A", audio::bits(audio::AudioDataType::AUDIO)};
    audio::InputPin b{*this, "B", audio::bits(audio::AudioDataType::AUDIO)};
    audio::OutputPin out{*this, "OUT", audio::AudioDataType::AUDIO};
    int runs = 0;
};

inline float firstSample(const audio::OutputPin& pin) {
    return static_cast<const audio::AnalogData&>(*pin.data()).samples[0];
}

}  // namespace support

namespace support {

// OUT (stereo): frame n of the run is signal(n) = {left, right}.
class StereoSignal final : public audio::AudioModule {
public:
    explicit StereoSignal(std::function<std::pair<float, float>(long)> signal)
        : audio::AudioModule("StereoSignal"), signal_(std::move(signal)) {}
    void process() override {
        auto& d = static_cast<audio::StereoAnalogData&>(*out.data());
        for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
            const auto [l, r] = signal_(frame_++);
            d.left[i] = l;
            d.right[i] = r;
        }
    }
    // Swaps the signal between blocks.
    void setSignal(std::function<std::pair<float, float>(long)> signal) { signal_ = std::move(signal); }
    audio::OutputPin out{*this, "OUT", audio::AudioDataType::STEREO};

private:
    std::function<std::pair<float, float>(long)> signal_;
    long frame_ = 0;
};

}  // namespace support
