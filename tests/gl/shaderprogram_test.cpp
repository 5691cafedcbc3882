// GLSL programs against the real GL: sources from files written here, the exact error
// messages, uniforms seen in the drawn picture, and textures on the units their samplers read.
#include "gl/shaderprogram.h"

#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "gl/fbo.h"
#include "gl/state.h"
#include "gl/texture2d.h"
#include "support/glcalls.h"
#include "support/glwindow.h"
#include "support/tempdir.h"
#include "util/error.h"

namespace {

using gl::Format;
using gl::IFormat;
using gl::ShaderProgram;
using gl::Texture2D;
using gl::Type;
using support::GLWindow;
using support::RGBA;
using Lines = std::vector<std::string>;

// Passes positions through untransformed, so a quad from -1 to 1 fills the viewport whatever the
// matrices are, and hands on the coordinates that the sampling pixel shaders read.
const Lines PASS_VERTEX = {
    "void main() {",
    "  gl_Position = gl_Vertex;",
    "  gl_TexCoord[0] = gl_MultiTexCoord0;",
    "}",
};

// The sum of two samplers, read on units 0 and 2.
const Lines FIRST_PLUS_THIRD = {
    "uniform sampler2D first;",
    "uniform sampler2D third;",
    "void main() {",
    "  gl_FragColor = texture2D(first, gl_TexCoord[0].st)",
    "               + texture2D(third, gl_TexCoord[0].st);",
    "}",
};

// Fixture that draws into the window with identity matrices and no blending, so the pixel read
// back is just what the current program, or the fixed-function pipeline, wrote.
class ShaderProgramTest : public support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        gl::FBO::screen().bind();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
    }

    // Later tests may rely on the fixed-function pipeline, so no program may stay current.
    void TearDown() override { ShaderProgram::none().use(); }

    // Writes a shader file from its lines, each ended by a line feed.
    std::string writeFile(const std::string& name, const Lines& lines) {
        // Writing to a name that exists replaces its text, which is how the reload tests edit a
        // shader. Binary mode keeps the line feeds as they are on every platform, and the stream
        // is closed on return, before the caller reads the file.
        std::string path = dir_.path(name);
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines) out << line << '\n';
        return path;
    }

    // Draws a full quad with whatever is current and returns one pixel. It selects no program and
    // binds no texture, so the caller must have done so, by use(), setUniform() or bindTextures().
    static RGBA drawAndRead() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        return GLWindow::readPixel(1, 1);
    }

    // Makes a texture of a single opaque texel, so neither the coordinates nor the filter can
    // change the colour that a sampler returns.
    static Texture2D solid(unsigned char r, unsigned char g, unsigned char b) {
        Texture2D texture(IFormat::RGBA);
        const unsigned char texel[4] = {r, g, b, 255};
        texture.setImage({.width = 1, .height = 1, .data = texel});
        return texture;
    }

    support::TempDir dir_;
};

// Watches the GL program and shader names made while it lives: a program abandoned by a
// failed build must give every one of them back.
class GLNames {
public:
    // Call it once the failed program's constructor has thrown and its clean-up is over. The
    // number of shaders is only required to be above zero, as a build may stop before it makes the
    // second one.
    void expectAllDeleted(const std::string& what) const {
        EXPECT_EQ(1, createdPrograms_.calls()) << what;
        EXPECT_EQ(createdPrograms_.calls(), deletedPrograms_.calls()) << what;
        EXPECT_GT(createdShaders_.calls(), 0) << what;
        EXPECT_EQ(createdShaders_.calls(), deletedShaders_.calls()) << what;
    }

private:
    // The counters run from construction, so an object of this class is created right before the
    // build it watches.
    support::GLCallCount<glCreateProgram> createdPrograms_;
    support::GLCallCount<glDeleteProgram> deletedPrograms_;
    support::GLCallCount<glCreateShader> createdShaders_;
    support::GLCallCount<glDeleteShader> deletedShaders_;
};

void expectColour(const RGBA& expected, const RGBA& actual, const std::string& what) {
    // One and a half steps of an 8-bit channel, about 0.006, which lets a value be rounded one
    // step either way but not two.
    constexpr float tolerance = 1.5f / 255;
    EXPECT_NEAR(expected.r, actual.r, tolerance) << what << " got " << toString(actual);
    EXPECT_NEAR(expected.g, actual.g, tolerance) << what << " got " << toString(actual);
    EXPECT_NEAR(expected.b, actual.b, tolerance) << what << " got " << toString(actual);
    EXPECT_NEAR(expected.a, actual.a, tolerance) << what << " got " << toString(actual);
}

