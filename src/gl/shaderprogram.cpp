// Programs, their uniforms and texture units, and the caches of the current program and
// of the program whose textures are bound; see shaderprogram.h.
#include "gl/shaderprogram.h"

#include <algorithm>
#include <array>
#include <utility>

#include "gl/bindingcache.h"
#include "gl/handle.h"
#include "gl/shader.h"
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

struct ShaderProgram::State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (fromFiles) files_.erase(std::remove(files_.begin(), files_.end(), this), files_.end());
    }

    void build(const std::string& vertexFile, const std::vector<std::string>& vertexText, const std::string& pixelFile,
               const std::vector<std::string>& pixelText);
    // Throws NotFoundUniformError, naming the two files, when the program has no active
    // uniform `name`, or warns of it and answers -1 (see warnOfMissingUniforms).
    GLint location(const std::string& name) const;
    // Copies the value of every active uniform of this program into `fresh`, which must have
    // each of them with the same type (or, while missing uniforms are warned of, may lack
    // some); throws before anything is sent otherwise.
    void passUniformsTo(const State& fresh) const;
    // ShaderProgram::reload, for reloadAll too.
    bool reload();

    // A deleted program stays current in GL until another is made current; the caches forget
    // it all the same, so that no later program given its name is taken for it.
    static void destroy(GLuint name) {
        if (current_ == name) current_.reset();
        if (textured_ == name) textured_.reset();
        glDeleteProgram(name);
    }

    Shader fragment;
    Shader vertex;
    // After the shaders, so that it is deleted before them.
    Handle<destroy> id;
    std::vector<TextureRef> textures;
    std::vector<GLint> samplers;
    std::vector<std::string> samplerNames;
    // The files it was built from, for the messages of later failures.
    std::string vertexName;
    std::string pixelName;
    // The text of the last build; a program built from files is listed in files_ and reload()
    // reads them again.
    bool fromFiles = false;
    std::vector<std::string> vertexLines;
    std::vector<std::string> pixelLines;
    std::vector<std::string> pixelPrelude;
    // The missing uniforms warned of since the last build.
    mutable std::vector<std::string> warned;
};

ShaderProgram::ShaderProgram() : state_(std::make_unique<State>()) {}

ShaderProgram::ShaderProgram(const std::string& vertexFile, const std::string& pixelFile)
    : ShaderProgram(vertexFile, pixelFile, {}) {}

ShaderProgram::ShaderProgram(const std::string& vertexFile, const std::string& pixelFile,
                             std::vector<std::string> pixelPrelude)
    : ShaderProgram(vertexFile, linesOf(vertexFile), pixelFile, withPrelude(pixelPrelude, pixelFile)) {
    state_->pixelPrelude = std::move(pixelPrelude);
    state_->fromFiles = true;
    files_.push_back(state_.get());
}

// A failed build leaves the state to its owner's members, whose destruction gives every GL
// object back.
ShaderProgram::ShaderProgram(const std::string& vertexName, const std::vector<std::string>& vertexLines,
                             const std::string& pixelName, const std::vector<std::string>& pixelLines)
    : ShaderProgram() {
    state_->build(vertexName, vertexLines, pixelName, pixelLines);
}

ShaderProgram::ShaderProgram(ShaderProgram&&) noexcept = default;
ShaderProgram& ShaderProgram::operator=(ShaderProgram&&) noexcept = default;
ShaderProgram::~ShaderProgram() = default;

