// The block step, parameter handling and pin lookup shared by every module.
#include "audio/audiomodule.h"

#include <mutex>

#include "audio/audiodata.h"
#include "audio/cyclecounter.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio {

namespace {

// The cycle counter is read on one block in eight, by every module of that block's pull: reading
// it costs about as much as a small process step, and a graph has hundreds of steps a block. The
// average's weight per measured block is eight times what one a block would have, so it follows
// a change in cost about as fast.
constexpr std::int32_t MEASURED_BLOCK_MASK = 7;
constexpr float CYCLES_WEIGHT = 0.08f;

bool measured(std::int32_t t) { return (t & MEASURED_BLOCK_MASK) == 0; }

}  // namespace

AudioModule::AudioModule(std::string className) : className_(std::move(className)) {}

const std::vector<ParameterInfo>& AudioModule::parametersInfo() const {
    static const std::vector<ParameterInfo> none;
    return none;
}

void AudioModule::parameterChanged(int, const Parameter&) {}

Parameter AudioModule::parameterValue(int) const { return Parameter::integer(0); }

InputPin& AudioModule::input(std::string_view name) const { return *inputs[findPin(name, inputs)]; }

OutputPin& AudioModule::output(std::string_view name) const { return *outputs[findPin(name, outputs)]; }

void AudioModule::applyDefaults() {
    for (const ParameterInfo& info : parametersInfo()) setParameter(info.name, info.defaultValue);
}

int AudioModule::findParameter(std::string_view name) const {
    const auto& infos = parametersInfo();
    for (std::size_t i = 0; i < infos.size(); ++i) {
        if (infos[i].name == name) return static_cast<int>(i);
    }
    throw NoSuchParameterError(std::string(name), className());
}

void AudioModule::setParameter(std::string_view name, const Parameter& value) {
    const int index = findParameter(name);
    const ParameterInfo& info = parametersInfo()[static_cast<std::size_t>(index)];
    Parameter converted = value;
    if (value.type != info.type) {
        if (info.type == AudioParameterType::FLOAT && value.type == AudioParameterType::INTEGER) {
            converted = Parameter::real(static_cast<float>(value.intValue));
        } else {
            throw BadArgumentForParameter(info.name, className(), parameterTypeName(info.type),
                                          parameterTypeName(value.type));
        }
    }
    std::lock_guard guard(lock);
    parameterChanged(index, converted);
}

namespace {

// Set by AudioModule::Unshared on this thread: its block steps leave out the module locks.
thread_local bool unshared = false;

}  // namespace

AudioModule::Unshared::Unshared() noexcept : before_(unshared) { unshared = true; }

AudioModule::Unshared::~Unshared() { unshared = before_; }

void AudioModule::processBlock(std::int32_t t) noexcept {
    // Depth-first from this module, inputs in declaration order, each module after everything
    // it reads, as a recursive pull would go; but a chain of a hundred thousand modules must not
    // need a hundred thousand native stack frames, so the stack is threaded through the modules.
    // One counter read per module step, not two, and only on measured blocks: reading the counter
    // costs about as much as a small process step, and the graph has hundreds of modules. Each
    // step is measured from the read that ended the step before it in this pull.
    std::uint64_t lastCount = measured(t) ? readCycleCounter() : 0;
    beginBlock(t, nullptr, nullptr);
    AudioModule* top = this;
    while (top != nullptr) {
        AudioModule& m = *top;
        if (m.pullReady_ && m.pullNext_ < m.inputs.size()) {
            AudioData* d = m.inputs[m.pullNext_++]->source();
            if (AudioModule* upstream = d != nullptr ? upstreamToRun(*d, t) : nullptr) {
                upstream->beginBlock(t, top, d);
                top = upstream;
            }
            continue;
        }
        // Read before the lock is released: another puller may take the module right after.
        AudioModule* const caller = m.pullCaller_;
        m.endBlock(t, lastCount);
        top = caller;
    }
}

void AudioModule::processWithin(std::int32_t t) noexcept {
    markOutputs(t);
    bool ready = true;
    for (const InputPin* in : inputs) {
        AudioData* d = in->source();
        if (d == nullptr) {
            ready = ready && in->satisfied();
        } else if (upstreamToRun(*d, t) != nullptr) {
            d->update(t);
        }
    }
    processOrClear(ready);
}

AudioModule* AudioModule::upstreamToRun(AudioData& d, std::int32_t t) noexcept {
    if (d.time >= t) return nullptr;
    if (d.owner == nullptr) {
        d.time = t;  // a constant fed by hand only records the block
        return nullptr;
    }
    AudioModule& upstream = d.owner->module();
    // A module already on the stack reached through a data object it does not mark (a forwarded
    // output's own) is a loop too: it keeps its previous block.
    if (upstream.pulling_.load(std::memory_order_relaxed)) return nullptr;
    if (upstream.idle()) {
        upstream.markOutputs(t);
        d.time = t;
        return nullptr;
    }
    return &upstream;
}

