// The demo application: opens the window "ql-01", letterboxes the picture to the requested
// aspect ratio, builds the demo driver with the timeline's schedule, shows the loading screen
// and then forwards every frame to the driver until the last effect ends or the viewer quits.
// With a capture path it instead renders every frame on a fixed-step clock and writes it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "demo/capturerun.h"
#include "demo/demo.h"
#include "demo/transport.h"
#include "sdl/app.h"

namespace demo {

class Overlay;

// What the command line chose for a run.
struct RunSettings {
    int width = -1;  // pixels; -1 for the desktop's
    int height = -1;
    float ratio = 16.0f / 9.0f;  // the picture's width over its height
    bool fullscreen = true;
    int fsaa = 1;  // samples per pixel: 1 (none), 2, 4, 8 or 16
    bool sound = true;
    float gamma = 2.2f;  // the display's
    // A capture in place of the real-time run.
    std::optional<CaptureSettings> capture{};
    // The demo time played in real time (a capture has its own in `capture`).
    Transport::Span span{};
};

class QL01 : public sdl::SDLApp {
public:
    static constexpr const char* musicFile = "data/music/drefin_orange_guy.ogg";

    explicit QL01(const RunSettings& settings);
    ~QL01() override;

    // Plays the demo in real time (SDLApp::run), or captures it when a capture path was given.
    void run() override;

    // The letterboxed picture rectangle for a window of W x H and a picture ratio: a screen
    // narrower than the picture loses rows, a wider one columns, centred.
    static Viewport pictureRectangle(int width, int height, float ratio);
    static sdl::FSAA fsaaLevel(int samples);

    Demo& demo() { return *demo_; }
    // The timeline's effects, a fresh copy at each call, in the order the driver runs them.
    static std::vector<std::unique_ptr<Effect>> schedule();

    // What a capture of the span at `fps` would write, found without a window (see
    // CaptureRun::describeSpan).
    static std::string captureSpan(double from, std::optional<double> to, int fps);

protected:
    void draw(double time) override;
    void update(double time, float dt) override;
    void onKeyUp(int key, int mod, std::uint16_t unicode) override;
    // The real-time keys of the README's table: pause, seeks, loop, overlay, reload.
    void onKeyDown(int key, int mod, std::uint16_t unicode) override;

private:
    // Builds every shader program again from its file; without a fault, the effects too (their
    // textures and logos), through a seek to the moment on screen.
    void reload();
    // Writes the faults' lines on standard error and shows them until the next good reload.
    void report(const std::vector<std::string>& faults);
    // What a running shader lacks: on standard error and on screen, once until the next good
    // reload.
    void warn(const std::string& warning);

    std::unique_ptr<Demo> demo_;
    // A capture only.
    std::unique_ptr<CaptureRun> capture_;
    // Real time only.
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<Overlay> overlay_;
    std::vector<std::string> warnings_;
    // The overlay shows the transport's seek fault, which a good rebuild takes away.
    bool showingSeekFault_ = false;
};

}  // namespace demo
