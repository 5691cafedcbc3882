// The base of every processing module: named typed pins, declared parameters with defaults, and
// the pull-driven block step. Asking a module for block t first brings everything it reads up to
// block t, so the graph runs depth-first from the sink, each module once per block.
//
// Subclass contract: declare the pins as members. InputPin and OutputPin register themselves in
// declaration order, and that order is part of the module's interface: the pull brings the
// inputs up to date in it, `qlpatch --list` prints the pins in it and numbered pins ("CH0",
// "GAIN0", ...) count in it. So declare each module's inputs, then its outputs, in the order its
// pin comments give them, and add new pins after the existing ones. Call applyDefaults() as the
// last step of the constructor, and compute one block in process(). process() runs on the audio
// thread under the module's lock: it must not allocate, log or throw. parameterChanged() also
// runs under that lock, so it must not connect pins or set parameters of any module (the audio
// thread may hold an upstream module's lock inside this one; the other threads never hold two
// module locks at once, which rules out deadlock). Modules stay alive while a graph that
// reaches them is being run; destroying one detaches its pins from their peers.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/errors.h"
#include "audio/parameters.h"
#include "audio/parametersinfo.h"
#include "audio/spinlock.h"

namespace audio {

class AudioData;
class InputPin;
class OutputPin;

class AudioModule {
public:
    explicit AudioModule(std::string className);
    virtual ~AudioModule() = default;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    // Computes this block's outputs from the inputs.
    virtual void process() = 0;
    // Computes the block of `count` modules of this module's own class, this one among them,
    // whose inputs are all up to date: what each one's process() would, in any order, since
    // none reads another. A class whose steps wait on their own latency runs them side by side
    // (the biquads); the base runs them one after another.
    virtual void processTogether(AudioModule* const* modules, int count);
    // The declared parameters; none in the base.
    virtual const std::vector<ParameterInfo>& parametersInfo() const;
    // Told the new (already converted) value whenever a parameter is set.
    virtual void parameterChanged(int index, const Parameter& value);
    // Read-back of a parameter; the base answers INTEGER 0.
    virtual Parameter parameterValue(int index) const;
    // Display label, such as "lp12" or "ud  10"; the base answers the class name, e.g. "DAC".
    // Error messages name the class itself, whatever the label.
    virtual std::string label() const { return className_; }
    // True when this block's process step would leave every output as it is. The pull then only
    // marks the outputs as brought up to the block, without the lock, the counter reads or the
    // scans: a graph may hold hundreds of constants. Asked on the audio thread without the lock,
    // so only a module whose pins never change after construction may answer true. The base
    // answers false.
    virtual bool idle() const { return false; }

    const std::string& className() const { return className_; }

    // While one lives on a thread, the block steps that thread runs take no module locks: for a
    // graph that no other thread can reach while it renders (an offline render of a patch, which
    // no key, file watcher or other thread touches), where the lock is only cost. Scopes nest.
    class Unshared {
    public:
        Unshared() noexcept;
        ~Unshared();
        Unshared(const Unshared&) = delete;
        Unshared& operator=(const Unshared&) = delete;

    private:
        bool before_;
    };

    // Runs the module for block t (the sink calls this; everything else goes through
    // AudioData::update): marks the outputs, pulls the inputs, runs process() under the lock and
    // keeps the cost and NaN/denormal flags. Unsatisfied inputs make it output rest values.
    // The pull walks the graph with a stack of its own, not the thread's: a chain of any length
    // runs without recursion.
    void processBlock(std::int32_t t) noexcept;

    // Runs the module for block t as part of the process step of the module that owns it (a
    // Synth runs its dispatcher, voices and mixer so): marks the outputs, brings the inputs up
    // to t as the pull would, and runs process(), or outputs rest values when an input is
    // unsatisfied. It runs under the owner's lock, not its own, with no counter reading and no
    // scan of its outputs: its cycles stay 0 and its NaN and denormal flags unset, and the
    // owner's step counts for both. Only the owner calls it, from its process step; the module's
    // pins and parameters must then not change after the owner is built.
    void processWithin(std::int32_t t) noexcept;

