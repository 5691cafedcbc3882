// The instrument's block step: the notes of the block given to voices, the outer data the voices
// read brought up to the block, then every active voice stepped and summed. A voice's modules
// are stepped in the order the pull would run them, worked out once from the wiring, without a
// pull of their own: each takes its lock (none in an offline render) and runs, and the
// instrument's step counts their cycles. The voice's sound is looked at for NaNs and denormals
// once, on the module that gives it: a NaN upstream of it in the voice carries through to it.
#include "patch/instrument.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "audio/inputvalues.h"
#include "audio/message.h"
#include "audio/modules/karplusstrong.h"
#include "audio/vectorclones.h"

namespace patch {

Instrument::Instrument(int voices) : audio::AudioModule("Instrument") {
    voices_.resize(static_cast<std::size_t>(std::clamp(voices, 1, MAX_VOICES)));
    for (Voice& voice : voices_) {
        voice.end = std::make_unique<VoiceEnd>();
        voice.order.push_back(voice.end.get());
    }
    applyDefaults();
}

Instrument::~Instrument() = default;

audio::AudioModule* Instrument::inner(int voice, const std::string& name) const {
    const Voice& v = voices_[static_cast<std::size_t>(voice)];
    if (name == "voice") return v.end.get();
    const auto found = v.modules.find(name);
    return found == v.modules.end() ? nullptr : found->second.get();
}

std::vector<audio::AudioModule*> Instrument::modulesOf(int voice) const {
    return voices_[static_cast<std::size_t>(voice)].order;
}

void Instrument::readsFromOutside(audio::AudioData* data) {
    if (std::find(outside_.begin(), outside_.end(), data) == outside_.end()) outside_.push_back(data);
}

void Instrument::planSteps(Voice& voice) {
    voice.steps.clear();
    const audio::AudioData* sound = voice.end->out.source();
    if (sound == nullptr || sound->owner == nullptr) return;
    auto inVoice = [&](const audio::AudioModule* m) {
        return m != voice.end.get() && std::find(voice.order.begin(), voice.order.end(), m) != voice.order.end();
    };
    // Depth first from the module that gives the sound, inputs in declaration order, each module
    // after what it reads; a module reached again through a loop reads its previous block, as
    // in the pull.
    struct Frame {
        audio::AudioModule* module;
        std::size_t next;
    };
    std::vector<const audio::AudioModule*> entered;
    std::vector<Frame> stack;
    audio::AudioModule* first = &sound->owner->module();
    if (!inVoice(first)) return;
    entered.push_back(first);
    stack.push_back({first, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.module->inputs.size()) {
            const audio::AudioData* d = top.module->inputs[top.next++]->source();
            if (d == nullptr || d->owner == nullptr) continue;
            audio::AudioModule* upstream = &d->owner->module();
            if (!inVoice(upstream) || std::find(entered.begin(), entered.end(), upstream) != entered.end()) continue;
            entered.push_back(upstream);
            stack.push_back({upstream, 0});
            continue;
        }
        voice.steps.push_back(top.module);
        stack.pop_back();
    }
}

void Instrument::collectOutside() {
    outside_.clear();
    for (Voice& voice : voices_) planSteps(voice);
    // Whether the k-th step of every voice that has one is of one class, as when the voices are
    // built alike: the step then needs no sorting by class.
    alike_.clear();
    for (std::size_t k = 0;; ++k) {
        const std::type_info* kind = nullptr;
        bool any = false, alike = true;
        for (const Voice& voice : voices_) {
            if (k >= voice.steps.size()) continue;
            const std::type_info& its = typeid(*voice.steps[k]);
            if (kind != nullptr && its != *kind) alike = false;
            kind = &its;
            any = true;
        }
        if (!any) break;
        alike_.push_back(alike);
    }
    for (const Voice& voice : voices_) {
        for (const audio::AudioModule* module : voice.order) {
            for (const audio::InputPin* in : module->inputs) {
                audio::AudioData* d = in->source();
                if (d != nullptr && !holds(d)) readsFromOutside(d);
            }
        }
    }
}

audio::FloatData& Instrument::constant(float value) {
    constants_.push_back(std::make_unique<audio::FloatData>());
    constants_.back()->value = value;
    return *constants_.back();
}

bool Instrument::holds(const audio::AudioData* data) const {
    if (data->owner == nullptr) {
        return std::any_of(constants_.begin(), constants_.end(), [&](const auto& c) { return c.get() == data; });
    }
    const audio::AudioModule* owner = &data->owner->module();
    for (const Voice& voice : voices_) {
        if (std::find(voice.order.begin(), voice.order.end(), owner) != voice.order.end()) return true;
    }
    return false;
}

int Instrument::activeVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void Instrument::release(Voice& voice) {
    if (!voice.held) return;
    voice.held = false;
    voice.released = ++order_;
    audio::floatOf(voice.end->gate.data()).value = 0.0f;
    static_cast<audio::MessageData*>(voice.end->cmd.data())
        ->push(audio::Message::withFloats(audio::Message::RELEASE, 0.0f, 0.0f));
}

void Instrument::tune(Voice& voice) {
    const double hz = 440.0 * std::pow(2.0, (voice.note - 69 + static_cast<double>(bendSemitones_)) / 12.0);
    audio::floatOf(voice.end->freq.data()).value = static_cast<float>(hz);
    audio::floatOf(voice.end->ms.data()).value = static_cast<float>(audio::modules::KarplusStrong::delayMsFor(hz));
}

void Instrument::strike(Voice& voice, int note, int velocity, bool fadeIn) {
    voice.active = true;
    voice.held = true;
    voice.note = note;
    voice.struck = ++order_;
    voice.silentBlocks = 0;
    voice.fadeInDone = fadeIn ? 0 : FADE_IN_FRAMES;
    tune(voice);
    audio::floatOf(voice.end->velocity.data()).value = static_cast<float>(velocity) / 127.0f;
    audio::floatOf(voice.end->gate.data()).value = 1.0f;
    auto* cmd = static_cast<audio::MessageData*>(voice.end->cmd.data());
    cmd->push(audio::Message::withFloats(audio::Message::START, 0.0f, 0.0f));
    cmd->push(audio::Message::withFloats(audio::Message::BEAT, 0.0f, 0.0f));
}

void Instrument::noteOn(int note, int velocity) {
    // A note struck again while it sounds takes a new voice; the old one rings out.
    for (Voice& voice : voices_) {
        if (voice.held && voice.note == note && voice.pendingNote < 0) release(voice);
    }
    Voice* chosen = nullptr;
    for (Voice& voice : voices_) {
        if (!voice.active) {
            chosen = &voice;
            break;
        }
    }
    auto earliest = [&](auto&& eligible, auto&& key) {
        Voice* best = nullptr;
        for (Voice& voice : voices_) {
            if (eligible(voice) && (best == nullptr || key(voice) < key(*best))) best = &voice;
        }
        return best;
    };
    if (chosen == nullptr) {
        chosen = earliest([](const Voice& v) { return !v.held && v.pendingNote < 0; },
                          [](const Voice& v) { return v.released; });
    }
    if (chosen == nullptr) {
        chosen = earliest([](const Voice& v) { return v.pendingNote < 0; }, [](const Voice& v) { return v.struck; });
    }
    if (chosen == nullptr) {
        // Every voice is already fading out for a note: the newest note replaces the oldest one.
        chosen = earliest([](const Voice&) { return true; }, [](const Voice& v) { return v.struck; });
        chosen->pendingNote = note;
        chosen->pendingVelocity = velocity;
        chosen->struck = ++order_;
        return;
    }
    if (!chosen->active) {
        strike(*chosen, note, velocity, false);
        return;
    }
    // Still sounding: faded out first, struck after.
    release(*chosen);
    chosen->held = false;
    chosen->fadeOutLeft = STEAL_FADE_FRAMES;
    chosen->pendingNote = note;
    chosen->pendingVelocity = velocity;
    chosen->struck = ++order_;
}

void Instrument::noteOff(int note) {
    for (Voice& voice : voices_) {
        if (voice.pendingNote == note) {
            voice.pendingNote = -1;  // never heard: the voice just finishes its fade
        } else if (voice.held && voice.note == note) {
            release(voice);
        }
    }
}

namespace {

// The peak of a block is kept in LANES running maxima, one a vector lane, and taken over the
// lanes at the end: the largest of non-negative values whatever the order, and a NaN, which
// `peak < a` never lets in, is passed over in any order too.
constexpr int LANES = 16;

float largest(const float (&lanes)[LANES]) {
    float peak = 0.0f;
    for (const float lane : lanes) peak = peak < lane ? lane : peak;
    return peak;
}

// left += l, right += r over a block; answers the largest magnitude of l and r. The same sums as
// the faded loop's at gain 1, in vector registers.
QL_VECTOR_CLONES
float addBlock(float* __restrict left, float* __restrict right, const float* __restrict l, const float* __restrict r) {
    float lanes[LANES] = {};
    for (int i = 0; i < audio::BLOCK_SIZE; i += LANES) {
        for (int j = 0; j < LANES; ++j) {
            left[i + j] += l[i + j];
            right[i + j] += r[i + j];
            const float a = std::abs(l[i + j]), b = std::abs(r[i + j]);
            const float louder = a < b ? b : a;
            lanes[j] = lanes[j] < louder ? louder : lanes[j];
        }
    }
    return largest(lanes);
}

// The same for a mono voice, heard in the middle: l on both sides, its peak its own.
QL_VECTOR_CLONES
float addMonoBlock(float* __restrict left, float* __restrict right, const float* __restrict l) {
    float lanes[LANES] = {};
    for (int i = 0; i < audio::BLOCK_SIZE; i += LANES) {
        for (int j = 0; j < LANES; ++j) {
            left[i + j] += l[i + j];
            right[i + j] += l[i + j];
            const float a = std::abs(l[i + j]);
            lanes[j] = lanes[j] < a ? a : lanes[j];
        }
    }
    return largest(lanes);
}

}  // namespace

float Instrument::mix(Voice& voice, std::int32_t t, float* left, float* right) {
    audio::AudioData* sound = voice.end->out.source();
    if (sound == nullptr) return 0.0f;
    sound->update(t);  // the pull, for wiring that was not planned (stepVoices ran the rest)
    const float* l = nullptr;
    const float* r = nullptr;
    if (sound->type == audio::AudioDataType::STEREO) {
        l = audio::stereoOf(sound).left.data();
        r = audio::stereoOf(sound).right.data();
    } else {
        l = r = audio::samplesOf(sound);
    }
    if (voice.fadeOutLeft == 0 && voice.pendingNote < 0 && voice.fadeInDone >= FADE_IN_FRAMES)
        return l == r ? addMonoBlock(left, right, l) : addBlock(left, right, l, r);
    float peak = 0.0f;
    for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
        float gain = 1.0f;
        if (voice.fadeOutLeft > 0) {
            gain = static_cast<float>(--voice.fadeOutLeft) / STEAL_FADE_FRAMES;
        } else if (voice.pendingNote >= 0) {
            gain = 0.0f;
        } else if (voice.fadeInDone < FADE_IN_FRAMES) {
            gain = static_cast<float>(++voice.fadeInDone) / FADE_IN_FRAMES;
        }
        left[i] += gain * l[i];
        right[i] += gain * r[i];
        peak = std::max(peak, std::max(std::abs(l[i]), std::abs(r[i])));
    }
    return peak;
}

