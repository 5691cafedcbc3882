// The typed data objects that travel along the graph. Every output pin owns one and rewrites it
// once per block; the input pins that read it are registered as its listeners. `update` is the
// pull step: reading a block's value first makes the owning module compute it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "audio/constants.h"
#include "audio/message.h"
#include "audio/types.h"

namespace audio {

class InputPin;
class OutputPin;

class AudioData {
public:
    AudioData(AudioDataType type, OutputPin* owner) : owner(owner), type(type) {}
    // Detaches the input pins still listening, so that none is left reading a dead object
    // (a constant fed by hand may go before the module that reads it).
    virtual ~AudioData();
    AudioData(const AudioData&) = delete;
    AudioData& operator=(const AudioData&) = delete;

    // Sets the value to rest: zeros, or an empty message list.
    virtual void clear() = 0;
    bool hasNaN() const { return (unusualValues() & NAN_VALUE) != 0; }
    bool hasDenormal() const { return (unusualValues() & DENORMAL_VALUE) != 0; }

    // What the value holds among NaNs and denormals, as NAN_VALUE | DENORMAL_VALUE bits: both
    // checks in one pass, which the engine makes on every output after every block.
    static constexpr unsigned NAN_VALUE = 1;
    static constexpr unsigned DENORMAL_VALUE = 2;
    virtual unsigned unusualValues() const = 0;

    // Brings the value up to block t: runs the owning module once if it has not run for t yet.
    // Data without an owner (a constant fed by hand) only records the block number.
    void update(std::int32_t t);

    // Listener bookkeeping is done by the graph-building thread only; the audio thread never
    // reads the list.
    bool addListener(InputPin* pin);
    bool removeListener(InputPin* pin);

    OutputPin* const owner;
    std::vector<InputPin*> listeners;
    // Block for which the value was last computed, -1 before the first. Audio thread only.
    std::int32_t time = -1;
    const AudioDataType type;
};

// One control value for the whole block.
class FloatData final : public AudioData {
public:
    explicit FloatData(OutputPin* owner = nullptr) : AudioData(AudioDataType::FLOAT, owner) {}
    void clear() override { value = 0.0f; }
    unsigned unusualValues() const override;

    float value = 0.0f;
};

// One block of mono samples.
class AnalogData final : public AudioData {
public:
    explicit AnalogData(OutputPin* owner = nullptr) : AudioData(AudioDataType::AUDIO, owner) {}
    void clear() override { samples.fill(0.0f); }
    unsigned unusualValues() const override;

    std::array<float, BLOCK_SIZE> samples{};
};

// One block of stereo samples, left then right.
class StereoAnalogData final : public AudioData {
public:
    explicit StereoAnalogData(OutputPin* owner = nullptr) : AudioData(AudioDataType::STEREO, owner) {}
    void clear() override {
        left.fill(0.0f);
        right.fill(0.0f);
    }
    unsigned unusualValues() const override;

    std::array<float, BLOCK_SIZE> left{};
    std::array<float, BLOCK_SIZE> right{};
};

// A ring of 16 message slots holding at most 15 messages of the current block. Modules that emit
// messages clear their output at the start of each block and push that block's messages.
class MessageData final : public AudioData {
public:
    static constexpr std::int32_t CAPACITY = 16;

    explicit MessageData(OutputPin* owner = nullptr) : AudioData(AudioDataType::MESSAGE, owner) {}
    // Forgets the stored messages; the ring position is kept.
    void clear() override { writeIndex = readIndex; }
    unsigned unusualValues() const override { return 0; }

    // Stores the message, or drops it when 15 are already stored.
    void push(const Message& message) {
        const std::int32_t next = (writeIndex + 1) % CAPACITY;
        if (next == readIndex) return;
        ring[writeIndex] = message;
        writeIndex = next;
    }

    std::int32_t size() const { return (writeIndex - readIndex + CAPACITY) % CAPACITY; }

    // Calls f with each stored message in order; messages stay stored. If f answers a value, the
    // last answer is returned (a value-initialised one when nothing is stored).
    template <class F>
    auto forEach(F&& f) const {
        using Result = std::invoke_result_t<F&, const Message&>;
        if constexpr (std::is_void_v<Result>) {
            for (std::int32_t i = readIndex; i != writeIndex; i = (i + 1) % CAPACITY) f(ring[i]);
        } else {
            Result last{};
            for (std::int32_t i = readIndex; i != writeIndex; i = (i + 1) % CAPACITY) last = f(ring[i]);
            return last;
        }
    }

    std::array<Message, CAPACITY> ring{};
    std::int32_t readIndex = 0;
    std::int32_t writeIndex = 0;
};

class AudioDataFactory {
public:
    // The data object for an output of `type`; none for INTEGER, VOID or anything unknown.
    static std::unique_ptr<AudioData> create(AudioDataType type, OutputPin* owner);
};

}  // namespace audio
