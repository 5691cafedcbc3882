// Demo: loading sequence, demo clock, active-effect bookkeeping and the music.
#include "demo/demo.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "audio/constants.h"
#include "audio/errors.h"
#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "audio/offlinerenderer.h"
#include "audio/sdlrenderer.h"
#include "audio/modules/triplefollower.h"
#include "audio/musicgraph.h"
#include "gl/state.h"
#include "util/error.h"
#include "util/random.h"
#include "util/sdlerror.h"

namespace demo {

struct Demo::Audio {
    // What the effects read as the music's level when there is no music: it never runs.
    audio::modules::TripleFollower silentFollower;
    std::unique_ptr<audio::OGGFile> file;
    std::unique_ptr<audio::OGGBuffer> buffer;
    std::unique_ptr<audio::MusicGraph> music;
    std::unique_ptr<audio::SDLRenderer> device;
    std::unique_ptr<audio::OfflineRenderer> offline;
    // While held, the device pulls nothing and the caller runs the graph: the blocks it ran
    // since the music restarted.
    bool held = false;
    long long heldBlocks = 0;
};

Demo::Demo(Viewport viewport, std::string music, float gamma, AudioOutput audioOutput)
    : music_(std::move(music)), audioOutput_(audioOutput), chain_(viewport, gamma) {
    // Effects draw colours above 1 on purpose; GL would clamp vertex colours to [0, 1].
    if (GLEW_ARB_color_buffer_float) {
        glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
        glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE);
    }
    audio_ = std::make_unique<Audio>();
    randomAtStart_ = util::randomState();
}

Demo::~Demo() = default;

void Demo::add(std::unique_ptr<Effect> effect) {
    effect->setDemo(this);
    effects_.push_back(std::move(effect));
}

double Demo::endTime() const {
    double end = 0;
    for (const auto& e : effects_) end = std::max(end, e->end());
    return end;
}

void Demo::load() {
    if (loaded_) return;
    drawLoadingScreen(0);
    font_ = std::make_unique<BitmapFont>("data/tex/kelso_bold2.png", "data/tex/font2.jpg");
    const auto n = static_cast<int>(effects_.size());
    for (int i = 0; i < n; ++i) {
        drawLoadingScreen(static_cast<float>(i) / static_cast<float>(n));
        effects_[i]->ensureLoaded();
    }
    if (!music_.empty()) {
        drawLoadingScreen(0.99f);
        Audio& a = *audio_;
        a.file = std::make_unique<audio::OGGFile>(music_);
        try {
            a.file->open();
            // The player hands out the file's frames at the engine's rate, whatever the file's
            // own, and reads one or two channels: any other music would play at the wrong speed.
            if (a.file->rate() != audio::SAMPLE_RATE || a.file->channels() < 1 || a.file->channels() > 2)
                throw audio::AudioError(music_ + " is sampled at " + std::to_string(a.file->rate()) + " Hz with " +
                                        std::to_string(a.file->channels()) + " channels; the demo plays music at " +
                                        std::to_string(audio::SAMPLE_RATE) + " Hz, stereo or mono");
            a.buffer = std::make_unique<audio::OGGBuffer>(*a.file);
        } catch (const util::Error& e) {
            // Vorbis's own messages do not say which file they are about.
            const std::string what = e.what();
            if (what.find(music_) != std::string::npos) throw;
            throw util::Error(music_ + " : " + what);
        }
        // Damaged music plays what could be decoded; the viewer is told once where it stops.
        const double musicSeconds = static_cast<double>(a.buffer->frames()) / audio::SAMPLE_RATE_D;
        if (!a.buffer->shorterThanClaimed() && musicSeconds < endTime())
            std::fprintf(stderr, "Warning: the music of %s stops at %.2f s, before the end of the demo at %.2f s\n",
                         music_.c_str(), musicSeconds, endTime());
        a.music = std::make_unique<audio::MusicGraph>(*a.buffer);
        // Silent while loading goes on with the device already running; start() clears it.
        a.music->player.setPaused(true);
        if (audioOutput_ == AudioOutput::Device) {
            try {
                a.device = std::make_unique<audio::SDLRenderer>();
            } catch (const util::SDLError& e) {
                // No sound server and no sound card is no reason to miss the demo: it plays
                // silently, as with -nosound, and the clock keeps its time (it never reads the music).
                std::fprintf(stderr, "Warning: %s; the demo plays without sound\n", e.what());
                a.music.reset();
                a.buffer.reset();
                a.file.reset();
            }
            if (a.device) {
                a.music->playThrough(a.device->dac());
                a.device->play();
            }
        } else {
            a.offline = std::make_unique<audio::OfflineRenderer>();
            a.music->playThrough(a.offline->dac());
        }
    }
    loaded_ = true;
    drawLoadingScreen(1);
}

void Demo::drawLoadingScreen(float progress) {
    loadingScreen_.draw(viewport(), ratio(), progress);
    if (loadingObserver_) loadingObserver_(progress);
}

