// Demo: loading sequence, demo clock, active-effect bookkeeping and the post-processing chain.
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

namespace demo {

using gl::Filter;
using gl::IFormat;
using gl::Wrap;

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

std::unique_ptr<gl::Texture2D> Demo::makeTarget(int width, int height, IFormat format, Filter filter) {
    auto texture = std::make_unique<gl::Texture2D>(format);
    texture->setMinFilter(filter);
    texture->setMagFilter(filter);
    texture->setImage(0, width, height, gl::Format::RGBA, gl::Type::UNSIGNED_BYTE, nullptr, false);
    return texture;
}

std::unique_ptr<gl::FBO> Demo::makeFBO(gl::Texture2D& texture) {
    auto fbo = std::make_unique<gl::FBO>();
    fbo->color(0).attach(texture, 0);
    fbo->drawBuffers({0});
    return fbo;
}

Demo::Demo(Viewport viewport, std::string music, float gamma, AudioOutput audioOutput)
    : width_(viewport.width),
      height_(viewport.height),
      ratio_(static_cast<float>(viewport.width) / static_cast<float>(viewport.height)),
      gammaFactor_(gamma / 2.2f),
      music_(std::move(music)),
      hasMusic_(!music_.empty()),
      audioOutput_(audioOutput),
      viewport_(viewport) {
    // Effects draw colours above 1 on purpose; GL would clamp vertex colours to [0, 1].
    if (GLEW_ARB_color_buffer_float) {
        glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
        glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE);
    }

    loadingTexture_ = std::make_unique<gl::Texture2D>(gl::loadTexture(
        "data/tex/loading.jpg", Filter::LINEAR_MIPMAP_LINEAR, Filter::LINEAR, Wrap::CLAMP_TO_EDGE, true));
    paperTexture_ = std::make_unique<gl::Texture2D>(
        gl::loadTexture("data/tex/paper.jpg", Filter::NEAREST, Filter::NEAREST, Wrap::REPEAT, false));

    sceneTexture_ = makeTarget(width_, height_, IFormat::RGBA16F, Filter::NEAREST);
    sceneTarget_ = makeFBO(*sceneTexture_);

    tonemappedTexture_ = makeTarget(width_, height_, IFormat::RGBA, Filter::LINEAR);
    tonemapProgram_ = std::make_unique<gl::ShaderProgram>("data/shaders/tonemapping_vertex.glsl",
                                                          "data/shaders/tonemapping_pixel.glsl");
    tonemapProgram_->setTexture("tex", 0, *sceneTexture_);
    tonemapTarget_ = makeFBO(*tonemappedTexture_);

    const int quarterW = width_ >> 2;
    const int quarterH = height_ >> 2;
    bloomTexture1_ = makeTarget(quarterW, quarterH, IFormat::RGBA, Filter::LINEAR);
    bloomProgram_ =
        std::make_unique<gl::ShaderProgram>("data/shaders/bloom_vertex.glsl", "data/shaders/bloom_pixel.glsl");
    bloomProgram_->setTexture("tex", 0, *tonemappedTexture_);
    bloomProgram_->setUniform("invTexHeight", 0.25f / static_cast<float>(tonemappedTexture_->height()));
    bloomTarget1_ = makeFBO(*bloomTexture1_);

    bloomTexture2_ = makeTarget(quarterW, quarterH, IFormat::RGBA, Filter::LINEAR);
    bloom2Program_ =
        std::make_unique<gl::ShaderProgram>("data/shaders/bloom2_vertex.glsl", "data/shaders/bloom2_pixel.glsl");
    bloom2Program_->setTexture("tex", 0, *bloomTexture1_);
    bloom2Program_->setUniform("invTexWidth", 1.0f / static_cast<float>(bloomTexture1_->width()));
    bloomTarget2_ = makeFBO(*bloomTexture2_);

    finalProgram_ =
        std::make_unique<gl::ShaderProgram>("data/shaders/final_vertex.glsl", "data/shaders/final_pixel.glsl");
    finalProgram_->setTexture("tonemappedTexture", 0, *tonemappedTexture_);
    finalProgram_->setTexture("bloomTexture", 1, *bloomTexture2_);
    finalProgram_->setTexture("paperTexture", 2, *paperTexture_);
    finalProgram_->setUniform("paperInvSize", 1.0f / static_cast<float>(paperTexture_->width()));
    finalProgram_->setUniform("invGamma", 1.0f / gammaFactor_);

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
    if (progress_ >= 1) return;
    drawLoadingScreen(0);
    font_ = std::make_unique<BitmapFont>("data/tex/kelso_bold2.png", "data/tex/font2.jpg");
    const auto n = static_cast<int>(effects_.size());
    for (int i = 0; i < n; ++i) {
        progress_ = static_cast<float>(i) / static_cast<float>(n);
        drawLoadingScreen(progress_);
        effects_[i]->ensureLoaded();
    }
    progress_ = 0.99f;
    if (hasMusic_) {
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
            a.device = std::make_unique<audio::SDLRenderer>();
            a.music->playThrough(a.device->dac());
            a.device->play();
        } else {
            a.offline = std::make_unique<audio::OfflineRenderer>();
            a.music->playThrough(a.offline->dac());
        }
    }
    // Above 1 rather than equal to it: the demo runs only once progress is at least 1.
    progress_ = 1.0001f;
    drawLoadingScreen(progress_);
}

