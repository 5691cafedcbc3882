// An instrument written in a patch: a voice made of modules, built once per voice, and the
// allocation that gives each note a voice. Note messages on CMD start and release voices; OUT is
// the stereo sum of the voices' outputs. Inside a voice, its VoiceEnd stands for the voice: the
// instrument writes the note's FREQ, VELOCITY, GATE and CMD on its outputs and reads the voice's
// sound from its OUT input.
//
// Allocation as players expect it: a note takes a free voice; without one, the voice released
// longest ago; without one, the oldest sounding. A voice that still sounds when it is taken is
// faded out over STEAL_FADE_FRAMES first, and its new note faded in over FADE_IN_FRAMES, so that
// neither cut clicks. A released voice rings on until its output has stayed below SILENCE for
// SILENT_BLOCKS blocks, then it is free; a free voice is not processed at all.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/audiodata.h"
#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace patch {

// The voice's own end, `voice` inside an instrument block. Its outputs are written by the
// instrument before the voice is pulled, never by a process step of its own.
class VoiceEnd final : public audio::AudioModule {
public:
    VoiceEnd() : audio::AudioModule("voice") { applyDefaults(); }
    void process() override {}
    // Its outputs are the instrument's to write, and its pins never change: a pull that reaches
    // it only marks them.
    bool idle() const override { return true; }

    // The note's pitch in Hz (A4 = 440), held after the note off.
    audio::OutputPin freq{*this, "FREQ", audio::AudioDataType::FLOAT, "Hz",
                          "the note's pitch (A4 = 440, equal temperament), held after its note off"};
    // The note's velocity over 127: 0..1.
    audio::OutputPin velocity{*this, "VELOCITY", audio::AudioDataType::FLOAT, "",
                              "0 to 1: the note's velocity over 127"};
    // 1 while the note is held, 0 from its note off.
    audio::OutputPin gate{*this, "GATE", audio::AudioDataType::FLOAT, "",
                          "1 while the note is held, 0 from its note off"};
    // A start and a beat message in the block of the note on, a release in that of the note off.
    audio::OutputPin cmd{*this, "CMD", audio::AudioDataType::MESSAGE, "",
                         "a start and a beat message in the block of the note on, a release in the block of the "
                         "note off"};
    // The note as a value written NOTEms: the DELAY in ms at which a KarplusStrong string sounds it.
    audio::OutputPin ms{*this, "MS", audio::AudioDataType::FLOAT, "ms",
                        "the note as a value written NOTEms: the DELAY at which a KarplusStrong string sounds it"};
    // The voice's sound: mono audio (heard in the middle) or stereo.
    audio::InputPin out{*this, "OUT",
                        audio::bits(audio::AudioDataType::AUDIO) | audio::bits(audio::AudioDataType::STEREO) |
                            audio::bits(audio::AudioDataType::VOID),
                        "", "the voice's sound, audio (mono) or stereo"};
};

class Instrument final : public audio::AudioModule {
public:
    static constexpr int MAX_VOICES = 256;
    static constexpr int STEAL_FADE_FRAMES = 256;  // 5.8 ms
    static constexpr int FADE_IN_FRAMES = 128;
    static constexpr float SILENCE = 2e-5f;   // -94 dB, below a 16-bit step
    static constexpr int SILENT_BLOCKS = 16;  // 23 ms

    // `voices` voices, 1..MAX_VOICES (the reader checks the count).
    explicit Instrument(int voices);
    ~Instrument() override;

    void process() override;

    int voiceCount() const { return static_cast<int>(voices_.size()); }
    VoiceEnd& end(int voice) const { return *voices_[static_cast<std::size_t>(voice)].end; }
    // The inner instance `name` of voice `voice` ("voice" is its end), or null.
    audio::AudioModule* inner(int voice, const std::string& name) const;
    // Adds instance `name` to every voice: made(v) builds voice v's.
    template <class Make>
    void addInner(const std::string& name, Make&& made) {
        for (int v = 0; v < voiceCount(); ++v) {
            Voice& voice = voices_[static_cast<std::size_t>(v)];
            voice.modules.emplace(name, made(v));
            voice.order.push_back(voice.modules[name].get());
        }
        names_.push_back(name);
    }
    const std::vector<std::string>& innerNames() const { return names_; }
    // Every module of voice `voice`, in the order they were declared, its end first.
    std::vector<audio::AudioModule*> modulesOf(int voice) const;
    // Data from outside the voices that some voice reads: brought up to date every block, so an
    // outer LFO keeps its time whether or not a voice sounds.
    void readsFromOutside(audio::AudioData* data);
    // Gathers the outside data again from the voices' inputs, and works out again the order in
    // which each voice's modules are stepped (after their wiring changed).
    void collectOutside();
    // A constant of the voices (a const line inside the block), owned by the instrument.
    audio::FloatData& constant(float value);
    // Whether `data` belongs to the voices: an inner module's output or one of the constants.
    bool holds(const audio::AudioData* data) const;

    // For tests and the status: voices being processed.
    int activeVoices() const;

    // Note on and note off messages; a note on of velocity 0 is a note off.
    audio::InputPin cmd{*this, "CMD", audio::bits(audio::AudioDataType::MESSAGE), "",
                        "note on and note off messages; a note on of velocity 0 is a note off"};
    // The sum of the voices.
    audio::OutputPin out{*this, "OUT", audio::AudioDataType::STEREO, "",
                         "the sum of the voices: a mono voice is heard in the middle"};

private:
    struct Voice {
        std::unique_ptr<VoiceEnd> end;
        std::map<std::string, std::unique_ptr<audio::AudioModule>> modules;
        std::vector<audio::AudioModule*> order;
        // The modules that the voice's OUT reads, directly or not, in the order the pull would
        // run them, each after what it reads (collectOutside works it out).
        std::vector<audio::AudioModule*> steps;
        bool active = false;  // processed every block
        bool held = false;
        int note = -1;
        std::int64_t struck = 0;    // order of the note on
        std::int64_t released = 0;  // order of the note off
        int silentBlocks = 0;
        int fadeOutLeft = 0;  // frames of a steal's fade still to play
        int fadeInDone = FADE_IN_FRAMES;
        int pendingNote = -1;  // struck once the fade is over
        int pendingVelocity = 0;
    };

    // Works out voice.steps from the voice's wiring.
    void planSteps(Voice& voice);
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void release(Voice& voice);
    void strike(Voice& voice, int note, int velocity, bool fadeIn);
    // Writes the voice's FREQ and MS for its note, bent by bendSemitones_.
    void tune(Voice& voice);
    // Runs the modules of every active voice for block t (their ends' outputs marked first).
    void stepVoices(std::int32_t t);
    // Mixes voice's block into the output; answers its peak.
    float mix(Voice& voice, std::int32_t t, float* left, float* right);

    std::vector<Voice> voices_;
    std::vector<std::string> names_;
    // For each step k of the voices, whether every voice's k-th step is of one class.
    std::vector<bool> alike_;
    std::vector<audio::AudioData*> outside_;
    std::vector<std::unique_ptr<audio::FloatData>> constants_;
    std::int64_t order_ = 0;
    float bendSemitones_ = 0.0f;  // the last pitch bend message: every voice sounds this much higher
};

}  // namespace patch