void ShaderProgram::State::build(const std::string& vertexFile, const std::vector<std::string>& vertexText,
                                 const std::string& pixelFile, const std::vector<std::string>& pixelText) {
    vertexName = vertexFile;
    pixelName = pixelFile;
    vertexLines = vertexText;
    pixelLines = pixelText;
    id.reset(glCreateProgram());
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    textures.assign(static_cast<size_t>(units), TextureRef{});
    samplers.assign(static_cast<size_t>(units), -1);
    samplerNames.assign(static_cast<size_t>(units), std::string());

    vertex = Shader(GL_VERTEX_SHADER);
    vertex.setSource(vertexText);
    if (!vertex.compile()) throw CompileError(vertexFile, vertex.infoLog());
    fragment = Shader(GL_FRAGMENT_SHADER);
    fragment.setSource(pixelText);
    if (!fragment.compile()) throw CompileError(pixelFile, fragment.infoLog());

    glAttachShader(id.get(), vertex.getId());
    glAttachShader(id.get(), fragment.getId());
    glLinkProgram(id.get());
    GLint linked = 0;
    glGetProgramiv(id.get(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) throw LinkError(vertexFile, pixelFile);
}

GLuint ShaderProgram::getId() const { return state_ ? state_->id.get() : 0; }

int ShaderProgram::textureUnits() const { return state_ ? static_cast<int>(state_->textures.size()) : 0; }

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

void ShaderProgram::State::passUniformsTo(const State& fresh) const {
    const std::vector<ActiveUniform> next = activeUniforms(fresh.id.get());
    std::vector<ActiveUniform> carried;
    for (const ActiveUniform& u : activeUniforms(id.get())) {
        const auto found =
            std::find_if(next.begin(), next.end(), [&](const ActiveUniform& n) { return n.name == u.name; });
        // The code sets what the running program uses, and would fail drawing without it,
        // unless the setters let the value go (and GL drops a value of the wrong type).
        if (found == next.end() || found->type != u.type) {
            if (missingUniformWarning_) continue;
            if (found == next.end()) throw NotFoundUniformError(u.name, vertexName, pixelName);
            throw ShaderError("Uniform \"" + u.name + "\" changed its type (" + vertexName + " + " + pixelName + ")");
        }
        carried.push_back(u);
    }
    current_ = fresh.id.get();
    glUseProgram(fresh.id.get());
    for (const ActiveUniform& u : carried) {
        const UniformShape shape = shapeOf(u.type);
        for (GLint element = 0; element < u.size; ++element) {
            const std::string name = u.size > 1 ? u.name + "[" + std::to_string(element) + "]" : u.name;
            const GLint from = glGetUniformLocation(id.get(), name.c_str());
            const GLint to = glGetUniformLocation(fresh.id.get(), name.c_str());
            if (from == -1 || to == -1) continue;  // an array that became shorter
            std::array<GLfloat, 16> f{};
            std::array<GLint, 16> i{};
            if (shape.integer)
                glGetUniformiv(id.get(), from, i.data());
            else
                glGetUniformfv(id.get(), from, f.data());
            sendUniform(to, shape, f, i);
        }
    }
}

bool ShaderProgram::reload() { return state_ && state_->reload(); }

bool ShaderProgram::State::reload() {
    if (!fromFiles) return false;
    std::vector<std::string> vertexText = linesOf(vertexName);
    std::vector<std::string> pixelText = withPrelude(pixelPrelude, pixelName);
    if (vertexText == vertexLines && pixelText == pixelLines) return false;
    State fresh;
    fresh.build(vertexName, vertexText, pixelName, pixelText);
    std::vector<GLint> freshSamplers(samplers.size(), -1);
    for (size_t unit = 0; unit < freshSamplers.size(); ++unit)
        if (textures[unit]) freshSamplers[unit] = fresh.location(samplerNames[unit]);
    passUniformsTo(fresh);

    // The running program's GL objects go with `fresh`; this state keeps its place, so every
    // owner's reference stays good.
    if (current_ == id.get() || current_ == fresh.id.get()) current_.reset();
    if (textured_ == id.get() || textured_ == fresh.id.get()) textured_.reset();
    std::swap(id, fresh.id);
    std::swap(vertex, fresh.vertex);
    std::swap(fragment, fresh.fragment);
    samplers = std::move(freshSamplers);
    warned.clear();
    vertexLines = std::move(vertexText);
    pixelLines = std::move(pixelText);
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
    const std::vector<State*> programs = files_;
    // A reload is a fresh look at every program: a uniform still missing is warned of again.
    for (State* program : programs) program->warned.clear();
    for (State* program : programs) {
        try {
            if (program->reload()) ++report.reloaded;
        } catch (const util::Error& e) {
            note(faultText(e));
        }
    }
    return report;
}

GLint ShaderProgram::getUniformLocation(const std::string& name) const { return state_->location(name); }

GLint ShaderProgram::State::location(const std::string& name) const {
    const GLint found = glGetUniformLocation(id.get(), name.c_str());
    if (found != -1) return found;
    if (!missingUniformWarning_) throw NotFoundUniformError(name, vertexName, pixelName);
    if (std::find(warned.begin(), warned.end(), name) == warned.end()) {
        warned.push_back(name);
        missingUniformWarning_("no uniform \"" + name + "\" in " + vertexName + " + " + pixelName +
                               ": its value goes nowhere");
    }
    return -1;
}

void ShaderProgram::use() {
    const GLuint id = getId();
    if (current_ == id) {
        checkCachedBinding(GL_CURRENT_PROGRAM, id, "program");
        return;
    }
    current_ = id;
    glUseProgram(id);
}

void ShaderProgram::setTexture(const std::string& name, int unit, const Texture& texture) {
    if (unit < 0 || unit >= textureUnits())
        throw ShaderError("No texture unit " + std::to_string(unit) + " for sampler \"" + name + "\"");
    State& s = *state_;
    s.samplers[unit] = s.location(name);
    s.textures[unit] = texture.ref();
    s.samplerNames[unit] = name;
    if (textured_ == getId()) textured_.reset();
}

void ShaderProgram::bindTextures() {
    // Another program may have been made current since the units were bound; use() costs
    // nothing when this one still is.
    use();
    // Any texture bound through Texture since then may sit on one of the units.
    if (textured_ == getId() && texturedEpoch_ == Texture::bindingEpoch()) return;
    for (int unit = 0; unit < textureUnits(); ++unit) {
        const TextureRef texture = state_->textures[unit];
        if (!texture) continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(texture.target, texture.name);
        glUniform1i(state_->samplers[unit], unit);
    }
    glActiveTexture(GL_TEXTURE0);
    textured_ = getId();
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