TEST_F(ShaderProgramTest, ProgramFromFilesDrawsWithItsUniforms) {
    // Line comments and preprocessor lines work because each line keeps its line feed.
    std::string vertex = writeFile("flat_vertex.glsl", PASS_VERTEX);
    const Lines pixelLines = {
        "// flat colour, scaled",
        "#define HALF 0.5",
        "",
        "uniform vec4 color; // the colour",
        "uniform float gain;",
        "uniform bool inverted;",
        "void main() {",
        "  vec4 c = color * gain * HALF;",
        "  gl_FragColor = inverted ? vec4(1.0) - c : c;",
        "}",
    };
    std::string pixel = writeFile("flat_pixel.glsl", pixelLines);
    ShaderProgram program(vertex, pixel);
    program.setUniform("color", util::geometry::vec4f(0.2f, 0.4f, 0.8f, 1.0f));
    program.setUniform("gain", 1.5);
    program.setUniform("inverted", false);
    // The colour is scaled by 1.5 * 0.5 = 0.75, so (0.2, 0.4, 0.8, 1) gives (0.15, 0.3, 0.6,
    // 0.75).
    expectColour({0.15f, 0.3f, 0.6f, 0.75f}, drawAndRead(), "not inverted");
    program.setUniform("inverted", true);
    // Each channel is now one minus its earlier value, for instance 1 - 0.15 = 0.85. Colour and
    // gain are not set again: uniforms keep their values between draws.
    expectColour({0.85f, 0.7f, 0.4f, 0.25f}, drawAndRead(), "inverted");
}

TEST_F(ShaderProgramTest, ArrayUniformsReachEveryElement) {
    ShaderProgram program("arrays_vertex", PASS_VERTEX, "arrays_pixel",
                          {
                              "uniform float weights[3];",
                              "uniform vec3 offsets[2];",
                              "uniform vec4 tints[2];",
                              "void main() {",
                              "  float w = weights[0] + weights[1] + weights[2];",
                              "  gl_FragColor = vec4(offsets[0] + offsets[1], w) * tints[0] * tints[1];",
                              "}",
                          });
    const float weights[] = {0.1f, 0.2f, 0.3f};
    const util::geometry::vec3f offsets[] = {{0.1f, 0.2f, 0.3f}, {0.3f, 0.2f, 0.1f}};
    const util::geometry::vec4f tints[] = {{1, 0.5f, 1, 1}, {0.5f, 1, 1, 1}};
    program.setUniform("weights", std::span<const float>(weights));
    program.setUniform("offsets", std::span<const util::geometry::vec3f>(offsets));
    program.setUniform("tints", std::span<const util::geometry::vec4f>(tints));
    // The offsets add up to 0.4 in each channel and the weights to 0.6. The tints multiply to
    // (0.5, 0.5, 1, 1), which gives (0.2, 0.2, 0.4, 0.6). An element that failed to arrive would
    // change the result.
    expectColour({0.2f, 0.2f, 0.4f, 0.6f}, drawAndRead(), "sum of the arrays");
}

TEST_F(ShaderProgramTest, CompileErrorNamesTheFileThatFailsWithGLsLog) {
    const Lines good = {"void main() { gl_FragColor = vec4(1.0); }"};
    const Lines bad = {
        "void main() {",
        "  gl_FragColor = undeclared;",
        "}",
    };
    struct Case {
        const char* name;
        Lines vertex, pixel;
        // The file the message must name, and below it the identifier that GL's log must mention.
        const char* failing;
        const char* culprit;
    };
    const Case cases[] = {
        {"vertex", {"void main() { gl_Position = nothing; }"}, good, "bad_vertex.glsl", "nothing"},
        {"pixel", PASS_VERTEX, bad, "bad_pixel.glsl", "undeclared"},
    };
    for (const Case& c : cases) {
        // Both files are written again for each case, so a fault from the case before does not
        // linger.
        std::string vertex = writeFile("bad_vertex.glsl", c.vertex);
        std::string pixel = writeFile("bad_pixel.glsl", c.pixel);
        GLNames names;
        try {
            ShaderProgram program(vertex, pixel);
            // Records the failure without leaving the test, so the remaining case still runs.
            ADD_FAILURE() << c.name << ": compiled";
        } catch (const gl::CompileError& e) {
            // The text up to the log is the program's own and is compared exactly. The log is
            // worded by the driver, so it is only searched for the culprit.
            const std::string prefix = "CompileError : Cannot compile " + dir_.path(c.failing) + "\nLOG :\n";
            const std::string message = e.what();
            EXPECT_EQ(prefix, message.substr(0, prefix.size())) << c.name;
            // The search starts behind the prefix, so a match within the path of the file does not
            // count.
            EXPECT_NE(std::string::npos, message.find(c.culprit, prefix.size()))
                << c.name << ": the log does not name the culprit: " << message;
        }
        // Checked after the exception has been handled, when the abandoned build has released what
        // it made.
        names.expectAllDeleted(c.name);
    }
}

