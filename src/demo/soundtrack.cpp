// Soundtrack: the music's file, graph and output, and the hold that lets a seek run the graph
// on the main thread while the device plays silence.
#include "demo/soundtrack.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "audio/constants.h"
#include "audio/modules/triplefollower.h"
#include "audio/music.h"
#include "audio/musicgraph.h"
#include "audio/oggbuffer.h"
#include "audio/offlinerenderer.h"
#include "audio/sdlrenderer.h"
#include "util/sdlerror.h"

namespace demo {

Soundtrack::Soundtrack(std::string music, Output output)
    : path_(std::move(music)), output_(output), silentFollower_(std::make_unique<audio::modules::TripleFollower>()) {}

Soundtrack::~Soundtrack() = default;

void Soundtrack::load(double demoEnd) {
    if (path_.empty()) return;
    buffer_ = audio::loadMusic(path_);
    // Damaged music plays what could be decoded; the viewer is told once where it stops.
    const double musicSeconds = static_cast<double>(buffer_->frames()) / audio::SAMPLE_RATE_D;
    if (!buffer_->shorterThanClaimed() && musicSeconds < demoEnd)
        std::fprintf(stderr, "Warning: the music of %s stops at %.2f s, before the end of the demo at %.2f s\n",
                     path_.c_str(), musicSeconds, demoEnd);
    music_ = std::make_unique<audio::MusicGraph>(*buffer_);
    // Silent while loading goes on with the device already running; start() clears it.
    music_->player.setPaused(true);
    if (output_ == Output::Offline) {
        offline_ = std::make_unique<audio::OfflineRenderer>();
        music_->playThrough(offline_->dac());
        return;
    }
    try {
        device_ = std::make_unique<audio::SDLRenderer>();
    } catch (const util::SDLError& e) {
        // No sound server and no sound card is no reason to miss the demo: it plays silently,
        // as with -nosound, and the clock keeps its time (it never reads the music).
        std::fprintf(stderr, "Warning: %s; the demo plays without sound\n", e.what());
        music_.reset();
        buffer_.reset();
        return;
    }
    music_->playThrough(device_->dac());
    device_->play();
}

void Soundtrack::start() {
    if (music_) music_->player.setPaused(false);
}

void Soundtrack::skip(float seconds) {
    if (music_) music_->player.skip(seconds);
}

void Soundtrack::rewind() {
    if (!music_) return;
    hold();
    // The old graph goes first: destroying it detaches the sink from its follower.
    music_.reset();
    music_ = std::make_unique<audio::MusicGraph>(*buffer_);
    if (device_) {
        music_->playThrough(device_->dac());
        heldBlocks_ = 0;
    } else {
        offline_ = std::make_unique<audio::OfflineRenderer>();
        music_->playThrough(offline_->dac());
    }
}

void Soundtrack::hold() {
    if (!device_ || held_) return;
    device_->pause();
    held_ = true;
}

void Soundtrack::playFrom(double demoTime) {
    if (!device_ || !held_) return;
    auto& player = music_->player;
    const auto target = static_cast<long long>(std::llround(demoTime * audio::SAMPLE_RATE_D));
    player.skip(static_cast<double>(target - static_cast<long long>(player.positionFrames())) / audio::SAMPLE_RATE_D);
    device_->play();
    held_ = false;
}

void Soundtrack::renderUntil(double demoTime, std::vector<std::int16_t>* out) {
    const auto target = static_cast<long long>(std::ceil(demoTime * audio::SAMPLE_RATE_D - 1e-6));
    if (device_ && held_ && music_) {
        // The offline renderer's rule: whole blocks, as many as the frames before the target need.
        auto& dac = device_->dac();
        for (const long long blocks = (target + audio::BLOCK_SIZE - 1) / audio::BLOCK_SIZE; heldBlocks_ < blocks;
             ++heldBlocks_)
            dac.tick();
        return;
    }
    if (!offline_) return;
    const long long count = target - offline_->framesRendered();
    if (count <= 0) return;
    const std::vector<std::int16_t> samples = offline_->renderInt16(static_cast<size_t>(count));
    if (out) out->insert(out->end(), samples.begin(), samples.end());
}

long long Soundtrack::framesRendered() const { return offline_ ? offline_->framesRendered() : 0; }

float Soundtrack::level() const { return music_ ? music_->follower.level() : 0.0f; }

audio::modules::TripleFollower& Soundtrack::follower() { return music_ ? music_->follower : *silentFollower_; }

}  // namespace demo
