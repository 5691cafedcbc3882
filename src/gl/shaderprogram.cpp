// Programs, their uniforms and texture units, and the caches of the current program and
// of the program whose textures are bound; see shaderprogram.h.
#include "gl/shaderprogram.h"

#include <algorithm>
#include <array>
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

std::vector<std::string> withPrelude(std::vector<std::string> prelude, const std::string& fileName) {
    std::vector<std::string> lines = linesOf(fileName);
    prelude.insert(prelude.end(), lines.begin(), lines.end());
    return prelude;
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& vertexFile, const std::string& pixelFile)
    : ShaderProgram(vertexFile, pixelFile, {}) {}

ShaderProgram::ShaderProgram(const std::string& vertexFile, const std::string& pixelFile,
                             std::vector<std::string> pixelPrelude)
    : ShaderProgram(vertexFile, linesOf(vertexFile), pixelFile, withPrelude(pixelPrelude, pixelFile)) {
    pixelPrelude_ = std::move(pixelPrelude);
    fromFiles_ = true;
    files_.push_back(this);
}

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
    vertexLines_ = vertexLines;
    pixelLines_ = pixelLines;
    id_ = glCreateProgram();
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    textures_.assign(static_cast<size_t>(units), nullptr);
    samplers_.assign(static_cast<size_t>(units), -1);
    samplerNames_.assign(static_cast<size_t>(units), std::string());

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
      samplerNames_(std::move(other.samplerNames_)),
      vertexName_(std::move(other.vertexName_)),
      pixelName_(std::move(other.pixelName_)),
      fromFiles_(std::exchange(other.fromFiles_, false)),
      vertexLines_(std::move(other.vertexLines_)),
      pixelLines_(std::move(other.pixelLines_)),
      pixelPrelude_(std::move(other.pixelPrelude_)) {
    other.textures_.clear();
    other.samplers_.clear();
    other.samplerNames_.clear();
    if (current_ == &other) current_ = this;
    if (textured_ == &other) textured_ = this;
    if (fromFiles_) std::replace(files_.begin(), files_.end(), &other, this);
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        release();
        id_ = std::exchange(other.id_, 0);
        fragment_ = std::move(other.fragment_);
        vertex_ = std::move(other.vertex_);
        textures_ = std::move(other.textures_);
        samplers_ = std::move(other.samplers_);
        samplerNames_ = std::move(other.samplerNames_);
        vertexName_ = std::move(other.vertexName_);
        pixelName_ = std::move(other.pixelName_);
        fromFiles_ = std::exchange(other.fromFiles_, false);
        vertexLines_ = std::move(other.vertexLines_);
        pixelLines_ = std::move(other.pixelLines_);
        pixelPrelude_ = std::move(other.pixelPrelude_);
        other.textures_.clear();
        other.samplers_.clear();
        other.samplerNames_.clear();
        if (current_ == &other) current_ = this;
        if (textured_ == &other) textured_ = this;
        if (fromFiles_) std::replace(files_.begin(), files_.end(), &other, this);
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
    samplerNames_.clear();
    forgetFiles();
}

void ShaderProgram::forgetFiles() {
    if (fromFiles_) files_.erase(std::remove(files_.begin(), files_.end(), this), files_.end());
    fromFiles_ = false;
    vertexLines_.clear();
    pixelLines_.clear();
}

ShaderProgram& ShaderProgram::none() {
    static ShaderProgram fixedFunction;
    return fixedFunction;
}

namespace {

// How a uniform's value is read back and sent: its components, as floats or as integers
// (booleans and samplers included), or as a square matrix.
struct UniformShape {
    int components = 0;
    bool integer = false;
    int matrixSide = 0;
};

UniformShape shapeOf(GLenum type) {
    switch (type) {
    case GL_FLOAT: return {1, false, 0};
    case GL_FLOAT_VEC2: return {2, false, 0};
    case GL_FLOAT_VEC3: return {3, false, 0};
    case GL_FLOAT_VEC4: return {4, false, 0};
    case GL_FLOAT_MAT2: return {4, false, 2};
    case GL_FLOAT_MAT3: return {9, false, 3};
    case GL_FLOAT_MAT4: return {16, false, 4};
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: return {2, true, 0};
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: return {3, true, 0};
    case GL_INT_VEC4:
    case GL_BOOL_VEC4: return {4, true, 0};
    default: return {1, true, 0};  // int, bool and the samplers
    }
}

void sendUniform(GLint location, const UniformShape& shape, const std::array<GLfloat, 16>& f,
                 const std::array<GLint, 16>& i) {
    if (shape.matrixSide == 2) return glUniformMatrix2fv(location, 1, GL_FALSE, f.data());
    if (shape.matrixSide == 3) return glUniformMatrix3fv(location, 1, GL_FALSE, f.data());
    if (shape.matrixSide == 4) return glUniformMatrix4fv(location, 1, GL_FALSE, f.data());
    switch (shape.components * (shape.integer ? -1 : 1)) {
    case 1: return glUniform1fv(location, 1, f.data());
    case 2: return glUniform2fv(location, 1, f.data());
    case 3: return glUniform3fv(location, 1, f.data());
    case 4: return glUniform4fv(location, 1, f.data());
    case -1: return glUniform1iv(location, 1, i.data());
    case -2: return glUniform2iv(location, 1, i.data());
    case -3: return glUniform3iv(location, 1, i.data());
    default: return glUniform4iv(location, 1, i.data());
    }
}

struct ActiveUniform {
    std::string name;  // without the "[0]" GL may append to an array's name
    GLenum type = 0;
    GLint size = 0;
};

std::vector<ActiveUniform> activeUniforms(GLuint program) {
    GLint count = 0;
    GLint longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<ActiveUniform> uniforms;
    std::vector<GLchar> name(static_cast<size_t>(std::max(longest, 1)));
    for (GLint index = 0; index < count; ++index) {
        GLsizei length = 0;
        ActiveUniform u;
        glGetActiveUniform(program, static_cast<GLuint>(index), static_cast<GLsizei>(name.size()), &length, &u.size,
                           &u.type, name.data());
        u.name.assign(name.data(), static_cast<size_t>(length));
        if (u.name.ends_with("[0]")) u.name.resize(u.name.size() - 3);
        // The fixed-function state GLSL 1.10 reads is GL's to set, not the program's.
        if (u.name.starts_with("gl_")) continue;
        uniforms.push_back(u);
    }
    return uniforms;
}

}  // namespace

