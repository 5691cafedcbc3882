// A test bench for one module made by the factory: constants and generated signals on its inputs,
// blocks pulled one after the other, an output's samples collected. Everything runs through the
// real pins and processBlock, as in a graph.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/audiodata.h"
#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/modulefactory.h"
#include "audio/outputpin.h"
#include "audio/testmodules.h"

namespace support {

// OUT (audio): sample n of the run is signal(n).
class MonoSignal final : public audio::AudioModule {
public:
    explicit MonoSignal(std::function<float(long)> signal)
        : audio::AudioModule("MonoSignal"), signal_(std::move(signal)) {}
    void process() override {
        auto& d = static_cast<audio::AnalogData&>(*out.data());
        for (float& s : d.samples) s = signal_(frame_++);
    }
    audio::OutputPin out{*this, "OUT", audio::AudioDataType::AUDIO};

private:
    std::function<float(long)> signal_;
    long frame_ = 0;
};

class Rig {
public:
    explicit Rig(const std::string& name, const std::vector<std::string>& arguments = {})
        : module(audio::ModuleFactory::create(name, arguments)) {}
    // The module goes first: its inputs leave the listener lists of the sources and constants.
    ~Rig() { module.reset(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // A constant float on `pin`; calling again changes the value.
    Rig& constant(const std::string& pin, float value) {
        auto& slot = constants_[pin];
        if (!slot) {
            slot = std::make_unique<audio::FloatData>();
            module->input(pin).connect(slot.get());
        }
        slot->value = value;
        return *this;
    }
    Rig& signal(const std::string& pin, std::function<float(long)> f) {
        sources_.push_back(std::make_unique<MonoSignal>(std::move(f)));
        module->input(pin).connect(sources_.back()->outputs[0]->data());
        return *this;
    }
    Rig& stereo(const std::string& pin, std::function<std::pair<float, float>(long)> f) {
        sources_.push_back(std::make_unique<StereoSignal>(std::move(f)));
        module->input(pin).connect(sources_.back()->outputs[0]->data());
        return *this;
    }

    // Runs `blocks` more blocks and answers what `pin` held: 64 samples per block of audio, or
    // one value per block of a float output.
    std::vector<float> run(int blocks, const std::string& pin = "OUT") {
        std::vector<float> result;
        for (int b = 0; b < blocks; ++b) {
            module->processBlock(t_++);
            const audio::AudioData* d = module->output(pin).data();
            if (d->type == audio::AudioDataType::FLOAT) {
                result.push_back(static_cast<const audio::FloatData*>(d)->value);
            } else {
                const auto& s = static_cast<const audio::AnalogData*>(d)->samples;
                result.insert(result.end(), s.begin(), s.end());
            }
        }
        return result;
    }
    // The same for a stereo output: left and right.
    std::pair<std::vector<float>, std::vector<float>> runStereo(int blocks, const std::string& pin = "OUT") {
        std::pair<std::vector<float>, std::vector<float>> result;
        for (int b = 0; b < blocks; ++b) {
            module->processBlock(t_++);
            const auto& d = static_cast<const audio::StereoAnalogData&>(*module->output(pin).data());
            result.first.insert(result.first.end(), d.left.begin(), d.left.end());
            result.second.insert(result.second.end(), d.right.begin(), d.right.end());
        }
        return result;
    }

    std::unique_ptr<audio::AudioModule> module;

private:
    std::vector<std::unique_ptr<audio::AudioModule>> sources_;
    std::map<std::string, std::unique_ptr<audio::FloatData>> constants_;
    int t_ = 0;
};

// Peak absolute value of samples [from, end).
inline float peak(const std::vector<float>& x, std::size_t from = 0) {
    float p = 0.0f;
    for (std::size_t i = from; i < x.size(); ++i) p = std::max(p, std::abs(x[i]));
    return p;
}

}  // namespace support