void Demo::start(double time) {
    if (started_) return;
    if (audio_->music) audio_->music->player.setPaused(false);
    started_ = true;
    startTime_ = time;
}

void Demo::update(double time, double dt) {
    if (!loaded_) return;
    start(time);
    updateAt(time - startTime_, dt);
}

void Demo::updateAt(double t, double dt) {
    if (!loaded_) return;
    bool allOver = true;
    for (auto& e : effects_) {
        if (e->isActiveAt(t)) {
            e->ensureLoaded();
            e->setTime(t);
            e->update(dt);
        }
        if (e->end() > t) allOver = false;
    }
    finished_ = allOver;
}

void Demo::sortByLayer(Effect** effects, int count) {
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (effects[j]->compare(*effects[i]) < 0) std::swap(effects[i], effects[j]);
}

void Demo::render(double time) { renderAt(time - startTime_); }

void Demo::renderAt(double t) {
    if (!loaded_) return;
    std::array<Effect*, MAX_ACTIVE> active{};
    int n = 0;
    for (auto& e : effects_)
        if (e->isActiveAt(t) && n < MAX_ACTIVE) active[n++] = e.get();

    // The scene target is the picture's size.
    glViewport(0, 0, viewport().width, viewport().height);
    bool paper = false;
    sortByLayer(active.data(), n);
    for (int i = 0; i < n; ++i) {
        Effect& e = *active[i];
        if (e.usesPaper()) paper = true;
        e.ensureLoaded();
        e.setTime(t);
        e.draw();
    }
    chain_.run(paper);
}

void Demo::skip(float seconds) {
    if (!audio_->music) return;
    startTime_ -= seconds;
    audio_->music->player.skip(seconds);
}

float Demo::musicLevel() const { return audio_->music ? audio_->music->follower.level() : 0.0f; }

audio::modules::TripleFollower& Demo::follower() {
    return audio_->music ? audio_->music->follower : audio_->silentFollower;
}

void Demo::rewind(const Schedule& schedule) {
    const std::uint32_t running = util::randomState();
    util::setRandomState(randomAtStart_);
    std::vector<std::unique_ptr<Effect>> fresh;
    try {
        fresh = schedule();
        for (auto& e : fresh) {
            e->setDemo(this);
            e->ensureLoaded();
        }
    } catch (...) {
        util::setRandomState(running);
        throw;
    }
    effects_ = std::move(fresh);
    finished_ = false;

    Audio& a = *audio_;
    if (!a.music) return;
    holdMusic();
    // The old graph goes first: destroying it detaches the sink from its follower.
    a.music.reset();
    a.music = std::make_unique<audio::MusicGraph>(*a.buffer);
    if (a.device) {
        a.music->playThrough(a.device->dac());
        a.heldBlocks = 0;
    } else {
        a.offline = std::make_unique<audio::OfflineRenderer>();
        a.music->playThrough(a.offline->dac());
    }
}

void Demo::holdMusic() {
    Audio& a = *audio_;
    if (!a.device || a.held) return;
    // With the mixer lock taken once the device is paused, no callback is running or will run:
    // this thread may then run the graph, and the lock orders its work before the next one.
    SDL_LockAudio();
    a.device->pause();
    SDL_UnlockAudio();
    a.held = true;
}

void Demo::playMusicFrom(double demoTime) {
    Audio& a = *audio_;
    if (!a.device || !a.held) return;
    auto& player = a.music->player;
    const auto target = static_cast<long long>(std::llround(demoTime * audio::SAMPLE_RATE_D));
    player.skip(static_cast<double>(target - static_cast<long long>(player.positionFrames())) / audio::SAMPLE_RATE_D);
    SDL_LockAudio();
    a.device->play();
    SDL_UnlockAudio();
    a.held = false;
}

void Demo::renderAudioUntil(double demoTime, std::vector<std::int16_t>* out) {
    const auto target = static_cast<long long>(std::ceil(demoTime * audio::SAMPLE_RATE_D - 1e-6));
    Audio& a = *audio_;
    if (a.device && a.held && a.music) {
        // The offline renderer's rule: whole blocks, as many as the frames before the target need.
        auto& dac = a.device->dac();
        for (const long long blocks = (target + audio::BLOCK_SIZE - 1) / audio::BLOCK_SIZE; a.heldBlocks < blocks;
             ++a.heldBlocks)
            dac.tick();
        return;
    }
    if (!audio_->offline) return;
    const long long count = target - audio_->offline->framesRendered();
    if (count <= 0) return;
    const std::vector<std::int16_t> samples = audio_->offline->renderInt16(static_cast<size_t>(count));
    if (out) out->insert(out->end(), samples.begin(), samples.end());
}

long long Demo::audioFramesRendered() const { return audio_->offline ? audio_->offline->framesRendered() : 0; }

}  // namespace demo