TEST_F(ShaderProgramTest, CompileLogReportsTheLineOfTheFault) {
    try {
        ShaderProgram program("lines_vertex", PASS_VERTEX, "lines_pixel",
                              {
                                  "void main() {",
                                  "  float a = 1.0;",
                                  "  gl_FragColor = oops;",
                                  "}",
                              });
        FAIL() << "compiled";
    } catch (const gl::CompileError& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("0:3(")) << e.what();
    }
}

TEST_F(ShaderProgramTest, GLErrorLeftPendingNeitherFailsABuildNorIsLost) {
    glEnable(0xFFFF);  // an invalid enumeration from some earlier, unrelated call
    // The build must not take the older error for its own. The throw expected from GL::check()
    // afterwards shows that the error was not swallowed either.
    EXPECT_NO_THROW(
        ShaderProgram("pending_vertex", PASS_VERTEX, "pending_pixel", {"void main() { gl_FragColor = vec4(1.0); }"}));
    EXPECT_THROW(gl::GL::check(), gl::GLError);
}

TEST_F(ShaderProgramTest, LinkErrorNamesBothFiles) {
    // Both shaders compile, but the pixel shader has no main(), which is found only at linking.
    // The message therefore names the pair of files rather than one.
    std::string vertex = writeFile("nomain_vertex.glsl", PASS_VERTEX);
    std::string pixel = writeFile("nomain_pixel.glsl", {
                                                           "vec4 shade() { return vec4(1.0); }",
                                                       });
    GLNames names;
    try {
        ShaderProgram program(vertex, pixel);
        FAIL() << "linked";
    } catch (const gl::LinkError& e) {
        EXPECT_EQ("LinkError : Cannot link shader (" + vertex + " + " + pixel + ")", std::string(e.what()));
    }
    // Here both shaders were compiled before the failure, so the link path must give back the
    // program and each of them.
    names.expectAllDeleted("link failure");
}

TEST_F(ShaderProgramTest, MissingShaderFileFailsNamingTheFile) {
    std::string vertex = writeFile("only_vertex.glsl", PASS_VERTEX);
    std::string missing = dir_.path("absent_pixel.glsl");
    try {
        // Reading the file fails before there is a pixel shader to compile, so the error is a
        // util::Error that quotes the path and not a compile error.
        ShaderProgram program(vertex, missing);
        FAIL() << "built without its pixel shader";
    } catch (const util::Error& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("'" + missing + "'")) << e.what();
    }
}

TEST_F(ShaderProgramTest, UnknownOrUnreadUniformIsReportedByName) {
    // GL keeps only the uniforms that affect the output, so "unused" and "tex" get no location
    // although they are declared. They are reported in the same way as a misspelt name.
    ShaderProgram program("unread_vertex", PASS_VERTEX, "unread_pixel",
                          {
                              "uniform float used;",
                              "uniform float unused;",
                              "uniform sampler2D tex;",
                              "void main() { gl_FragColor = vec4(used); }",
                          });
    // A valid texture, so that the sampler's name is the only thing wrong with the setTexture
    // call.
    Texture2D texture = solid(0, 0, 0);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"misspelt", [&] { program.setUniform("usde", 1.0f); },
         "Not found uniform \"usde\" (unread_vertex + unread_pixel)"},
        {"declared, never read", [&] { program.setUniform("unused", 1.0f); },
         "Not found uniform \"unused\" (unread_vertex + unread_pixel)"},
        {"sampler never read", [&] { program.setTexture("tex", 0, texture); },
         "Not found uniform \"tex\" (unread_vertex + unread_pixel)"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const gl::NotFoundUniformError& e) {
            EXPECT_STREQ(c.message, e.what()) << c.name;
        }
    }
    // The rejected calls leave the program usable.
    EXPECT_NO_THROW(program.setUniform("used", 1.0f));
}

