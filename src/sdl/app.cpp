// Window, OpenGL context, main loop and event dispatch; see app.h.
#include <GL/glew.h>

#include "sdl/app.h"

#include <SDL.h>

#include "util/devilimage.h"

#include <cstdio>
#include <string>

namespace sdl {

namespace {

// Samples per pixel indexed by the FSAA level; level None requests no multisample buffers.
constexpr int SAMPLES_BY_LEVEL[] = {0, 2, 4, 8, 16};

// Checks the context offers the requested version and the extensions the GL layer draws with
// (framebuffer objects, float textures): without them the first render target would fail far
// from the cause.
void requireOpenGL(GLVersion wanted) {
    // Needs a current OpenGL context. It loads the function pointers and sets the GLEW_ flags that
    // the extension table below reads.
    const GLenum status = glewInit();
    if (status != GLEW_OK) {
        throw SDLError(std::string("Unable to load OpenGL functions : ") +
                       reinterpret_cast<const char*>(glewGetErrorString(status)));
    }
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    // Only the two leading numbers count, so "2.1.0 Name" reads as 2 and 1. Minors are compared
    // only when the majors are equal: 3.0 satisfies a request for 2.1, while 2.0 does not. A
    // missing or unreadable version text counts as unavailable.
    if (versionText == nullptr || std::sscanf(versionText, "%d.%d", &major, &minor) != 2 || major < wanted.major ||
        (major == wanted.major && minor < wanted.minor)) {
        throw SDLError("OpenGL " + std::to_string(wanted.major) + "." + std::to_string(wanted.minor) +
                       " is not available (the driver offers " + (versionText != nullptr ? versionText : "none") + ")");
    }
    const struct {
        const char* name;
        bool present;
    } extensions[] = {
        {"GL_EXT_framebuffer_object", GLEW_EXT_framebuffer_object != 0},
        {"GL_ARB_texture_float", GLEW_ARB_texture_float != 0},
    };
    // The first missing extension ends the check, so the error names just that one.
    for (const auto& extension : extensions) {
        if (!extension.present) {
            throw SDLError(std::string("OpenGL extension ") + extension.name + " is not available");
        }
    }
}

std::unique_ptr<util::FrameCounter> makeFrameCounter(int fps) {
    // Zero and negative rates both fall through to the counter that follows real time.
    if (fps > 0) {
        return std::make_unique<util::FixedFrameCounter>(static_cast<double>(fps));
    }
    return std::make_unique<util::VariableFrameCounter>(1.0);
}

}  // namespace

// The enum's value is the index, so X4 = 2 gives 4 samples. A new level needs its table entry at
// the same position.
int fsaaSamples(FSAA fsaa) { return SAMPLES_BY_LEVEL[static_cast<int>(fsaa)]; }

// sdl_ is initialised first because SDL must be running before the desktop size is read and before
// the SDL calls in the body. Width and height are replaced independently, and only by -1.
SDLApp::SDLApp(const WindowDesc& window)
    : sdl_(SDL::instance()),
      fullscreen_(window.fullscreen),
      width_(window.width == -1 ? sdl_.desktopWidth() : window.width),
      height_(window.height == -1 ? sdl_.desktopHeight() : window.height) {
    const FSAA fsaa = window.fsaa;
    Uint32 flags = SDL_HWSURFACE | SDL_OPENGL | SDL_DOUBLEBUF;
    if (window.resizable) {
        flags |= SDL_RESIZABLE;
    }
    if (window.fullscreen) {
        flags |= SDL_FULLSCREEN;
    }

    // SDL 1.2 wants the icon set before the video mode. An icon that cannot be loaded is skipped
    // and the window opens without it; the argument 1 makes SDL close the file.
    if (!window.iconFile.empty()) {
        // SDL keeps no reference to the icon once it is set.
        if (SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromFile(window.iconFile.c_str(), "rb"), 1)) {
            SDL_WM_SetIcon(icon, nullptr);
            SDL_FreeSurface(icon);
        }
    }

    // SDL applies these attributes when the video mode is set, so they must all come before
    // SDL_SetVideoMode.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Attributes outlive a window: reset them so an earlier multisampled window leaves no trace.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, fsaa != FSAA::None ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, fsaaSamples(fsaa));

    // Keeps the display's colour depth. The returned surface belongs to SDL and must not be freed
    // here.
    screen_ = SDL_SetVideoMode(width_, height_, SDL_GetVideoInfo()->vfmt->BitsPerPixel, flags);
    if (screen_ == nullptr) {
        throw SDLError(std::string("Unable to create screen surface : ") + SDL_GetError());
    }
    // SDL reads a zero size as the desktop's; keep the size of the window actually made.
    width_ = screen_->w;
    height_ = screen_->h;