void AudioModule::markOutputs(std::int32_t t) noexcept {
    for (OutputPin* out : outputs) {
        if (AudioData* d = out->source()) d->time = t;
    }
}

void AudioModule::processOrClear(bool ready) noexcept {
    if (ready) {
        process();
    } else {
        for (OutputPin* out : outputs) {
            if (AudioData* d = out->source()) d->clear();
        }
    }
}

void AudioModule::processTogether(AudioModule* const* modules, int count) {
    for (int i = 0; i < count; ++i) modules[i]->process();
}

void AudioModule::processInOrder(std::int32_t t, AudioModule* const* modules, int count) noexcept {
    AudioModule* ready[MAX_TOGETHER];
    AudioModule* locked[MAX_TOGETHER];
    int readyCount = 0, lockedCount = 0;
    const bool shared = !unshared;
    for (int i = 0; i < count && i < MAX_TOGETHER; ++i) {
        AudioModule& m = *modules[i];
        const bool idle = m.idle();
        if (!idle && shared) {
            m.lock.lock();
            locked[lockedCount++] = &m;
        }
        m.markOutputs(t);
        if (idle) continue;
        bool satisfied = true;
        for (const InputPin* in : m.inputs) satisfied = satisfied && in->satisfied();
        if (satisfied) {
            ready[readyCount++] = &m;
        } else {
            m.processOrClear(false);
        }
    }
    if (readyCount == 1) {
        ready[0]->process();
    } else if (readyCount > 1) {
        ready[0]->processTogether(ready, readyCount);
    }
    for (int i = 0; i < lockedCount; ++i) locked[i]->lock.unlock();
}

void AudioModule::scanOutputs() noexcept {
    // The flags never clear, so once both are set the outputs need no more scanning.
    constexpr unsigned BOTH = AudioData::NAN_VALUE | AudioData::DENORMAL_VALUE;
    const unsigned seen = (nanSeen_.load(std::memory_order_relaxed) ? AudioData::NAN_VALUE : 0u) |
                          (denormalSeen_.load(std::memory_order_relaxed) ? AudioData::DENORMAL_VALUE : 0u);
    unsigned found = seen;
    for (OutputPin* out : outputs) {
        if (found == BOTH) break;
        if (const AudioData* d = out->source()) found |= d->unusualValues();
    }
    if (found != seen) {
        if ((found & AudioData::NAN_VALUE) != 0) nanSeen_.store(true, std::memory_order_relaxed);
        if ((found & AudioData::DENORMAL_VALUE) != 0) denormalSeen_.store(true, std::memory_order_relaxed);
    }
}

void AudioModule::beginBlock(std::int32_t t, AudioModule* caller, AudioData* via) noexcept {
    // The whole step, from here to endBlock, runs under the lock, so neither the connections nor
    // the pin arrays (which a parameter such as CHANNELS rebuilds) can change while they are
    // read. Pulling upstream nests those modules' locks inside this one; that cannot deadlock,
    // because the other threads never hold two module locks at once and a module reached again
    // through a loop is already marked below and is not entered again.
    if (!unshared) lock.lock();
    pulling_.store(true, std::memory_order_relaxed);
    pullCaller_ = caller;
    pullVia_ = via;
    pullNext_ = 0;

    // Marking first: a module reached again through a feedback loop during the pull sees itself
    // as done and the loop reads the previous block's value.
    markOutputs(t);

    pullReady_ = true;
    for (const InputPin* in : inputs) pullReady_ = pullReady_ && in->satisfied();
}

void AudioModule::endBlock(std::int32_t t, std::uint64_t& lastCount) noexcept {
    if (pullReady_) {
        process();
        if (measured(t)) {
            const std::uint64_t now = readCycleCounter();
            const std::uint64_t elapsed = now - lastCount;
            lastCount = now;
            cycles_.store(cycles_.load(std::memory_order_relaxed) * (1.0f - CYCLES_WEIGHT) +
                              static_cast<float>(elapsed) * CYCLES_WEIGHT,
                          std::memory_order_relaxed);
        }
    } else {
        for (OutputPin* out : outputs) {
            if (AudioData* d = out->source()) d->clear();
        }
    }

    scanOutputs();
    markOutputs(t);
    // The data object it was pulled through counts as brought up to t, as AudioData::update
    // would have it.
    if (pullVia_ != nullptr) pullVia_->time = t;
    pulling_.store(false, std::memory_order_relaxed);
    if (!unshared) lock.unlock();
}

}  // namespace audio
