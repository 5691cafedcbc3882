// Effect's beat arithmetic and time bookkeeping.
#include "demo/effect.h"

#include <utility>

#include "demo/demo.h"
#include "gl/fbo.h"
#include "gl/shaderprogram.h"
#include "gl/state.h"

namespace demo {

// Turns the demo time given to setTime into the local time, progress and beat counts that effects
// animate with, and sets up GL state for flat drawing. The tempo comes from the attached Demo, or
// from TEMPO_BPM while none is set. The member beginFlatPass reads its target and ratio through
// demo_, so setDemo must come before it.
Effect::Effect(std::string name, util::geometry::vec2d interval, int layer)
    : interval_(interval), layer_(layer), name_(std::move(name)) {}

float Effect::bpm() const { return demo_ ? demo_->bpm() : TEMPO_BPM; }

float Effect::beatLength() const { return demo_ ? demo_->beatLength() : 60.0f / TEMPO_BPM; }

// The quotient of a double time by the single-precision beat length, truncated toward zero.
int Effect::beat() const { return static_cast<int>(time_ / beatLength()); }

int Effect::localBeat() const { return static_cast<int>(localTime_ / beatLength()); }

void Effect::beginFlatPass(gl::FBO& target, gl::ShaderProgram& program, float ratio, Space space, Blending blending,
                           bool textured) {
    target.use();
    program.bindTextures();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // At ratio 1.6, x = 1.6 lands on 1, the right edge.
    if (space == Space::Height) glScalef(1 / ratio, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gl::GL::disableTestsAndSmoothing();
    if (textured)
        gl::GL::enable({GL_TEXTURE_2D});
    else
        gl::GL::disable({GL_TEXTURE_2D});
    if (blending == Blending::Over) {
        gl::GL::enable({GL_BLEND});
        gl::GL::blendOver();
    } else {
        gl::GL::disable({GL_BLEND});
    }
}

void Effect::beginFlatPass(gl::ShaderProgram& program, Space space, Blending blending, bool textured) const {
    beginFlatPass(demo_->sceneTarget(), program, demo_->ratio(), space, blending, textured);
}

void Effect::drawScreenQuad(float ratio) {
    const float r = ratio;
    glBegin(GL_QUADS);
    glTexCoord2f(-r, 1);
    glVertex2f(-r, -1);
    glTexCoord2f(r, 1);
    glVertex2f(r, -1);
    glTexCoord2f(r, -1);
    glVertex2f(r, 1);
    glTexCoord2f(-r, -1);
    glVertex2f(-r, 1);
    glEnd();
}

void Effect::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    load();
}

void Effect::setTime(double demoTime) {
    time_ = demoTime;
    localTime_ = demoTime - interval_.x;
    // Not clamped: for an interval from 10 to 14, time 11 gives 0.25 and time 9 gives -0.25.
    progress_ = localTime_ / (interval_.y - interval_.x);
}

}  // namespace demo
