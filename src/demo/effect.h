// The base of every visual effect of the timeline: the interval of demo time in which it is
// active, its layer among the effects active together, load-once resources, and the beat
// arithmetic that effects time their animation with. The driver (Demo) owns the effects and is
// the only writer of their time fields.
#pragma once

#include <string>

#include "demo/flatpass.h"
#include "util/geometry/vec2.h"

namespace demo {

class Demo;

// The tempo of the whole timeline and its music, in beats per minute; every beat length derives
// from it.
inline constexpr float TEMPO_BPM = 110.0f;

class Effect {
public:
    Effect(std::string name, util::geometry::vec2d interval, int layer);
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    float bpm() const;
    float beatLength() const;  // seconds
    int beat() const;          // whole beats of demo time
    int localBeat() const;     // whole beats since the start of the interval

    virtual void load() = 0;
    virtual void draw() = 0;
    virtual void update(double dt) = 0;
    virtual bool usesPaper() const = 0;

    // Layer order: negative when this effect is drawn before `other`.
    int compare(const Effect& other) const { return layer_ - other.layer_; }

    // Calls load() once; `loaded` is set first, so a load that throws is not retried.
    void ensureLoaded();

    // Active on [start, end): an effect whose start equals its end is never active.
    bool isActiveAt(double demoTime) const { return interval_.x <= demoTime && demoTime < interval_.y; }

    // Sets time, localTime and progress for demo time t; only the driver calls it.
    void setTime(double demoTime);

    const std::string& name() const { return name_; }
    util::geometry::vec2d interval() const { return interval_; }
    double start() const { return interval_.x; }
    double end() const { return interval_.y; }
    int layer() const { return layer_; }
    bool loaded() const { return loaded_; }
    double time() const { return time_; }
    double localTime() const { return localTime_; }
    double progress() const { return progress_; }

    Demo* demo() const { return demo_; }
    void setDemo(Demo* demo) { demo_ = demo; }

private:
    util::geometry::vec2d interval_;
    int layer_;
    bool loaded_ = false;
    std::string name_;
    Demo* demo_ = nullptr;
    double localTime_ = 0;
    double progress_ = 0;
    double time_ = 0;
};

}  // namespace demo
