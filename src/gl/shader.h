// One GLSL shader object, owned by the program that is built from it.
#pragma once

#include <GL/glew.h>

#include "gl/handle.h"

#include <string>
#include <vector>

namespace gl {

class Shader {
public:
    // type: GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
    explicit Shader(GLenum type);
    // No shader object: what a moved-from shader holds.
    Shader() = default;

    GLuint getId() const { return name_.get(); }

    // Hands the lines of a source file (terminators removed, as the text-file reader gives
    // them) to GL, one string per line. Each line gets its line feed back: joined end to end,
    // a // comment would swallow the rest of the file and a preprocessor line the next one,
    // and GL's log would report every error on line 0.
    template <class Lines>
    void setSource(const Lines& lines) {
        std::vector<std::string> terminated;
        for (const std::string& line : lines) terminated.push_back(line + '\n');
        sendSource(terminated);
    }

    // True when GL sets the compile status.
    bool compile();
    std::string infoLog() const;

private:
    void sendSource(const std::vector<std::string>& lines);

    static void destroy(GLuint name) { glDeleteShader(name); }

    Handle<destroy> name_;
};

}  // namespace gl