void Instrument::stepVoices(std::int32_t t) {
    // Step by step across the voices: the k-th module of every active voice together, those
    // of one class in one processInOrder, so that a class may run them side by side. A voice
    // reads no other voice, so only each voice's own order matters.
    // The ends' outputs need no marking: a VoiceEnd is idle, so a pull that reaches one (an
    // unplanned voice's) only marks them.
    audio::AudioModule* column[MAX_VOICES];
    audio::AudioModule* together[MAX_VOICES];
    for (std::size_t k = 0; k < alike_.size(); ++k) {
        int left = 0;
        for (Voice& voice : voices_) {
            if (voice.active && k < voice.steps.size()) column[left++] = voice.steps[k];
        }
        if (left == 0) break;  // no active voice has a step k, nor one further
        if (alike_[k]) {
            audio::AudioModule::processInOrder(t, column, left);
            continue;
        }
        while (left > 0) {
            // The first module's class, then what is left of the others.
            const std::type_info& kind = typeid(*column[0]);
            int count = 0, rest = 0;
            for (int i = 0; i < left; ++i) {
                if (typeid(*column[i]) == kind) {
                    together[count++] = column[i];
                } else {
                    column[rest++] = column[i];
                }
            }
            audio::AudioModule::processInOrder(t, together, count);
            left = rest;
        }
    }
    for (Voice& voice : voices_) {
        if (voice.active && !voice.steps.empty()) voice.steps.back()->scanOutputs();
    }
}