void ShaderProgram::passUniformsTo(ShaderProgram& fresh) const {
    const std::vector<ActiveUniform> running = activeUniforms(id_);
    const std::vector<ActiveUniform> next = activeUniforms(fresh.id_);
    for (const ActiveUniform& u : running) {
        const auto found =
            std::find_if(next.begin(), next.end(), [&](const ActiveUniform& n) { return n.name == u.name; });
        // The code sets what the running program uses, and would fail drawing without it.
        if (found == next.end()) throw NotFoundUniformError(u.name, vertexName_, pixelName_);
        if (found->type != u.type)
            throw ShaderError("Uniform \"" + u.name + "\" changed its type (" + vertexName_ + " + " + pixelName_ + ")");
    }
    fresh.use();
    for (const ActiveUniform& u : running) {
        const UniformShape shape = shapeOf(u.type);
        for (GLint element = 0; element < u.size; ++element) {
            const std::string name = u.size > 1 ? u.name + "[" + std::to_string(element) + "]" : u.name;
            const GLint from = glGetUniformLocation(id_, name.c_str());
            const GLint to = glGetUniformLocation(fresh.id_, name.c_str());
            if (from == -1 || to == -1) continue;  // an array that became shorter
            std::array<GLfloat, 16> f{};
            std::array<GLint, 16> i{};
            if (shape.integer)
                glGetUniformiv(id_, from, i.data());
            else
                glGetUniformfv(id_, from, f.data());
            sendUniform(to, shape, f, i);
        }
    }
}

bool ShaderProgram::reload() {
    if (!fromFiles_) return false;
    std::vector<std::string> vertexLines = linesOf(vertexName_);
    std::vector<std::string> pixelLines = withPrelude(pixelPrelude_, pixelName_);
    if (vertexLines == vertexLines_ && pixelLines == pixelLines_) return false;
    ShaderProgram fresh(vertexName_, vertexLines, pixelName_, pixelLines);
    std::vector<GLint> samplers(samplers_.size(), -1);
    for (size_t unit = 0; unit < samplers.size(); ++unit)
        if (textures_[unit]) samplers[unit] = fresh.getUniformLocation(samplerNames_[unit]);
    passUniformsTo(fresh);

    // The running program's GL objects go with `fresh`; this object keeps its place, so every
    // owner's reference stays good.
    std::swap(id_, fresh.id_);
    std::swap(vertex_, fresh.vertex_);
    std::swap(fragment_, fresh.fragment_);
    samplers_ = std::move(samplers);
    vertexLines_ = std::move(vertexLines);
    pixelLines_ = std::move(pixelLines);
    if (current_ == this || current_ == &fresh) current_ = nullptr;
    if (textured_ == this || textured_ == &fresh) textured_ = nullptr;
    return true;
}

ShaderProgram::ReloadReport ShaderProgram::reloadAll() {
    ReloadReport report;
    auto note = [&report](const std::string& fault) {
        if (std::find(report.faults.begin(), report.faults.end(), fault) == report.faults.end())
            report.faults.push_back(fault);
    };
    // A copy: nothing is added or removed while reloading, but the list is no place to iterate
    // while programs are being built.
    const std::vector<ShaderProgram*> programs = files_;
    for (ShaderProgram* program : programs) {
        try {
            if (program->reload()) ++report.reloaded;
        } catch (const CompileError& e) {
            std::string placed = e.placedLog();
            if (!placed.empty() && placed.back() == '\n') placed.pop_back();
            note(placed);
        } catch (const util::Error& e) {
            note(e.what());
        }
    }
    return report;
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
    samplerNames_[unit] = name;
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
