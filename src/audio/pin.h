// The common part of input and output pins: a named connection point of a module holding the
// data object it reads or writes, and optionally standing for another pin of the same direction
// (which lets a composite module expose the pins of the modules inside it). For people
// (docs/modules.md, qlpatch --list) a pin says what its values count and which it takes.
#pragma once

#include <atomic>
#include <string>

namespace audio {

class AudioData;
class AudioModule;

class Pin {
public:
    // unit: what the values count ("Hz", "ms"), empty for a plain number or a signal; range: the
    // values the module takes or gives, as a reader would write them. Both are string literals.
    Pin(AudioModule& module, std::string name, const char* unit = "", const char* range = "")
        : module_(module), name_(std::move(name)), unit_(unit), range_(range) {}
    virtual ~Pin() = default;
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    virtual bool canForward(const Pin& target) const = 0;
    virtual std::string typeDisplay() const = 0;
    virtual void disconnect() = 0;

    const std::string& name() const { return name_; }
    const char* unit() const { return unit_; }
    const char* range() const { return range_; }
    AudioModule& module() const { return module_; }

    // The data object this pin holds: owned for an output, connected for an input, or none.
    AudioData* data() const { return data_.load(std::memory_order_acquire); }
    Pin* forward() const { return forward_.load(std::memory_order_acquire); }

    // Follows the forward links to the last pin of the chain and answers its data. Inline: the
    // engine asks it for every pin of every module each block.
    AudioData* source() const {
        const Pin* pin = this;
        while (const Pin* next = pin->forward()) pin = next;
        return pin->data();
    }

    // Makes this pin stand for `target`. Raises LinkIsImpossible if the types do not allow it or
    // if the link would close a loop of forwards.
    void forwardTo(Pin& target);

protected:
    // Written by the graph-building thread under the module's lock, read by the audio thread
    // (processBlock reads it outside the lock, hence atomic).
    std::atomic<AudioData*> data_{nullptr};

private:
    AudioModule& module_;
    const std::string name_;
    const char* const unit_;
    const char* const range_;
    std::atomic<Pin*> forward_{nullptr};  // same writers and readers as data_
};

}  // namespace audio
