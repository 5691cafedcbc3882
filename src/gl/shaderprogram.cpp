// Programs, their uniforms and texture units, and the caches of the current program and
// of the program whose textures are bound; see shaderprogram.h.
#include "gl/shaderprogram.h"

#include <utility>

#include "gl/bindingcache.h"
#include "gl/texture.h"
#include "util/textfile.h"

namespace gl {

namespace {

std::vector<std::string> linesOf(const std::string& fileName) {
    std::vector<std::string> lines;
    for (const std::string& line : util::readLines(fileName)) lines.push_back(line);
    return lines;
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& vertexFile, const std::string& pixelFile)
    : ShaderProgram(vertexFile, linesOf(vertexFile), pixelFile, linesOf(pixelFile)) {}

// Delegating to the empty program makes this one complete before build() runs, so that a
// failed build is cleaned up by the destructor instead of leaking the GL program.
ShaderProgram::ShaderProgram(const std::string& vertexName, const std::vector<std::string>& vertexLines,
                             const std::string& pixelName, const std::vector<std::string>& pixelLines)
    : ShaderProgram() {
    build(vertexName, vertexLines, pixelName, pixelLines);
}

void ShaderProgram::build(const std::string& vertexName, const std::vector<std::string>& vertexLines,
                          const std::string& pixelName, const std::vector<std::string>& pixelLines) {
    vertexName_ = vertexName;
    pixelName_ = pixelName;
    id_ = glCreateProgram();
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    textures_.assign(static_cast<size_t>(units), nullptr);
    samplers_.assign(static_cast<size_t>(units), -1);

    vertex_ = Shader(GL_VERTEX_SHADER);
    vertex_.setSource(vertexLines);
    if (!vertex_.compile()) throw CompileError(vertexName, vertex_.infoLog());
    fragment_ = Shader(GL_FRAGMENT_SHADER);
    fragment_.setSource(pixelLines);
    if (!fragment_.compile()) throw CompileError(pixelName, fragment_.infoLog());

    glAttachShader(id_, vertex_.getId());
    glAttachShader(id_, fragment_.getId());
    glLinkProgram(id_);
    GLint linked = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) throw LinkError(vertexName, pixelName);
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      fragment_(std::move(other.fragment_)),
      vertex_(std::move(other.vertex_)),
      textures_(std::move(other.textures_)),
      samplers_(std::move(other.samplers_)),
      vertexName_(std::move(other.vertexName_)),
      pixelName_(std::move(other.pixelName_)) {
    other.textures_.clear();
    other.samplers_.clear();
    if (current_ == &other) current_ = this;
    if (textured_ == &other) textured_ = this;
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        release();
        id_ = std::exchange(other.id_, 0);
        fragment_ = std::move(other.fragment_);
        vertex_ = std::move(other.vertex_);
        textures_ = std::move(other.textures_);
        samplers_ = std::move(other.samplers_);
        vertexName_ = std::move(other.vertexName_);
        pixelName_ = std::move(other.pixelName_);
        other.textures_.clear();
        other.samplers_.clear();
        if (current_ == &other) current_ = this;
        if (textured_ == &other) textured_ = this;
    }
    return *this;
}

ShaderProgram::~ShaderProgram() { release(); }

void ShaderProgram::release() {
    if (current_ == this) current_ = nullptr;
    if (textured_ == this) textured_ = nullptr;
    // GL keeps a current program alive until another one is made current.
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    fragment_ = Shader();
    vertex_ = Shader();
    textures_.clear();
    samplers_.clear();
}

ShaderProgram& ShaderProgram::none() {
    static ShaderProgram fixedFunction;
    return fixedFunction;
}

GLint ShaderProgram::getUniformLocation(const std::string& name) const {
    GLint location = glGetUniformLocation(id_, name.c_str());
    if (location == -1) throw NotFoundUniformError(name, vertexName_, pixelName_);
    return location;
}

void ShaderProgram::use() {
    if (current_ == this) {
        checkCachedBinding(GL_CURRENT_PROGRAM, id_, "program");
        return;
    }
    current_ = this;
    glUseProgram(id_);
}

void ShaderProgram::setTexture(const std::string& name, int unit, const Texture& texture) {
    if (unit < 0 || unit >= textureUnits())
        throw ShaderError("No texture unit " + std::to_string(unit) + " for sampler \"" + name + "\"");
    samplers_[unit] = getUniformLocation(name);
    textures_[unit] = &texture;
    if (textured_ == this) textured_ = nullptr;
}

void ShaderProgram::bindTextures() {
    // Another program may have been made current since the units were bound; use() costs
    // nothing when this one still is.
    use();
    // Any texture bound through Texture since then may sit on one of the units.
    if (textured_ == this && texturedEpoch_ == Texture::bindingEpoch()) return;
    for (int unit = 0; unit < textureUnits(); ++unit) {
        const Texture* texture = textures_[unit];
        if (!texture) continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        glEnable(texture->getTarget());
        glBindTexture(texture->getTarget(), texture->getId());
        glUniform1i(samplers_[unit], unit);
    }
    glActiveTexture(GL_TEXTURE0);
    textured_ = this;
    texturedEpoch_ = Texture::bindingEpoch();
}

void ShaderProgram::setUniform(const std::string& name, float value) {
    use();
    glUniform1f(getUniformLocation(name), value);
}

void ShaderProgram::setUniform(const std::string& name, double value) { setUniform(name, static_cast<float>(value)); }

void ShaderProgram::setUniform(const std::string& name, bool value) {
    use();
    glUniform1i(getUniformLocation(name), value ? 1 : 0);
}

void ShaderProgram::setUniform(const std::string& name, int value) {
    use();
    glUniform1i(getUniformLocation(name), value);
}

void ShaderProgram::setUniform(const std::string& name, std::span<const float> values) {
    use();
    glUniform1fv(getUniformLocation(name), static_cast<GLsizei>(values.size()), values.data());
}

void ShaderProgram::setUniform(const std::string& name, const util::geometry::vec2f& value) {
    use();
    glUniform2f(getUniformLocation(name), value.x, value.y);
}

void ShaderProgram::setUniform(const std::string& name, const util::geometry::vec3f& value) {
    use();
    glUniform3f(getUniformLocation(name), value.x, value.y, value.z);
}

void ShaderProgram::setUniform(const std::string& name, const util::geometry::vec4f& value) {
    use();
    glUniform4f(getUniformLocation(name), value.x, value.y, value.z, value.w);
}

// The vector types are tightly packed, so an array of them is the flat float array GL reads.
void ShaderProgram::setUniform(const std::string& name, std::span<const util::geometry::vec3f> values) {
    use();
    glUniform3fv(getUniformLocation(name), static_cast<GLsizei>(values.size()),
                 reinterpret_cast<const float*>(values.data()));
}

void ShaderProgram::setUniform(const std::string& name, std::span<const util::geometry::vec4f> values) {
    use();
    glUniform4fv(getUniformLocation(name), static_cast<GLsizei>(values.size()),
                 reinterpret_cast<const float*>(values.data()));
}

}  // namespace gl