    // Runs the module for block t in an order that its owner worked out, as an instrument steps
    // its voices: everything it reads is already up to date for t, or, through a loop, still
    // holds the block before. Marks the outputs and runs process() under the lock (none where
    // the thread is Unshared), or outputs rest values when an input is unsatisfied; an idle
    // module only has its outputs marked. No input is pulled, no counter read and no output
    // scanned: the owner's step counts the cycles, and scanOutputs is the owner's to call.
    void processInOrder(std::int32_t t) noexcept {
        AudioModule* const self = this;
        processInOrder(t, &self, 1);
    }
    // The same for `count` modules of one class (the same module of several voices), which do
    // not read each other: their process steps run through processTogether.
    static void processInOrder(std::int32_t t, AudioModule* const* modules, int count) noexcept;
    // The most modules processInOrder takes at once.
    static constexpr int MAX_TOGETHER = 256;
    // Looks at the outputs for NaNs and denormals, as a block step does, and sets the flags.
    void scanOutputs() noexcept;

    // Index of the pin named exactly `name`; raises NoSuchPinError.
    template <class P>
    std::size_t findPin(std::string_view name, const std::vector<P*>& pins) const {
        for (std::size_t i = 0; i < pins.size(); ++i) {
            if (pins[i]->name() == name) return i;
        }
        throw NoSuchPinError(std::string(name), className());
    }
    // The pin named exactly `name`; raises NoSuchPinError.
    InputPin& input(std::string_view name) const;
    OutputPin& output(std::string_view name) const;

    // Index in parametersInfo(); raises NoSuchParameterError.
    int findParameter(std::string_view name) const;
    // Sets a parameter; an INTEGER given to a FLOAT parameter is converted, any other type
    // mismatch raises BadArgumentForParameter and changes nothing.
    void setParameter(std::string_view name, const Parameter& value);

    // Mean processor cycles of one block step: the process step with the module's lock and the
    // engine's bookkeeping since the step before it, measured on one block in eight (those whose
    // number is a multiple of 8), as an exponential average over them (weight 0.08).
    float cycles() const { return cycles_.load(std::memory_order_relaxed); }
    // Set once an output block has held a NaN or a denormal; never cleared.
    bool nanSeen() const { return nanSeen_.load(std::memory_order_relaxed); }
    bool denormalSeen() const { return denormalSeen_.load(std::memory_order_relaxed); }

    // Pins in creation order; the pins register themselves here.
    std::vector<OutputPin*> outputs;
    std::vector<InputPin*> inputs;

    // Held by the audio thread around each block step (the pull of the inputs and process()),
    // and by the graph-building thread around changes of pin data, forwards, parameters and the
    // pin arrays. Only short, bounded work runs under it.
    mutable SpinLock lock;

protected:
    // Sets every declared parameter to its default, in declaration order. Subclasses call it at
    // the end of their constructor (a base constructor cannot reach the subclass's overrides).
    void applyDefaults();

private:
    // The one step of a pull over an input's data `d`: the module that has yet to run for d to
    // hold block t, or nullptr once d holds it (already up to date, a constant fed by hand, an
    // idle module's output, whose outputs are then all marked, or a loop's previous block).
    AudioModule* upstreamToRun(AudioData& d, std::int32_t t) noexcept;
    // Marks every output's data as holding block t.
    void markOutputs(std::int32_t t) noexcept;
    // Runs process() when every input is satisfied; otherwise clears the outputs.
    void processOrClear(bool ready) noexcept;
    // The steps of processBlock around the pull of the inputs.
    void beginBlock(std::int32_t t, AudioModule* caller, AudioData* via) noexcept;
    // lastCount: the cycle counter at the end of the pull's previous step; updated.
    void endBlock(std::int32_t t, std::uint64_t& lastCount) noexcept;

    const std::string className_;
    // The pull's stack, threaded through the modules on it (audio thread only): who pulled this
    // module, through which of its data, the next input to pull, and whether it may process.
    // A module is on the stack at most once, since it is marked done for t as it is entered.
    AudioModule* pullCaller_ = nullptr;
    AudioData* pullVia_ = nullptr;
    std::size_t pullNext_ = 0;
    bool pullReady_ = false;
    // Set while the module is on a pull's stack; atomic because a second pulling thread, if
    // any, reads it before it waits for the lock.
    std::atomic<bool> pulling_{false};
    // Written by the audio thread after each block, read by anyone (relaxed: lone values).
    std::atomic<bool> nanSeen_{false};
    std::atomic<bool> denormalSeen_{false};
    std::atomic<float> cycles_{0.0f};
};

}  // namespace audio
