// The flat pass's state and its quads, in the fixed-function calls every pass of the demo uses.
#include "demo/flatpass.h"

#include <GL/glew.h>

#include "gl/fbo.h"
#include "gl/shaderprogram.h"
#include "gl/state.h"

namespace demo {

void beginFlatPass(gl::FBO& target, gl::ShaderProgram& program, float ratio, FlatPass pass) {
    target.use();
    program.bindTextures();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // At ratio 1.6, x = 1.6 lands on 1, the right edge; ratio must not be 0 here.
    if (pass.space == Space::Height) glScalef(1 / ratio, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gl::GL::disableTestsAndSmoothing();
    // Both cases are set explicitly, here and for blending, because the state left by the previous
    // pass would otherwise carry over.
    if (pass.textured)
        gl::GL::enable({GL_TEXTURE_2D});
    else
        gl::GL::disable({GL_TEXTURE_2D});
    if (pass.blending == Blending::Over) {
        gl::GL::enable({GL_BLEND});
        gl::GL::blendOver();
    } else {
        gl::GL::disable({GL_BLEND});
    }
}

void drawQuad(Corners p) {
    glBegin(GL_QUADS);
    glVertex2f(p.left, p.bottom);
    glVertex2f(p.right, p.bottom);
    glVertex2f(p.right, p.top);
    glVertex2f(p.left, p.top);
    glEnd();
}

void drawQuad(Corners p, Corners t) {
    glBegin(GL_QUADS);
    // glVertex2f takes the texture coordinate current at its call, so each glTexCoord2f has to
    // come before its corner.
    glTexCoord2f(t.left, t.bottom);
    glVertex2f(p.left, p.bottom);
    glTexCoord2f(t.right, t.bottom);
    glVertex2f(p.right, p.bottom);
    glTexCoord2f(t.right, t.top);
    glVertex2f(p.right, p.top);
    glTexCoord2f(t.left, t.top);
    glVertex2f(p.left, p.top);
    glEnd();
}

// The texture's bottom and top are swapped: the lower left corner (-ratio, -1) gets (-ratio, 1),
// which turns y downwards.
void drawScreenQuad(float ratio) { drawQuad({-ratio, -1, ratio, 1}, {-ratio, 1, ratio, -1}); }

}  // namespace demo
