// LoadingScreen: the picture, the bar's frame as one quad strip and the bar, in the window's
// Space::Height.
#include "demo/loadingscreen.h"

#include <GL/glew.h>

#include "demo/flatpass.h"
#include "gl/fbo.h"
#include "gl/shaderprogram.h"
#include "gl/state.h"

namespace demo {

LoadingScreen::LoadingScreen() : picture_(gl::loadTexture("data/tex/loading.jpg", {.mipmaps = true})) {}

void LoadingScreen::draw(const Viewport& viewport, float ratio, float progress) {
    // Begins the pass before the clear, so that the black goes into the window's own framebuffer.
    beginFlatPass(gl::FBO::screen(), gl::ShaderProgram::none(), ratio, {.space = Space::Height, .textured = true});
    glClearColor(0, 0, 0, 1);
    // glClear ignores the viewport, so the bands of the window outside the picture's rectangle
    // turn black too.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);

    const float left = -0.8f * ratio;
    const float right = 0.8f * ratio;

    picture_.bind();
    glColor4f(1, 1, 1, 1);
    // In Space::Height half the height is 1, so 4/3 keeps the picture's shape at any ratio; at
    // 16:9 a band 4/9 wide stays black on each side.
    drawQuad({-4.0f / 3, -1, 4.0f / 3, 1}, {0, 1, 1, 0});

    gl::GL::disable({GL_TEXTURE_2D});
    gl::GL::enable({GL_BLEND});
    gl::GL::blendOver();
    glColor4f(1, 1, 1, 0.8f);
    // Each pair is an inner and an outer corner, and the fifth pair repeats the first to close the
    // frame.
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

    // progress must stay within 0 to 1, or the bar leaves its frame. At ratio 1.6 it spans -1.28
    // to 1.28, and 0.25 ends it at -0.64.
    const float end = left + (right - left) * progress;
    glBegin(GL_QUADS);
    glVertex2f(left, -0.05f);
    glVertex2f(left, 0.05f);
    glVertex2f(end, 0.05f);
    glVertex2f(end, -0.05f);
    glEnd();
}

}  // namespace demo
