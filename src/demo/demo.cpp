// Demo: loading sequence, demo clock and active-effect bookkeeping.
#include "demo/demo.h"

#include <GL/glew.h>

#include <algorithm>
#include <utility>

#include "audio/modules/triplefollower.h"
#include "gl/state.h"
#include "util/error.h"
#include "util/random.h"

namespace demo {

// Runs a timeline of effects: they are added, loaded once, then updated and drawn at a demo time,
// which is the caller's time minus startTime_ or is passed in directly through updateAt and
// renderAt. Both pick the active effects afresh, so drawing does not depend on a list left by the
// update. The post chain turns the drawn scene into the picture, and rewind swaps in newly made
// effects.
Demo::Demo(Viewport viewport, std::string music, float gamma, AudioOutput audioOutput)
    : chain_(viewport, gamma), soundtrack_(std::move(music), audioOutput) {
    // Effects draw colours above 1 on purpose; GL would clamp vertex colours to [0, 1].
    if (GLEW_ARB_color_buffer_float) {
        glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
        glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE);
    }
    randomAtStart_ = util::randomState();
}

Demo::~Demo() = default;

void Demo::add(std::unique_ptr<Effect> effect) {
    effect->setDemo(this);
    effects_.push_back(std::move(effect));
    active_.reserve(effects_.size());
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
    if (soundtrack_.hasMusicFile()) {
        drawLoadingScreen(0.99f);
        soundtrack_.load(endTime());
    }
    // Set before the full bar is drawn, so the loading observer already finds loaded() true at
    // progress 1.
    loaded_ = true;
    drawLoadingScreen(1);
}

void Demo::drawLoadingScreen(float progress) {
    loadingScreen_.draw(viewport(), ratio(), progress);
    if (loadingObserver_) loadingObserver_(progress);
}

void Demo::start(double time) {
    if (started_) return;
    soundtrack_.start();
    started_ = true;
    startTime_ = time;
}

void Demo::update(double time, double dt) {
    if (!loaded_) return;
    // Makes this frame demo time 0 unless the clock was started earlier, as CaptureRun does with
    // 0.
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
        // An effect still to begin also ends after t, so a gap in the timeline does not finish the
        // demo.
        if (e->end() > t) allOver = false;
    }
    finished_ = allOver;
}

// Not a stable sort: layers 2a, 2b, 1 become 1, 2b, 2a, because moving 1 to the front sends 2a
// behind 2b. A stable sort would change which of two equal layers is drawn on top.
void Demo::sortByLayer(Effect** effects, int count) {
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (effects[j]->compare(*effects[i]) < 0) std::swap(effects[i], effects[j]);
}

void Demo::render(double time) { renderAt(time - startTime_); }

void Demo::renderAt(double t) {
    if (!loaded_) return;
    active_.clear();
    for (auto& e : effects_)
        if (e->isActiveAt(t)) active_.push_back(e.get());

    // The scene target is the picture's size.
    glViewport(0, 0, viewport().width, viewport().height);
    bool paper = false;
    sortByLayer(active_.data(), static_cast<int>(active_.size()));
    for (Effect* effect : active_) {
        Effect& e = *effect;
        if (e.usesPaper()) paper = true;
        e.ensureLoaded();
        e.setTime(t);
        e.draw();
    }
    chain_.run(paper);
}

void Demo::skip(float seconds) {
    if (!soundtrack_.hasMusic()) return;
    // An earlier start means a later demo time: with a start of 2, skipping 5 s gives -3, so time
    // 10 moves from 8 to 13.
    startTime_ -= seconds;
    soundtrack_.skip(seconds);
}

float Demo::musicLevel() const { return soundtrack_.level(); }

audio::modules::TripleFollower& Demo::follower() { return soundtrack_.follower(); }

void Demo::rewind(const Schedule& schedule) {
    const std::uint32_t running = util::randomState();
    util::setRandomState(randomAtStart_);
    std::vector<std::unique_ptr<Effect>> fresh;
    try {
        // The copies are built aside, so a throw leaves effects_ and the music untouched and only
        // the random state has to be put back.
        fresh = schedule();
        for (auto& e : fresh) {
            e->setDemo(this);
            e->ensureLoaded();
        }
    } catch (...) {
        util::setRandomState(running);
        throw;
    }
    // Destroys the old effects; active_ may still point to them until the next renderAt clears it.
    effects_ = std::move(fresh);
    active_.reserve(effects_.size());
    finished_ = false;

    soundtrack_.rewind();
}

}  // namespace demo
