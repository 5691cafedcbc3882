// Turns note messages into voice messages: each note on takes the next `unison` voices in turn
// (whether or not they are still sounding) and starts them at the note's pitch, spread by the
// detune; a note off stops every voice playing that note.
#pragma once

#include <memory>
#include <vector>

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Voice;

class VoiceDispatcher final : public AudioModule {
public:
    // numVoices outputs VOICE0..VOICEn-1; `voices` are the modules they feed (may be empty when
    // the caller wires the outputs itself).
    VoiceDispatcher(int numVoices, std::vector<Voice*> voices = {});

    void process() override;

    int voiceCount() const { return static_cast<int>(voiceOutputs_.size()); }
    // The note voice i plays, -1 when free.
    int noteOf(int voice) const { return notes_[static_cast<std::size_t>(voice)]; }
    OutputPin& voiceOutput(int voice) const { return *voiceOutputs_[static_cast<std::size_t>(voice)]; }

    // Note on (0: a = note 0..127, b = velocity 0..127) and note off (1: a = note). Notes outside
    // 0..127 are ignored; velocities are clamped to 0..127. Other types are ignored.
    InputPin cmd{*this, "CMD", bits(AudioDataType::MESSAGE)};
    // Voices per note, rounded; clamped to 1..max(1, n - 1). Unconnected (or NaN): 1.
    InputPin unison{*this, "UNISSON", AudioDataType::FLOAT | AudioDataType::VOID};
    // Octaves between successive unison voices: voice c of a note sounds at pitch · 2^(detune · c).
    // Unconnected: 0.
    InputPin detune{*this, "DETUNE", AudioDataType::FLOAT | AudioDataType::VOID};

private:
    std::vector<std::unique_ptr<OutputPin>> voiceOutputs_;
    std::vector<Voice*> voices_;
    std::vector<int> notes_;
    int next_ = 0;
};

}  // namespace audio::modules