TEST_F(ShaderProgramTest, UseReachesGLOnlyWhenTheProgramChanges) {
    ShaderProgram a("a_vertex", PASS_VERTEX, "a_pixel",
                    {
                        "void main() { gl_FragColor = vec4(1.0); }",
                    });
    ShaderProgram b("b_vertex", PASS_VERTEX, "b_pixel",
                    {
                        "void main() { gl_FragColor = vec4(0.5); }",
                    });
    // Building may leave a program current, so the test starts from none and the first use() is a
    // real change.
    ShaderProgram::none().use();
    support::GLCallCount<glUseProgram> uses;
    a.use();
    a.use();
    EXPECT_EQ(1, uses.calls());
    b.use();
    a.use();
    // One call for the first use of a, one for b and one for going back to a. The cache holds just
    // the latest program.
    EXPECT_EQ(3, uses.calls());
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLint>(a.getId()), current);

    // none() stands for GL's program 0, the fixed-function pipeline, and goes through the same
    // cache as the others.
    ShaderProgram::none().use();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
    EXPECT_EQ(0, ShaderProgram::none().textureUnits());
}

TEST_F(ShaderProgramTest, TexturesAreBoundToTheUnitsTheirSamplersRead) {
    ShaderProgram program("units_vertex", PASS_VERTEX, "units_pixel", FIRST_PLUS_THIRD);
    Texture2D red = solid(255, 0, 0), blue = solid(0, 0, 255), untouched = solid(0, 255, 0);
    program.setTexture("first", 0, red);
    program.setTexture("third", 2, blue);
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    EXPECT_EQ(units, program.textureUnits());

    // Unit 1 gets a texture directly through GL. The program has no sampler there, so
    // bindTextures() must leave that binding alone.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, untouched.getId());
    // Unit 3 is left active on purpose, so the check below shows that bindTextures() goes back to
    // unit 0 by itself.
    glActiveTexture(GL_TEXTURE3);
    program.bindTextures();

    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE0, active);
    const std::array<GLuint, 3> expected = {red.getId(), untouched.getId(), blue.getId()};
    // The 2D binding belongs to the active unit, so the loop has to select each unit before it
    // queries it, and unit 0 is selected again afterwards.
    for (int unit = 0; unit < 3; ++unit) {
        GLint bound = 0;
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLint>(expected[unit]), bound) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    // Red plus blue gives (1, 0, 1, 2), and the window stores the alpha clamped to 1. Green here
    // would mean that a sampler read unit 1.
    expectColour({1, 0, 1, 1}, drawAndRead(), "red on unit 0 plus blue on unit 2");
}

