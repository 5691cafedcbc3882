// Bit-pattern NaN/denormal checks, the pull step and listener bookkeeping of the data objects.
#include "audio/audiodata.h"

#include <algorithm>
#include <bit>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"
#include "audio/vectorclones.h"

namespace audio {

namespace {

// Exponent all ones with a non-zero mantissa.
bool isNaNBits(float x) {
    const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
    return (b & 0x7f800000u) == 0x7f800000u && (b & 0x007fffffu) != 0;
}

// Exponent zero with a non-zero mantissa.
bool isDenormalBits(float x) {
    const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
    return (b & 0x7f800000u) == 0 && (b & 0x007fffffu) != 0;
}

// The block scan runs on every output of every module each block: it ORs branch-free tests over
// the whole range (the compiler vectorises it) instead of stopping at the first hit, and looks
// for both kinds in the one pass, in vector versions. It tests the bits with the sign cleared, as
// the single-value checks above.
QL_VECTOR_CLONES
unsigned scanBlock(const float* block) {
    std::int32_t nan = 0;
    std::int32_t denormal = 0;
    for (int i = 0; i < BLOCK_SIZE; ++i) {
        const float x = block[i];
        const auto magnitude = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(x) & 0x7fffffffu);
        nan |= static_cast<std::int32_t>(magnitude > 0x7f800000);
        denormal |= static_cast<std::int32_t>(magnitude > 0) & static_cast<std::int32_t>(magnitude < 0x00800000);
    }
    return (nan != 0 ? AudioData::NAN_VALUE : 0u) | (denormal != 0 ? AudioData::DENORMAL_VALUE : 0u);
}

}  // namespace

void AudioData::update(std::int32_t t) {
    if (time >= t) return;
    if (owner != nullptr) owner->module().processBlock(t);
    time = t;
}

AudioData::~AudioData() {
    for (InputPin* pin : std::vector<InputPin*>(std::move(listeners))) pin->sourceGone(this);
}

bool AudioData::addListener(InputPin* pin) {
    if (std::find(listeners.begin(), listeners.end(), pin) != listeners.end()) return false;
    listeners.push_back(pin);
    return true;
}

bool AudioData::removeListener(InputPin* pin) {
    const auto it = std::find(listeners.begin(), listeners.end(), pin);
    if (it == listeners.end()) return false;
    listeners.erase(it);
    return true;
}

unsigned FloatData::unusualValues() const {
    return (isNaNBits(value) ? NAN_VALUE : 0u) | (isDenormalBits(value) ? DENORMAL_VALUE : 0u);
}

unsigned AnalogData::unusualValues() const { return scanBlock(samples.data()); }

unsigned StereoAnalogData::unusualValues() const { return scanBlock(left.data()) | scanBlock(right.data()); }

std::unique_ptr<AudioData> AudioDataFactory::create(AudioDataType type, OutputPin* owner) {
    std::unique_ptr<AudioData> data;
    switch (type) {
    case AudioDataType::AUDIO: data = std::make_unique<AnalogData>(owner); break;
    case AudioDataType::STEREO: data = std::make_unique<StereoAnalogData>(owner); break;
    case AudioDataType::FLOAT: data = std::make_unique<FloatData>(owner); break;
    case AudioDataType::MESSAGE: data = std::make_unique<MessageData>(owner); break;
    default: return nullptr;
    }
    data->clear();
    return data;
}

}  // namespace audio
