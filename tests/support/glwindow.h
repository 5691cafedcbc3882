// The one SDL window with an OpenGL context that a test process draws into, and a GoogleTest
// fixture that opens it. SDL 1.2 allows a single window per process, so it is opened on first
// use and kept until the process ends; frames are read back from GL_BACK before any swap.
#pragma once

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {

// One RGBA pixel as read back in floating point (unclamped for float render targets).
struct RGBA {
    float r, g, b, a;
};

inline std::string toString(const RGBA& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", p.r, p.g, p.b, p.a);
    return text;
}

class GLWindow {
public:
    static constexpr int DEFAULT_WIDTH = 64;
    static constexpr int DEFAULT_HEIGHT = 64;

    // Opens the window on the first call (at the default size when none is given); a later
    // call that names a size must name the same one, because a second SDL_SetVideoMode would
    // throw the GL context and every object in it away.
    static GLWindow& open(int width = 0, int height = 0) {
        static GLWindow window(width > 0 ? width : DEFAULT_WIDTH, height > 0 ? height : DEFAULT_HEIGHT);
        if ((width > 0 && window.width_ != width) || (height > 0 && window.height_ != height))
            throw std::logic_error("the test window is already open at another size");
        return window;
    }

    int width() const { return width_; }
    int height() const { return height_; }

    // Reads a rectangle of the currently bound read framebuffer (the window's back buffer
    // unless an off-screen framebuffer is bound), rows from the bottom up as GL counts them.
    static std::vector<RGBA> readPixels(int x, int y, int width, int height) {
        std::vector<RGBA> pixels(static_cast<size_t>(width) * height);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, width, height, GL_RGBA, GL_FLOAT, pixels.data());
        return pixels;
    }

    static RGBA readPixel(int x, int y) { return readPixels(x, y, 1, 1)[0]; }

    // The whole back buffer of the window as 8-bit RGBA, bottom row first, for golden frames.
    std::vector<unsigned char> readFrame() const {
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glReadBuffer(GL_BACK);
        std::vector<unsigned char> pixels(static_cast<size_t>(width_) * height_ * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        return pixels;
    }

    static void swap() { SDL_GL_SwapBuffers(); }

    // The plain start of a test that draws and reads back: the window's framebuffer over the
    // whole window, identity projection and model-view, cleared to opaque black. It binds the
    // framebuffer behind gl::FBO's cache: tests that also draw through FBOs call
    // FBO::forgetBinding() after it.
    static void beginPlainFrame() {
        const GLWindow& window = open();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glViewport(0, 0, window.width_, window.height_);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

private:
    GLWindow(int width, int height) : width_(width), height_(height) {
        // Tests run under Xvfb; the caller's environment may still pick another driver.
        setenv("SDL_VIDEODRIVER", "x11", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (!SDL_SetVideoMode(width, height, 0, SDL_OPENGL))
            throw std::runtime_error(std::string("SDL_SetVideoMode: ") + SDL_GetError());
        GLenum status = glewInit();
        if (status != GLEW_OK)
            throw std::runtime_error(std::string("glewInit: ") +
                                     reinterpret_cast<const char*>(glewGetErrorString(status)));
        if (!GLEW_VERSION_2_0 || !GLEW_EXT_framebuffer_object)
            throw std::runtime_error("OpenGL 2.0 with EXT_framebuffer_object is needed");
        // Colours above 1 are drawn on purpose into float targets; keep them unclamped.
        if (GLEW_ARB_color_buffer_float) {
            glClampColorARB(GL_CLAMP_VERTEX_COLOR_ARB, GL_FALSE);
            glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE);
        }
        glViewport(0, 0, width, height);
        while (glGetError() != GL_NO_ERROR) {}
    }

    int width_;
    int height_;
};

// Base fixture for tests that need the GL context: the window is opened before the first test
// of the suite, and each test starts with no GL error pending. A test program that needs
// another window size opens it first, e.g. from its own SetUpTestSuite hiding this one.
class GLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GLWindow::open(); }

    void SetUp() override {
        window_ = &GLWindow::open();
        while (glGetError() != GL_NO_ERROR) {}
    }

    GLWindow& window() { return *window_; }

private:
    GLWindow* window_ = nullptr;
};

}  // namespace support
