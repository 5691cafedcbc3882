// The audio device: SDL's audio thread calls back for each buffer (1024 frames unless asked
// otherwise), and the renderer fills it by ticking its DAC once per 64-frame block and converting
// each block to 16-bit stereo. It also counts the buffers that came too late for the device.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <SDL.h>

#include "audio/constants.h"
#include "audio/modules/dac.h"

namespace audio {

class SDLRenderer {
public:
    static constexpr int FREQUENCY = SAMPLE_RATE;
    static constexpr int CHANNELS = 2;
    static constexpr int BUFFER_FRAMES = 1024;
    static constexpr int MIN_BUFFER_FRAMES = 64;
    static constexpr int MAX_BUFFER_FRAMES = 16384;

    // Initialises SDL's audio subsystem if needed and opens the device, paused, at 44100 Hz,
    // signed 16-bit little-endian stereo, buffers of `bufferFrames` frames (a multiple of 64
    // between MIN_ and MAX_BUFFER_FRAMES: only whole blocks are rendered); SDL converts if the
    // hardware wants something else. Throws util::SDLError if the subsystem or the device cannot
    // be opened.
    explicit SDLRenderer(int bufferFrames = BUFFER_FRAMES);
    // Closes the device, which stops and joins SDL's audio thread before the DAC goes away.
    ~SDLRenderer();

    // SDL keeps a pointer to the renderer: it never moves.
    SDLRenderer(const SDLRenderer&) = delete;
    SDLRenderer& operator=(const SDLRenderer&) = delete;

    // The graph's sink: connect the graph's stereo output to dac().in.
    modules::DAC& dac() { return *dac_; }

    // Starts (and stops) SDL calling back; connect the graph before play(). Once pause() returns
    // no callback runs until play(), so the caller may run the graph meanwhile on its own thread.
    void play();
    void pause();

    // The format the callback is handed.
    const SDL_AudioSpec& audioSpec() const { return deviceFormat_; }
    // Device buffers filled so far.
    int callbackCount() const { return callbacks_.load(std::memory_order_relaxed); }
    // Buffers handed over later than a double-buffered device could wait for them: more than two
    // buffer periods after SDL asked for the buffer before. Such a device has run dry and played
    // a gap. Relative to the previous request only, so the device's clock may drift freely.
    int underrunCount() const { return underruns_.load(std::memory_order_relaxed); }

private:
    using Clock = std::chrono::steady_clock;
    static void fill(void* renderer, Uint8* stream, int length);
    void checkDeadline(Clock::time_point asked, int frames);

    std::unique_ptr<modules::DAC> dac_;
    SDL_AudioSpec deviceFormat_{};
    bool opened_ = false;
    // Written by SDL's audio thread, read by anyone.
    std::atomic<int> callbacks_{0};
    std::atomic<int> underruns_{0};
    bool prioritySet_ = false;       // audio thread only
    Clock::time_point lastAsked_{};  // under SDL's mixer lock; none yet after play()
};

}  // namespace audio