TEST_F(ShaderProgramTest, TexturesMovedAfterBeingSetStillDrawAndNoUnitIsLeftEnabled) {
    ShaderProgram program("moved_vertex", PASS_VERTEX, "moved_pixel", FIRST_PLUS_THIRD);
    Texture2D red = solid(255, 0, 0), blue = solid(0, 0, 255);
    program.setTexture("first", 0, red);
    program.setTexture("third", 2, blue);
    // The program knows each texture by name: moved into a vector that grows (moving them
    // again), they are still what it samples.
    std::vector<Texture2D> held;
    held.push_back(std::move(red));
    held.push_back(std::move(blue));
    // Eight more elements make the vector grow and move the first two again. The fillers are
    // green, so sampling one of them by mistake would show in the picture.
    for (int i = 0; i < 8; ++i) held.push_back(solid(0, 255, 0));
    program.bindTextures();
    expectColour({1, 0, 1, 1}, drawAndRead(), "red and blue after their moves");

    // The draw enabled no texture target: the fixed-function pipeline drawing next takes its
    // colour alone, untinted by the units the program sampled.
    for (int unit = 0; unit < program.textureUnits(); ++unit) {
        // glIsEnabled reports a texture target for the active unit only, so each unit is selected
        // in turn.
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    ShaderProgram::none().use();
    glColor4f(1, 1, 1, 1);
    // White is the colour set just above. An enabled unit would have multiplied it by its texture
    // in GL's default mode, leaving red or blue.
    expectColour({1, 1, 1, 1}, drawAndRead(), "a fixed-function quad after the program");
}

TEST_F(ShaderProgramTest, BindTexturesSkipsOnlyWhatIsStillBound) {
    const Lines pixel = {"uniform sampler2D tex;", "void main() { gl_FragColor = texture2D(tex, gl_TexCoord[0].st); }"};
    ShaderProgram program("cache_vertex", PASS_VERTEX, "cache_pixel", pixel);
    ShaderProgram other("other_vertex", PASS_VERTEX, "other_pixel", pixel);
    Texture2D red = solid(255, 0, 0), green = solid(0, 255, 0), blue = solid(0, 0, 255);
    program.setTexture("tex", 0, red);
    other.setTexture("tex", 0, green);

    // Activations stand in for all the work of bindTextures(), which selects a unit before it
    // binds a texture there.
    support::GLCallCount<glActiveTexture> activations;
    program.bindTextures();
    // Only the fact that something was sent matters, so the number is kept for comparison and not
    // fixed.
    const int firstBind = activations.calls();
    EXPECT_GT(firstBind, 0);
    program.bindTextures();
    EXPECT_EQ(firstBind, activations.calls()) << "the second call must send nothing";

    // Another program made current: binding this one's textures makes this one current again.
    other.use();
    program.bindTextures();
    expectColour({1, 0, 0, 1}, drawAndRead(), "after another program was made current");

    // A texture bound on the way (a texture's own operations bind it on the active unit).
    blue.setMagFilter(gl::Filter::LINEAR);
    // Unit 0 now holds blue although the program's own assignment is unchanged. Skipping because
    // the same program asks again would draw blue.
    program.bindTextures();
    expectColour({1, 0, 0, 1}, drawAndRead(), "after another texture was bound");

    // A changed texture assignment is sent at the next bind.
    program.setTexture("tex", 0, green);
    program.bindTextures();
    expectColour({0, 1, 0, 1}, drawAndRead(), "after the texture was replaced");

    // Switching between programs rebinds each one's textures.
    other.setTexture("tex", 0, blue);
    other.bindTextures();
    // The program's assignment was changed from green to blue while the other program was current,
    // and it takes effect with its own bind.
    expectColour({0, 0, 1, 1}, drawAndRead(), "other program");
    program.bindTextures();
    expectColour({0, 1, 0, 1}, drawAndRead(), "back to the first program");
}

TEST_F(ShaderProgramTest, TextureUnitOutsideTheProgramsRangeIsRejected) {
    ShaderProgram program("range_vertex", PASS_VERTEX, "range_pixel",
                          {
                              "uniform sampler2D tex;",
                              "void main() { gl_FragColor = texture2D(tex, vec2(0.0)); }",
                          });
    Texture2D texture = solid(1, 2, 3);
    // The count is one past the last unit. The shader does sample "tex", so the name is found and
    // only the unit can be at fault.
    EXPECT_THROW(program.setTexture("tex", program.textureUnits(), texture), gl::ShaderError);
    EXPECT_THROW(program.setTexture("tex", -1, texture), gl::ShaderError);
}

TEST_F(ShaderProgramTest, MovedProgramStaysCurrentAndTheSourceIsEmpty) {
    ShaderProgram program("move_vertex", PASS_VERTEX, "move_pixel",
                          {
                              "uniform float level;",
                              "void main() { gl_FragColor = vec4(level); }",
                          });
    program.use();
    ShaderProgram moved(std::move(program));
    EXPECT_EQ(0u, program.getId());
    // Counting starts after the move. Setting a uniform needs the program to be current, so a
    // cache still tied to the old object would send a needless call here.
    support::GLCallCount<glUseProgram> uses;
    moved.setUniform("level", 0.5f);
    EXPECT_EQ(0, uses.calls()) << "the moved program is still the current one";
    // The value drawn shows that the uniform reached the program that is really current.
    expectColour({0.5f, 0.5f, 0.5f, 0.5f}, drawAndRead(), "moved program");
}

TEST_F(ShaderProgramTest, ReloadPutsTheEditedTextInPlaceWithItsUniformsAndTextures) {
    const std::string vertex = writeFile("live_vertex.glsl", PASS_VERTEX);
    const std::string pixel = writeFile("live_pixel.glsl", {
                                                               "uniform sampler2D tex;",
                                                               "uniform vec4 tint;",
                                                               "uniform float weights[2];",
                                                               "void main() {",
                                                               "  vec4 t = texture2D(tex, gl_TexCoord[0].st);",
                                                               "  gl_FragColor = t * tint * (weights[0] + weights[1]);",
                                                               "}",
                                                           });
    ShaderProgram program(vertex, pixel);
    Texture2D green = solid(0, 255, 0);
    // Set once, as the effects set their constant uniforms when they load.
    program.setTexture("tex", 0, green);
    program.setUniform("tint", util::geometry::vec4f(1, 0.5f, 1, 1));
    const float weights[] = {0.25f, 0.5f};
    program.setUniform("weights", std::span<const float>(weights));
    program.bindTextures();
    // Green (0, 1, 0, 1) times the tint (1, 0.5, 1, 1) times 0.25 + 0.5 = 0.75 gives (0, 0.375, 0,
    // 0.75).
    expectColour({0, 0.375f, 0, 0.75f}, drawAndRead(), "before the edit");

    EXPECT_FALSE(program.reload()) << "an unchanged text is not built again";
    // The edit swaps the order of the uniforms as well as the formula. Locations may differ in the
    // new program, so the values must be carried over by name and not by their old location.
    writeFile("live_pixel.glsl", {
                                     "uniform sampler2D tex;",
                                     "uniform float weights[2];",
                                     "uniform vec4 tint;",
                                     "void main() {",
                                     "  vec4 t = texture2D(tex, gl_TexCoord[0].st) + vec4(0.0, 0.0, 1.0, 0.0);",
                                     "  gl_FragColor = t * tint * weights[1];",
                                     "}",
                                 });
    const GLuint before = program.getId();
    EXPECT_TRUE(program.reload());
    // A different GL name shows that a new program took the place of the old one inside the same
    // object, so users of the object need no new reference.
    EXPECT_NE(before, program.getId());
    // Makes the new program current and binds the texture that was assigned before the edit.
    // Neither the texture nor a uniform has been set again.
    program.bindTextures();
    // The sample is now (0, 1, 1, 1). Times the tint (1, 0.5, 1, 1) and the second weight, 0.5, it
    // gives (0, 0.25, 0.5, 0.5), so both the tint and the array have survived.
    expectColour({0, 0.25f, 0.5f, 0.5f}, drawAndRead(), "after the edit, with the values set before it");
    program.setUniform("tint", util::geometry::vec4f(1, 1, 1, 1));
    // With a tint of all ones only the weight is left, so green rises to 0.5. The uniform must go
    // to its location in the new program.
    expectColour({0, 0.5f, 0.5f, 0.5f}, drawAndRead(), "a uniform set after the edit");
}

// Several builds of one file, each with its own #define, are all built again from the edited file.
TEST_F(ShaderProgramTest, ReloadKeepsEachBuildsPrelude) {
    const std::string vertex = writeFile("prelude_vertex.glsl", PASS_VERTEX);
    const std::string pixel = writeFile("prelude_pixel.glsl", {"void main() { gl_FragColor = vec4(LEVEL); }"});
    // The file does not define LEVEL, so it compiles only with the line added in front of it. Each
    // program has to keep its own line for later builds.
    ShaderProgram quarter(vertex, pixel, {"#define LEVEL 0.25"});
    ShaderProgram half(vertex, pixel, {"#define LEVEL 0.5"});
    half.use();
    expectColour({0.5f, 0.5f, 0.5f, 0.5f}, drawAndRead(), "one build");
    quarter.use();
    expectColour({0.25f, 0.25f, 0.25f, 0.25f}, drawAndRead(), "the other build");
    writeFile("prelude_pixel.glsl", {"void main() { gl_FragColor = vec4(LEVEL, 0.0, LEVEL, 1.0); }"});
    // Both programs read the edited file, so both count. The exact number also shows that no
    // file-based program of an earlier test is still registered.
    EXPECT_EQ(2, ShaderProgram::reloadAll().reloaded);
    quarter.use();
    expectColour({0.25f, 0, 0.25f, 1}, drawAndRead(), "the other build after the edit");
    half.use();
    // Each build shows its own LEVEL in red and blue, 0.25 and 0.5, while the constant green and
    // alpha prove that the text is the edited one.
    expectColour({0.5f, 0, 0.5f, 1}, drawAndRead(), "one build after the edit");
}

TEST_F(ShaderProgramTest, FailedReloadKeepsTheRunningProgramAndSaysWhereItFails) {
    const std::string vertex = writeFile("kept_vertex.glsl", PASS_VERTEX);
    const Lines good = {"uniform float level;", "void main() { gl_FragColor = vec4(level); }"};
    const std::string pixel = writeFile("kept_pixel.glsl", good);
    const std::string otherPixel = writeFile("other_pixel.glsl", {"void main() { gl_FragColor = vec4(0.25); }"});
    ShaderProgram program(vertex, pixel);
    // Shares the vertex file with the failing program but has its own pixel file, so its reload
    // can succeed while the other fails.
    ShaderProgram other(vertex, otherPixel);
    // A program from sources in memory has no files to read again.
    ShaderProgram inMemory("memory_vertex", PASS_VERTEX, "memory_pixel", good);
    program.setUniform("level", 0.5f);

    const struct {
        const char* name;
        Lines pixel;
        // The text that the reported fault must begin with. A compile error gives the file and the
        // line, 3 for the misspelt name. The other two begin with the message of the exception.
        std::string fault;
    } cases[] = {
        {"does not compile",
         {"uniform float level;", "void main() {", "  gl_FragColor = vec4(levle);", "}"},
         pixel + ":3: error:"},
        {"does not link", {"uniform float level;", "vec4 shade() { return vec4(level); }"}, "LinkError : Cannot link"},
        {"no longer reads a uniform the code sets",
         {"uniform float level;", "void main() { gl_FragColor = vec4(0.75); }"},
         "Not found uniform \"level\" (" + vertex + " + " + pixel + ")"},
    };
    int edits = 0;
    for (const auto& c : cases) {
        writeFile("kept_pixel.glsl", c.pixel);
        // Gives 0.01, 0.02 and 0.03 in turn. The text must differ each time, because an unchanged
        // file is not built again and the count of reloaded programs would be 0.
        writeFile("other_pixel.glsl", {"void main() { gl_FragColor = vec4(0.0" + std::to_string(++edits) + "); }"});
        const GLuint running = program.getId();
        const ShaderProgram::ReloadReport report = ShaderProgram::reloadAll();
        // Stops the test when the count is wrong, since the next line reads the first fault. It
        // also shows that the program built from memory adds none.
        ASSERT_EQ(1u, report.faults.size()) << c.name;
        // A position of 0 means that the report starts with the expected text. What follows it may
        // come from the driver.
        EXPECT_EQ(0u, report.faults[0].find(c.fault)) << c.name << ": " << report.faults[0];
        EXPECT_EQ(1, report.reloaded) << c.name << ": the other program is reloaded all the same";
        EXPECT_EQ(running, program.getId()) << c.name;
        // Reloading the other program may have changed what is current, so the kept one is
        // selected before drawing.
        program.use();
        // The third faulty text would draw 0.75, so 0.5 shows the old program with its old value.
        expectColour({0.5f, 0.5f, 0.5f, 0.5f}, drawAndRead(), std::string(c.name) + ": the running program draws on");
    }

    writeFile("kept_pixel.glsl", {"uniform float level;", "void main() { gl_FragColor = vec4(level * 0.5); }"});
    const ShaderProgram::ReloadReport mended = ShaderProgram::reloadAll();
    EXPECT_TRUE(mended.faults.empty());
    program.use();
    // The kept value 0.5 times the new factor 0.5 gives 0.25. The three failed attempts did not
    // lose the value.
    expectColour({0.25f, 0.25f, 0.25f, 0.25f}, drawAndRead(), "once mended, the value set before the faults");
}

// A live program lets its makers drop a uniform the code sets: the reload goes ahead, the value
// goes nowhere with a warning once for each build, and the file put back is taken again.
TEST_F(ShaderProgramTest, WhileWarnedOfAMissingUniformGoesNowhereAndReloadsMayDropOne) {
    // Declared before the guard below and so destroyed after it: the handler refers to this vector
    // and is taken off while the vector still exists.
    std::vector<std::string> warnings;
    ShaderProgram::warnOfMissingUniforms([&](const std::string& warning) { warnings.push_back(warning); });
    struct Strict {
        // An empty function takes the handler off again, also when an assertion leaves the test
        // early. The handler is shared by all programs, and other tests expect a missing uniform
        // to throw.
        ~Strict() { ShaderProgram::warnOfMissingUniforms({}); }
    } strict;
    const std::string vertex = writeFile("drop_vertex.glsl", PASS_VERTEX);
    const Lines withLevel = {"uniform float level;", "uniform float pulse;",
                             "void main() { gl_FragColor = vec4(level * pulse); }"};
    const std::string pixel = writeFile("drop_pixel.glsl", withLevel);
    ShaderProgram program(vertex, pixel);
    program.setUniform("level", 0.5f);
    program.setUniform("pulse", 1.0f);
    expectColour({0.5f, 0.5f, 0.5f, 0.5f}, drawAndRead(), "before the edit");

    writeFile("drop_pixel.glsl", {"uniform float level;", "void main() { gl_FragColor = vec4(level); }"});
    const ShaderProgram::ReloadReport dropped = ShaderProgram::reloadAll();
    // The message after << is evaluated only when the check fails, so the first fault is read only
    // when there is one.
    EXPECT_TRUE(dropped.faults.empty()) << dropped.faults[0];
    EXPECT_EQ(1, dropped.reloaded);
    // Stands for three frames of an effect that sets its uniforms every time. The dropped one must
    // warn on the first pass only, and the other must still arrive.
    for (int frame = 0; frame < 3; ++frame) {
        program.setUniform("pulse", 0.25f);
        program.setUniform("level", 0.75f);
    }
    EXPECT_EQ(
        std::vector<std::string>{"no uniform \"pulse\" in " + vertex + " + " + pixel + ": its value goes nowhere"},
        warnings)
        << "once, not every frame";
    // The edited shader reads level alone. Had pulse still counted, the picture would be 0.75 *
    // 0.25, about 0.19.
    expectColour({0.75f, 0.75f, 0.75f, 0.75f}, drawAndRead(), "the edited text with the value kept");

    // The file put back is a reload like any other; the next build warns again if need be.
    writeFile("drop_pixel.glsl", withLevel);
    EXPECT_TRUE(ShaderProgram::reloadAll().faults.empty());
    program.setUniform("pulse", 1.0f);
    // The level of 0.75 was carried over and pulse was set to 1 after the reload, so their product
    // is 0.75.
    expectColour({0.75f, 0.75f, 0.75f, 0.75f}, drawAndRead(), "the file put back");
    writeFile("drop_pixel.glsl", {"uniform float level;", "void main() { gl_FragColor = vec4(level * 0.5); }"});
    EXPECT_TRUE(ShaderProgram::reloadAll().faults.empty());
    program.setUniform("pulse", 1.0f);
    // This is another build without pulse, so it warns once more. The build in between had the
    // uniform and added nothing.
    EXPECT_EQ(2u, warnings.size());
    // A uniform that changed its type takes no value from the running program.
    writeFile("drop_pixel.glsl", {"uniform vec2 level;", "void main() { gl_FragColor = vec4(level.y); }"});
    EXPECT_TRUE(ShaderProgram::reloadAll().faults.empty());
    // The float set earlier is not forced into the vec2, so level.y is still the zero that GL
    // gives uniforms at link time.
    expectColour({0, 0, 0, 0}, drawAndRead(), "a uniform of another type starts from zero");
    writeFile("drop_pixel.glsl", {"uniform float level;", "void main() { gl_FragColor = vec4(level * 0.5); }"});
    EXPECT_TRUE(ShaderProgram::reloadAll().faults.empty());
    // Sets the value anew, now that the uniform is a float again.
    program.setUniform("level", 1.0f);

    // A new program built from files lacking a uniform (as a seek builds its effects) as well.
    ShaderProgram fresh(vertex, pixel);
    Texture2D green = solid(0, 255, 0);
    // Without a handler this call would throw, as the test of unknown uniforms shows. With one it
    // warns, and the program stays usable.
    fresh.setTexture("tex", 0, green);
    fresh.setUniform("level", 1.0f);
    fresh.bindTextures();
    // The level of 1.0 times 0.5 gives 0.5. Green would show if the texture had any effect.
    expectColour({0.5f, 0.5f, 0.5f, 0.5f}, drawAndRead(), "a sampler it lacks binds nothing it reads");
    // Two warnings for pulse and one for the sampler. The change of type added none. The count is
    // asserted because the next line reads the third entry.
    ASSERT_EQ(3u, warnings.size());
    EXPECT_NE(std::string::npos, warnings[2].find("\"tex\""));
}

}  // namespace
