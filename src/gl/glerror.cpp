// GLU owns the error strings; a code it does not know still gives a message.
#include "gl/glerror.h"

#include <GL/glu.h>

namespace gl {

namespace {

std::string describe(GLenum code) {
    const GLubyte* text = gluErrorString(code);
    return text ? reinterpret_cast<const char*>(text) : "unknown GL error";
}

}  // namespace

GLError::GLError(GLenum code) : util::Error(describe(code)), code_(code) {}

}  // namespace gl
