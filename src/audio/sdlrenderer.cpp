// Opening the SDL 1.2 audio device and filling its buffers from the module graph.
#include "audio/sdlrenderer.h"

#include <string>

#include "util/sdlerror.h"

namespace audio {

SDLRenderer::SDLRenderer() : dac_(std::make_unique<modules::DAC>()) {
    // The same rule as the SDL layer's initSubsystem, without pulling the window layer into
    // the audio library: initialise audio unless it already runs.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw util::SDLError("Unable to initialize SDL subsystem.");
    }
    SDL_AudioSpec requested{};
    requested.freq = FREQUENCY;
    requested.format = AUDIO_S16LSB;
    requested.channels = CHANNELS;
    requested.samples = BUFFER_FRAMES;
    requested.callback = &SDLRenderer::fill;
    requested.userdata = this;
    // Without an "obtained" format SDL converts to whatever the hardware takes, so the callback
    // always receives the format it writes; SDL completes `requested` (size, silence).
    if (SDL_OpenAudio(&requested, nullptr) < 0) {
        throw util::SDLError(std::string("Unable to open audio : ") + SDL_GetError());
    }
    // SDL's audio thread already exists; the mixer lock orders these writes before any callback.
    SDL_LockAudio();
    deviceFormat_ = requested;
    opened_ = true;
    SDL_UnlockAudio();
}

SDLRenderer::~SDLRenderer() {
    if (opened_) {
        SDL_CloseAudio();
    }
}

void SDLRenderer::play() { SDL_PauseAudio(0); }

void SDLRenderer::pause() { SDL_PauseAudio(1); }

void SDLRenderer::fill(void* renderer, Uint8* stream, int length) {
    auto& self = *static_cast<SDLRenderer*>(renderer);
    if (self.deviceFormat_.channels != CHANNELS || self.deviceFormat_.format != AUDIO_S16LSB) {
        return;
    }
    modules::DAC& dac = *self.dac_;
    const float* left = dac.leftBlock();
    const float* right = dac.rightBlock();
    // Only whole blocks are rendered; SDL has already filled the buffer with silence.
    const int blocks = length / 4 / BLOCK_SIZE;
    for (int b = 0; b < blocks; ++b) {
        dac.tick();
        for (int i = 0; i < BLOCK_SIZE; ++i) {
            for (float x : {left[i], right[i]}) {
                const auto v = static_cast<std::uint16_t>(toDeviceSample(x));
                *stream++ = static_cast<Uint8>(v & 0xff);
                *stream++ = static_cast<Uint8>(v >> 8);
            }
        }
    }
    self.callbacks_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace audio
