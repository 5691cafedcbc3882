// Transport: requests from the keys, the clock's origin, the exact replay of a seek, loops and
// the end of the span.
#include "demo/transport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "gl/shadererror.h"
#include "util/error.h"

namespace demo {

namespace {

// Four beats at the timeline's tempo.
constexpr double BAR_SECONDS = 4 * 60.0 / TEMPO_BPM;

}  // namespace

Transport::Transport(Demo& demo, Demo::Schedule schedule, Span span, std::function<void(const std::string&)> onFault)
    : demo_(demo), schedule_(std::move(schedule)), span_(span), onFault_(std::move(onFault)) {}

long long Transport::seekFrame(double t) const {
    // The last frame shown is the last one before the end: a seek never ends the demo.
    const long long last = STEP.firstAtOrAfter(demo_.endTime()) - 1;
    return std::clamp(STEP.firstAtOrAfter(std::max(t, 0.0)), 0LL, std::max(last, 0LL));
}

void Transport::requestSeek(double demoTime) {
    pendingSeek_ = demoTime;
    // A seek out of the loop ends it.
    if (loop_ && !(loop_->x <= demoTime && demoTime < loop_->y)) loop_.reset();
}

void Transport::seekBars(int bars) { requestSeek(std::max(0.0, targetBase() + bars * BAR_SECONDS)); }

void Transport::seekTo(double demoTime) { requestSeek(demoTime); }

void Transport::seekEntry(int direction) {
    const double now = targetBase();
    const double beat = 60.0 / TEMPO_BPM;
    std::optional<double> target;
    for (const auto& e : demo_.effects()) {
        const double start = e->start();
        if (direction > 0 && start > now && (!target || start < *target)) target = start;
        if (direction < 0 && start < now - beat && (!target || start > *target)) target = start;
    }
    if (direction < 0 && !target) target = 0.0;
    if (target) requestSeek(*target);
}

void Transport::toggleLoop() {
    if (loop_) {
        loop_.reset();
        return;
    }
    const double now = targetBase();
    const Effect* chosen = nullptr;
    for (const auto& e : demo_.effects()) {
        if (!e->isActiveAt(now)) continue;
        if (!chosen || e->layer() < chosen->layer() || (e->layer() == chosen->layer() && e->start() > chosen->start()))
            chosen = e.get();
    }
    if (chosen) loop_ = chosen->interval();
}

void Transport::update(double time, double dt) {
    if (!started_) {
        started_ = true;
        demo_.start(time);
        origin_ = time;
        lastTime_ = time;
        if (span_.from > 0 && !pendingSeek_) pendingSeek_ = span_.from;
    }
    const bool stalled = time - lastTime_ > STALL_SECONDS;
    lastTime_ = time;
    if (pendingSeek_) {
        const double target = *pendingSeek_;
        pendingSeek_.reset();
        seekNow(target);
        return;
    }
    if (pauseRequested_ != paused_) {
        paused_ = pauseRequested_;
        if (paused_)
            demo_.holdMusic();
        else
            frozen_ = true;
    }
    if (paused_) return;
    // The music stopped with the process, or played on without the picture: both start again
    // from the moment on screen.
    if (stalled && !frozen_) {
        demo_.holdMusic();
        frozen_ = true;
    }
    if (frozen_) {
        // The state of the moment on screen is already there: this frame shows it again.
        origin_ = time - shownTime_;
        demo_.playMusicFrom(shownTime_);
        frozen_ = false;
        exactNext_ = -1;
        return;
    }

    const double t = time - origin_;
    if (loop_ && t >= loop_->y) return seekNow(loop_->x);
    const double end = std::min(span_.to.value_or(demo_.endTime()), demo_.endTime());
    if (span_.loop && t >= end) return seekNow(span_.from);
    if (span_.to && t >= *span_.to) {
        finished_ = true;
        return;
    }
    // The offline output has no device pulling it: it is brought to the moment, as in a capture.
    demo_.renderAudioUntil(t, nullptr);
    demo_.updateAt(t, dt);
    shownTime_ = t;
    exactNext_ = -1;
    if (demo_.finished()) finished_ = true;
}

void Transport::seekNow(double target) {
    const auto began = std::chrono::steady_clock::now();
    const long long frame = seekFrame(target);
    demo_.holdMusic();
    frozen_ = true;
    const bool rebuild = std::exchange(rebuildRequested_, false);
    if (rebuild || exactNext_ < 0 || exactNext_ > frame + 1) {
        try {
            demo_.rewind(schedule_);
            seekFault_.clear();
        } catch (const util::Error& e) {
            // The running effects go to the moment as they are, so that a loop over a broken
            // file still loops; the next rebuild tries the files again.
            const std::string fault = std::string(rebuild ? "Cannot reload: " : "Cannot seek: ") + gl::faultText(e);
            if ((rebuild || fault != seekFault_) && onFault_) onFault_(fault);
            seekFault_ = fault;
            exactNext_ = -1;
            shownTime_ = STEP.timeOf(frame);
            finished_ = false;
            return;
        }
        exactNext_ = 0;
    }
    for (long long n = exactNext_; n <= frame; ++n) {
        const double t = STEP.timeOf(n);
        demo_.renderAudioUntil(t, nullptr);
        demo_.updateAt(t, STEP.seconds());
    }
    exactNext_ = frame + 1;
    shownTime_ = STEP.timeOf(frame);
    finished_ = false;
    lastSeekSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

}  // namespace demo