void Instrument::process() {
    audio::StereoAnalogData& y = audio::stereoOf(out.data());
    const std::int32_t t = y.time;
    y.clear();
    for (Voice& voice : voices_) {
        if (!voice.active) continue;
        static_cast<audio::MessageData*>(voice.end->cmd.data())->clear();
        // A steal's fade is over: the waiting note starts, faded in.
        if (voice.pendingNote >= 0 && voice.fadeOutLeft == 0) {
            const int note = voice.pendingNote;
            voice.pendingNote = -1;
            strike(voice, note, voice.pendingVelocity, true);
        }
    }
    if (const auto* commands = static_cast<const audio::MessageData*>(cmd.source())) {
        commands->forEach([&](const audio::Message& m) {
            if (m.type == audio::Message::NOTE_ON && m.bInt() > 0) {
                noteOn(m.aInt(), m.bInt());
            } else if (m.type == audio::Message::NOTE_ON || m.type == audio::Message::NOTE_OFF) {
                noteOff(m.aInt());
            } else if (m.type == audio::Message::PITCH_BEND && std::isfinite(m.aFloat())) {
                // Every voice that has a note follows the wheel, sounding or ringing out.
                bendSemitones_ = m.aFloat();
                for (Voice& voice : voices_) {
                    if (voice.note >= 0) tune(voice);
                }
            }
        });
    }
    for (audio::AudioData* data : outside_) data->update(t);
    stepVoices(t);
    for (Voice& voice : voices_) {
        if (!voice.active) continue;
        const bool stolen = voice.fadeOutLeft > 0;
        const float peak = mix(voice, t, y.left.data(), y.right.data());
        if (stolen && voice.fadeOutLeft == 0 && voice.pendingNote < 0) {
            // Faded out for a note that was let go before it started: nothing more to hear.
            voice.active = false;
            continue;
        }
        if (voice.held || voice.pendingNote >= 0) {
            voice.silentBlocks = 0;
        } else if (peak < SILENCE) {
            if (++voice.silentBlocks >= SILENT_BLOCKS) voice.active = false;
        } else {
            voice.silentBlocks = 0;
        }
    }
}

}  // namespace patch
