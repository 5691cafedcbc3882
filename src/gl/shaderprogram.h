// A GLSL program built from a "_vertex.glsl" / "_pixel.glsl" pair: finds uniforms by name,
// keeps the textures it samples on numbered texture units, and caches the current program
// so that drawing again with it costs no glUseProgram. Runs on the GL context's thread only.
//
// The rule of the cache: programs are made current, and their textures bound to units, through
// this class only (Texture::bind counts as through it). Code that calls glUseProgram,
// glActiveTexture or glBindTexture itself must call ShaderProgram::forgetCurrent() before the
// next use() or bindTextures(). Debug builds ask GL whenever use() skips its call and abort
// when the two disagree.
//
// A program built from files can be built again from them while the demo runs (reload): the
// new text replaces the running one only once it compiles, links and still has every uniform
// the running one uses, and it takes over the uniforms' values and the textures. A live program
// whose makers may drop a uniform from a shader (warnOfMissingUniforms) lets both the reload and
// the uniform's setter go on without it.
#pragma once

#include <GL/glew.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gl/shadererror.h"
#include "util/geometry/vec2.h"
#include "util/geometry/vec3.h"
#include "util/geometry/vec4.h"

namespace gl {

class Texture;

class ShaderProgram {
public:
    // Reads, compiles and links the two files. Throws CompileError naming the file that fails,
    // LinkError naming both, or the text reader's error for a file that cannot be opened.
    ShaderProgram(const std::string& vertexFile, const std::string& pixelFile);
    // The same with `pixelPrelude` put before the pixel file's text at every build, reloads
    // included: a #define choosing one of several builds of one file.
    ShaderProgram(const std::string& vertexFile, const std::string& pixelFile, std::vector<std::string> pixelPrelude);
    // The same from sources already in memory; the names are used in the messages only.
    ShaderProgram(const std::string& vertexName, const std::vector<std::string>& vertexLines,
                  const std::string& pixelName, const std::vector<std::string>& pixelLines);
    // A moved-from program has no GL program (id 0) and no texture units.
    ShaderProgram(ShaderProgram&&) noexcept;
    ShaderProgram& operator=(ShaderProgram&&) noexcept;
    ~ShaderProgram();

    // Builds the program again from its files if their text changed since the last build. The
    // new program takes the running one's place, with its uniform values and textures, once it
    // compiles, links and has every active uniform of the running one with the same type (or,
    // while missing uniforms are warned of, lacks some of them or changed their type: those
    // values are not carried over); any fault throws (CompileError, LinkError,
    // NotFoundUniformError, ShaderError, the text reader's error) and leaves the running program as it was. Returns
    // whether it changed.
    bool reload();
    // Reloads every program built from files that is alive. Returns one message for each
    // distinct fault, the places of compile errors written as file:line; the programs at
    // fault keep running as they were. Every program warns again of the missing uniforms it is
    // asked for.
    struct ReloadReport {
        int reloaded = 0;
        std::vector<std::string> faults;
    };
    static ReloadReport reloadAll();

    // The fixed-function pipeline as a program (id 0, no texture units); use() switches to it.
    static ShaderProgram& none();

    GLuint getId() const;
    int textureUnits() const;

    // Throws NotFoundUniformError, naming the program's two files, when the program has no
    // active uniform `name`; while missing uniforms are warned of, warns and answers -1, the
    // location whose values GL drops.
    GLint getUniformLocation(const std::string& name) const;

    // What asking for a uniform (a setter, setTexture) that a program lacks does, for every
    // program: with no `warn` (the default) it throws NotFoundUniformError; with one, the value
    // goes nowhere and `warn` hears it once for each build (or reloadAll) of the program and each
    // name, as
    // "no uniform "NAME" in VERTEX + PIXEL: its value goes nowhere". A live program sets it once
    // its start has loaded, so that its makers may drop a uniform from a shader.
    static void warnOfMissingUniforms(std::function<void(const std::string&)> warn) {
        missingUniformWarning_ = std::move(warn);
    }

    // Makes the program current unless it is the current one already.
    void use();
    // Forgets the current program and bound units, so that the next use() and bindTextures()
    // reach GL.
    static void forgetCurrent() {
        current_.reset();
        textured_.reset();
    }

    // Records that sampler `name` reads `texture` on texture unit `unit`; GL hears of it at
    // the next bindTextures. The program keeps the texture's target and name (TextureRef), so
    // the texture may move; it must stay alive while recorded.
    void setTexture(const std::string& name, int unit, const Texture& texture);
    // Makes the program current and binds its recorded textures to their units, leaving
    // unit 0 active. Nothing is sent when the program is current and its textures are known
    // to be bound already. It enables no texture target on any unit: a program's samplers read
    // their units whatever the enables, which only the fixed-function pipeline obeys, so a
    // fixed-function draw after it finds the units as it left them.
    void bindTextures();

    // Each makes the program current, then sets the uniform.
    void setUniform(const std::string& name, float value);
    void setUniform(const std::string& name, double value);  // sent as float
    void setUniform(const std::string& name, bool value);
    void setUniform(const std::string& name, int value);
    void setUniform(const std::string& name, const util::geometry::vec2f& value);
    void setUniform(const std::string& name, const util::geometry::vec3f& value);
    void setUniform(const std::string& name, const util::geometry::vec4f& value);
    void setUniform(const std::string& name, std::span<const float> values);
    void setUniform(const std::string& name, std::span<const util::geometry::vec3f> values);
    void setUniform(const std::string& name, std::span<const util::geometry::vec4f> values);

private:
    // What a program is: its GL objects, texture units and text. It stays at one address while
    // the program lives, moves included, and so is what reloadAll finds the programs by.
    struct State;

    // The fixed-function pipeline: a state without a GL program.
    ShaderProgram();

    std::unique_ptr<State> state_;

    // Every live program built from files, for reloadAll.
    static inline std::vector<State*> files_;
    // The caches, by GL name so that they follow a move: the current program, and the program
    // whose textures are bound with Texture::bindingEpoch() right after it bound them.
    static inline std::optional<GLuint> current_;
    static inline std::optional<GLuint> textured_;
    static inline unsigned texturedEpoch_ = 0;
    static inline std::function<void(const std::string&)> missingUniformWarning_;
};

}  // namespace gl