void Demo::drawLoadingScreen(float progress) {
    Effect::beginFlatPass(gl::FBO::screen(), gl::ShaderProgram::none(), ratio_, Effect::Space::Height,
                          Effect::Blending::Off, true);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);

    const float left = -0.8f * ratio_;
    const float right = 0.8f * ratio_;

    glActiveTexture(GL_TEXTURE0);
    loadingTexture_->bind();
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(-4.0f / 3, -1);
    glTexCoord2f(1, 1);
    glVertex2f(4.0f / 3, -1);
    glTexCoord2f(1, 0);
    glVertex2f(4.0f / 3, 1);
    glTexCoord2f(0, 0);
    glVertex2f(-4.0f / 3, 1);
    glEnd();

    gl::GL::disable({GL_TEXTURE_2D});
    gl::GL::enable({GL_BLEND});
    gl::GL::blendOver();
    glColor4f(1, 1, 1, 0.8f);
    glBegin(GL_QUAD_STRIP);
    glVertex2f(left - 0.015f, -0.065f);
    glVertex2f(left - 0.03f, -0.08f);
    glVertex2f(left - 0.015f, 0.065f);
    glVertex2f(left - 0.03f, 0.08f);
    glVertex2f(right + 0.015f, 0.065f);
    glVertex2f(right + 0.03f, 0.08f);
    glVertex2f(right + 0.015f, -0.065f);
    glVertex2f(right + 0.03f, -0.08f);
    glVertex2f(left - 0.015f, -0.065f);
    glVertex2f(left - 0.03f, -0.08f);
    glEnd();

    const float end = left + (right - left) * progress;
    glBegin(GL_QUADS);
    glVertex2f(left, -0.05f);
    glVertex2f(left, 0.05f);
    glVertex2f(end, 0.05f);
    glVertex2f(end, -0.05f);
    glEnd();

    if (loadingObserver_) loadingObserver_(progress);
    SDL_GL_SwapBuffers();
}

void Demo::start(double time) {
    if (started_) return;
    if (audio_->music) audio_->music->player.setPaused(false);
    started_ = true;
    startTime_ = time;
}

void Demo::update(double time, double dt) {
    if (progress_ < 1) return;
    start(time);
    updateAt(time - startTime_, dt);
}

void Demo::updateAt(double t, double dt) {
    if (progress_ < 1) return;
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

void Demo::drawQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

void Demo::render(double time) { renderAt(time - startTime_); }

void Demo::renderAt(double t) {
    if (progress_ < 1) return;
    std::array<Effect*, MAX_ACTIVE> active{};
    int n = 0;
    for (auto& e : effects_)
        if (e->isActiveAt(t) && n < MAX_ACTIVE) active[n++] = e.get();

    glViewport(0, 0, width_, height_);
    bool paper = false;
    sortByLayer(active.data(), n);
    for (int i = 0; i < n; ++i) {
        Effect& e = *active[i];
        if (e.usesPaper()) paper = true;
        e.ensureLoaded();
        e.setTime(t);
        e.draw();
    }

    using Space = Effect::Space;
    using Blending = Effect::Blending;
    Effect::beginFlatPass(*tonemapTarget_, *tonemapProgram_, ratio_, Space::Square, Blending::Off, true);
    glColor4f(1, 1, 1, 1);
    glViewport(0, 0, width_, height_);
    drawQuad();

    // The first bloom pass averages 4-column bands of the tone-mapped picture through linear
    // filtering; the final pass reads it texel for texel, where the nearest texel is the same
    // colour and Mesa's software renderer fetches it in less time (4 ms a frame at 1280 x 720).
    tonemappedTexture_->setMinFilter(gl::Filter::LINEAR);
    tonemappedTexture_->setMagFilter(gl::Filter::LINEAR);
    Effect::beginFlatPass(*bloomTarget1_, *bloomProgram_, ratio_, Space::Square, Blending::Off, true);
    glViewport(0, 0, width_ >> 2, height_ >> 2);
    drawQuad();

    Effect::beginFlatPass(*bloomTarget2_, *bloom2Program_, ratio_, Space::Square, Blending::Off, true);
    drawQuad();

    tonemappedTexture_->setMinFilter(gl::Filter::NEAREST);
    tonemappedTexture_->setMagFilter(gl::Filter::NEAREST);
    Effect::beginFlatPass(gl::FBO::screen(), *finalProgram_, ratio_, Space::Square, Blending::Off, true);
    finalProgram_->setUniform("paper", paper);
    glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
    drawQuad();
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
