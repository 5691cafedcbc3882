// The demo driver: runs the timeline of effects on the demo clock behind a loading screen and
// renders the active effects into the post chain's scene target, which the chain turns into the
// picture. It also owns the bitmap font and the soundtrack.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/bitmapfont.h"
#include "demo/effect.h"
#include "demo/loadingscreen.h"
#include "demo/postchain.h"
#include "demo/resources.h"
#include "demo/soundtrack.h"
#include "gl/fbo.h"
#include "gl/texture2d.h"

namespace demo {

class Demo {
public:
    // How the music reaches the audio graph's sink: the sound device on SDL's audio thread, or
    // an offline renderer that the caller runs in step with a fixed-step clock (capture).
    using AudioOutput = Soundtrack::Output;

    // music: file name, empty for no sound. Builds the post chain at the viewport's size; throws
    // the image and shader errors of the files it reads.
    Demo(Viewport viewport, std::string music, float gamma, AudioOutput audioOutput = AudioOutput::Device);
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    void add(std::unique_ptr<Effect> effect);
    // The loading sequence with its progress bar; once only. Until it has finished, the demo
    // neither updates nor renders.
    void load();
    // Starts the demo clock (and the music) at frame-counter time `time`; once only.
    void start(double time);
    void update(double time, double dt);
    void render(double time);
    // The same at a demo time the caller keeps (the real-time transport, which pauses and
    // seeks); they do nothing before loading has finished.
    void updateAt(double demoTime, double dt);
    void renderAt(double demoTime);
    // Moves the demo and the music forward; needs the music.
    void skip(float seconds);

    // What a fresh copy of the timeline's effects is made by: the application's schedule.
    using Schedule = std::function<std::vector<std::unique_ptr<Effect>>()>;
    // Brings back the state right after loading: a fresh copy of the schedule replaces the
    // effects, made and loaded while the program-wide random sequence stands where it stood
    // for the first ones, and the music starts again from its first sample through a new
    // follower, held (see holdMusic). Throws what making or loading the copy throws, and then
    // changes nothing.
    void rewind(const Schedule& schedule);
    // See Soundtrack::hold and Soundtrack::playFrom.
    void holdMusic() { soundtrack_.hold(); }
    void playMusicFrom(double demoTime) { soundtrack_.playFrom(demoTime); }

    bool finished() const { return finished_; }
    float bpm() const { return TEMPO_BPM; }
    float beatLength() const { return 60.0f / bpm(); }
    bool loaded() const { return loaded_; }
    // The latest end of any effect: the demo time at which the run is over.
    double endTime() const;
    const std::vector<std::unique_ptr<Effect>>& effects() const { return effects_; }

    // See Soundtrack::renderUntil and Soundtrack::framesRendered.
    void renderAudioUntil(double demoTime, std::vector<std::int16_t>* out) { soundtrack_.renderUntil(demoTime, out); }
    long long audioFramesRendered() const { return soundtrack_.framesRendered(); }

    // Called with the progress value of every loading frame, from 0 to 1 for the full bar, once
    // it is drawn into the window's back buffer: the driver never swaps, so the application
    // presents the frame here (QL01 swaps the window), and a test may read it first.
    void setLoadingObserver(std::function<void(float)> observer) { loadingObserver_ = std::move(observer); }

    // What effects use.
    gl::FBO& sceneTarget() { return chain_.sceneTarget(); }
    // A flat pass (see beginFlatPass) into the scene target, Space::Height at the picture's ratio.
    void beginScenePass(gl::ShaderProgram& program, FlatPass pass) {
        beginFlatPass(sceneTarget(), program, ratio(), pass);
    }
    // The picture's width over its height.
    float ratio() const { return static_cast<float>(viewport().width) / static_cast<float>(viewport().height); }
    BitmapFont& font() { return *font_; }
    // What effects share: programs and pictures made once and kept while the driver lives.
    Resources& resources() { return resources_; }
    // The loudness follower between the music player and the output; its level is the music's
    // loudness in [0, 1], 0 without music (the follower never runs then).
    audio::modules::TripleFollower& follower();
    float musicLevel() const;
    const Viewport& viewport() const { return chain_.viewport(); }

    // Sorts active effects by layer with the exchange sort whose order of equal layers the
    // timeline relies on.
    static void sortByLayer(Effect** effects, int count);

private:
    void drawLoadingScreen(float progress);

    // Before the effects, so that it outlives them.
    Resources resources_;
    std::vector<std::unique_ptr<Effect>> effects_;
    // The effects active at the frame being drawn, sorted by layer: room for every effect is
    // reserved as they are added, so that a frame allocates nothing.
    std::vector<Effect*> active_;
    bool loaded_ = false;
    bool finished_ = false;
    bool started_ = false;
    std::unique_ptr<BitmapFont> font_;
    LoadingScreen loadingScreen_;
    PostChain chain_;
    Soundtrack soundtrack_;
    double startTime_ = 0;
    // The program-wide random state when the driver was made, before the schedule's effects:
    // where a rewind makes and loads their copies.
    std::uint32_t randomAtStart_ = 0;
    std::function<void(float)> loadingObserver_;
};

}  // namespace demo
