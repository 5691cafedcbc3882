// Opening the SDL 1.2 audio device and filling its buffers from the module graph.
#include "audio/sdlrenderer.h"

#include <pthread.h>
#include <sched.h>

#include <string>

#include "audio/constants.h"
#include "audio/devicesamples.h"
#include "util/sdlerror.h"

namespace audio {

SDLRenderer::SDLRenderer(int bufferFrames) : dac_(std::make_unique<modules::DAC>()) {
    if (bufferFrames < MIN_BUFFER_FRAMES || bufferFrames > MAX_BUFFER_FRAMES || bufferFrames % BLOCK_SIZE != 0) {
        throw util::SDLError("Unable to open audio : a buffer of " + std::to_string(bufferFrames) +
                             " frames is not a multiple of 64 between 64 and 16384");
    }
    // The same rule as the SDL layer's initSubsystem, without pulling the window layer into
    // the audio library: initialise audio unless it already runs.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw util::SDLError(std::string("Unable to initialize SDL subsystem. ") + SDL_GetError());
    }
    SDL_AudioSpec requested{};
    requested.freq = FREQUENCY;
    requested.format = AUDIO_S16LSB;
    requested.channels = CHANNELS;
    requested.samples = static_cast<Uint16>(bufferFrames);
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

void SDLRenderer::play() {
    // A pause is no late buffer: the next request starts the deadlines afresh. The callback runs
    // under SDL's mixer lock, which orders this write, and what the caller ran of the graph
    // while paused, before it.
    SDL_LockAudio();
    lastAsked_ = Clock::time_point{};
    SDL_UnlockAudio();
    SDL_PauseAudio(0);
}

void SDLRenderer::pause() {
    // Paused with the mixer lock held, the device has no callback running or to come once the
    // lock is let go: the caller may then tick the DAC itself, and play() orders that work
    // before the next callback through the same lock.
    SDL_LockAudio();
    SDL_PauseAudio(1);
    SDL_UnlockAudio();
}

void SDLRenderer::fill(void* renderer, Uint8* stream, int length) {
    const Clock::time_point asked = Clock::now();
    auto& self = *static_cast<SDLRenderer*>(renderer);
    if (!self.prioritySet_) {
        // The device cannot wait for a thread that queues for the processor behind builds and
        // the like: ask for real-time scheduling, at the lowest such priority. Where the system
        // refuses (no privilege), the thread stays as it was.
        self.prioritySet_ = true;
        sched_param priority{};
        priority.sched_priority = sched_get_priority_min(SCHED_RR);
        pthread_setschedparam(pthread_self(), SCHED_RR, &priority);
    }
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
        std::int16_t samples[2 * BLOCK_SIZE];
        toDeviceSamples(left, right, BLOCK_SIZE, samples);
        for (const std::int16_t s : samples) {
            const auto v = static_cast<std::uint16_t>(s);
            *stream++ = static_cast<Uint8>(v & 0xff);
            *stream++ = static_cast<Uint8>(v >> 8);
        }
    }
    self.checkDeadline(asked, length / 4);
    self.callbacks_.fetch_add(1, std::memory_order_relaxed);
}

// A double-buffered device asks for buffer k while buffer k - 2 ends, at the latest one period
// after it asked for k - 1, and buffer k - 1 then plays one more period: so buffer k is late when
// it is ready more than two periods after the request for k - 1. Early requests (the device
// filling its queue at start) only give more time.
void SDLRenderer::checkDeadline(Clock::time_point asked, int frames) {
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / SAMPLE_RATE_D));
    const Clock::time_point ready = Clock::now();
    if (lastAsked_ != Clock::time_point{} && ready > lastAsked_ + 2 * period) {
        underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    lastAsked_ = asked;
}

}  // namespace audio
