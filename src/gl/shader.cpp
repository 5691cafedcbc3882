// Shader objects; see shader.h.
#include "gl/shader.h"

#include <utility>

namespace gl {

Shader::Shader(GLenum type) : id_(glCreateShader(type)) {}

Shader::Shader(Shader&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

Shader& Shader::operator=(Shader&& other) noexcept {
    if (this != &other) {
        if (id_) glDeleteShader(id_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Shader::~Shader() {
    if (id_) glDeleteShader(id_);
}

void Shader::sendSource(const std::vector<std::string>& lines) {
    std::vector<const GLchar*> pointers;
    std::vector<GLint> lengths;
    pointers.reserve(lines.size());
    lengths.reserve(lines.size());
    for (const std::string& line : lines) {
        pointers.push_back(line.c_str());
        lengths.push_back(static_cast<GLint>(line.size()));
    }
    glShaderSource(id_, static_cast<GLsizei>(lines.size()), pointers.data(), lengths.data());
}

// The compile status alone decides: an error left pending by unrelated earlier calls must
// neither fail a good shader nor be consumed here, so GL::check can still report it.
bool Shader::compile() {
    glCompileShader(id_);
    GLint status = 0;
    glGetShaderiv(id_, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

std::string Shader::infoLog() const {
    GLint length = 0;
    glGetShaderiv(id_, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(id_, length, &written, log.data());
    log.resize(static_cast<size_t>(written));
    return log;
}

}  // namespace gl
