// Shader objects; see shader.h.
#include "gl/shader.h"

namespace gl {

Shader::Shader(GLenum type) : name_(glCreateShader(type)) {}

void Shader::sendSource(const std::vector<std::string>& lines) {
    std::vector<const GLchar*> pointers;
    std::vector<GLint> lengths;
    pointers.reserve(lines.size());
    lengths.reserve(lines.size());
    for (const std::string& line : lines) {
        pointers.push_back(line.c_str());
        lengths.push_back(static_cast<GLint>(line.size()));
    }
    glShaderSource(name_.get(), static_cast<GLsizei>(lines.size()), pointers.data(), lengths.data());
}

// The compile status alone decides: an error left pending by unrelated earlier calls must
// neither fail a good shader nor be consumed here, so GL::check can still report it.
bool Shader::compile() {
    glCompileShader(name_.get());
    GLint status = 0;
    glGetShaderiv(name_.get(), GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

std::string Shader::infoLog() const {
    GLint length = 0;
    glGetShaderiv(name_.get(), GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(name_.get(), length, &written, log.data());
    log.resize(static_cast<size_t>(written));
    return log;
}

}  // namespace gl