    // SDL 1.2 leaves unicode translation off by default; without this the key hooks would get 0 as
    // the character.
    SDL_EnableUNICODE(1);
    SDL_WM_SetCaption(window.caption.c_str(), nullptr);

    // Possible only now, as setting the video mode created the context. The GL calls below rely on
    // it having passed.
    requireOpenGL(window.glVersion);
    if (fsaa != FSAA::None) {
        glEnable(GL_MULTISAMPLE);
    } else {
        glDisable(GL_MULTISAMPLE);
    }

    util::DevilState::instance();

    frameCounter_ = makeFrameCounter(window.fps);
}

// Releases the frame counter but not screen_, which SDL owns, nor sdl_, a reference to the shared
// object.
SDLApp::~SDLApp() = default;

void SDLApp::run() {
    while (!finished_) {
        frame(true);
    }
}

void SDLApp::frame(bool withEvents) {
    if (withEvents) {
        processEvents();
    }
    // A quit event, or finish() called from an event hook, ends the run here without another
    // update or draw. finish() called from update still lets this frame be drawn.
    if (finished_) {
        return;
    }
    // The tick comes before time and dt are read, and onFPS runs before the update of the same
    // frame.
    if (frameCounter_->tick()) {
        onFPS(static_cast<float>(frameCounter_->fps()));
    }
    // Read once, so that update and draw work with the same time.
    const double time = frameCounter_->time();
    update(time, static_cast<float>(frameCounter_->dt()));
    draw(time);
}

void SDLApp::processEvents() {
    SDL_Event event{};
    // The queue is drained to the end even after a quit event, so hooks may still be called once
    // finished_ is set.
    while (SDL_PollEvent(&event) != 0) {
        dispatch(event);
        // SDL fills in only the union member that fits the event, so clearing it keeps bytes of
        // the previous event from lingering.
        event = SDL_Event{};
    }
}

void SDLApp::swapWindow() { SDL_GL_SwapBuffers(); }

void SDLApp::dispatch(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        // The key table changes before the hook runs, so a hook that polls isDown already sees
        // this key as down; a release follows the same order.
        sdl_.keyboard().press(event.key.keysym.sym);
        onKeyDown(event.key.keysym.sym, event.key.keysym.mod, event.key.keysym.unicode);
        break;
    case SDL_KEYUP:
        sdl_.keyboard().release(event.key.keysym.sym);
        onKeyUp(event.key.keysym.sym, event.key.keysym.mod, event.key.keysym.unicode);
        break;
    case SDL_MOUSEMOTION:
        // Moving from (10, 20) to (13, 18) reports dx 3 and dy -2. The first motion is measured
        // from (0, 0).
        previousMouseX_ = mouseX_;
        previousMouseY_ = mouseY_;
        mouseX_ = event.motion.x;
        mouseY_ = event.motion.y;
        onMouseMove(mouseX_, mouseY_, mouseX_ - previousMouseX_, mouseY_ - previousMouseY_);
        break;
    case SDL_MOUSEBUTTONDOWN: onMouseDown(event.button.button); break;
    case SDL_MOUSEBUTTONUP: onMouseUp(event.button.button); break;
    case SDL_JOYAXISMOTION:
        // Events can only name devices opened at start; anything else is ignored.
        if (event.jaxis.which < sdl_.joystickCount()) {
            sdl_.joystick(event.jaxis.which).setAxis(event.jaxis.axis, SDLJoystick::axisValue(event.jaxis.value));
        }
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (event.jbutton.which < sdl_.joystickCount()) {
            // Press and release share this branch; the event's state tells them apart.
            sdl_.joystick(event.jbutton.which).setButton(event.jbutton.button, event.jbutton.state == SDL_PRESSED);
        }
        break;
    case SDL_QUIT: finished_ = true; break;
    case SDL_VIDEORESIZE:
        // The GL viewport is not touched here, so adapting it is left to onResize.
        width_ = event.resize.w;
        height_ = event.resize.h;
        onResize(width_, height_);
        break;
    default: break;
    }
}

// The hooks are empty, not pure, so an override has no base behaviour to call.
void SDLApp::onKeyUp(int, int, std::uint16_t) {}
void SDLApp::onKeyDown(int, int, std::uint16_t) {}
void SDLApp::onMouseMove(int, int, int, int) {}
void SDLApp::onMouseDown(std::uint8_t) {}
void SDLApp::onMouseUp(std::uint8_t) {}
void SDLApp::onResize(int, int) {}
void SDLApp::onFPS(float) {}

}  // namespace sdl
