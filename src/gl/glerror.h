// The exception for a failure that OpenGL reports: its message is GLU's description of the GL
// error code, with nothing added, so that the top level prints what GL itself calls the fault.
#pragma once

#include <GL/glew.h>

#include <string>

#include "util/error.h"

namespace gl {

class GLError : public util::Error {
public:
    explicit GLError(GLenum code);
    explicit GLError(const std::string& message) : util::Error(message) {}

    GLenum code() const { return code_; }

private:
    GLenum code_ = GL_NO_ERROR;
};

}  // namespace gl
