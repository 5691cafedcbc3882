// The driver's shared programs and pictures on the real GL: one flat-colour program for every
// effect that draws with it, kept across a seek's rewind, and reloaded in place by F5's reload.
#include "demo/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/fade.h"
#include "demo/scene10.h"
#include "gl/fbo.h"
#include "support/glcalls.h"
#include "support/glwindow.h"
#include "support/tempdir.h"
#include "util/error.h"

namespace {

using util::geometry::vec2d;
using util::geometry::vec4f;

class ResourcesTest : public support::GLTest {};

// Builds a new set on each call, because add() takes the effects over; the test also hands the
// function itself to rewind(), which needs a way to make them again. The three fades run over 0 to
// 1, 1 to 2 and 2 to 3.
std::vector<std::unique_ptr<demo::Effect>> flatEffects() {
    std::vector<std::unique_ptr<demo::Effect>> s;
    s.push_back(std::make_unique<demo::Scene10>(vec2d(0, 10), 0));
    for (int i = 0; i < 3; ++i)
        s.push_back(std::make_unique<demo::Fade>(vec2d(i, i + 1), 2, std::vector<vec4f>{{0, 0, 0, 0}, {0, 0, 0, 1}}));
    return s;
}

TEST_F(ResourcesTest, EffectsShareOneFlatProgramThatOutlivesARewind) {
    const int side = support::GLWindow::DEFAULT_WIDTH;
    demo::Demo d(demo::Viewport{0, 0, side, side}, "", 2.2f);
    for (auto& e : flatEffects()) d.add(std::move(e));
    // Counting starts after the driver is constructed and before load(), so the total covers the
    // programs that loading creates.
    support::GLCallCount<glCreateProgram> created;
    d.load();
    EXPECT_EQ(3, created.calls()) << "the font's program, the ripples' and one flat-colour program for three fades";
    // Held as a reference across the rewind: comparing both its address and its GL id shows that
    // neither the object nor the program inside it was replaced.
    gl::ShaderProgram& put = d.resources().program("put");
    const GLuint id = put.getId();
    EXPECT_EQ(3, created.calls()) << "asked for again, the program is not built again";

    // Back to zero, so that the next count covers the rewind alone.
    created.reset();
    d.rewind(flatEffects);
    EXPECT_EQ(0, created.calls()) << "the effects made again find the program in place";
    EXPECT_EQ(&put, &d.resources().program("put"));
    EXPECT_EQ(id, put.getId());
    EXPECT_TRUE(glIsProgram(id));

    const std::vector<std::string> walkers = {"data/tex/silhouette1.png", "data/tex/chocopaf.png"};
    demo::PaperPictures& pictures = d.resources().paperPictures(walkers, {0, 1, 0, 1});
    EXPECT_EQ(&pictures, &d.resources().paperPictures(walkers, {0, 1, 0, 1}));
    // The file names are the same here; only the last two entries of the mapping differ, and that
    // must be enough to give a separate object.
    EXPECT_NE(&pictures, &d.resources().paperPictures(walkers, {0, 1, 1, 0})) << "another sampler mapping";
}

TEST_F(ResourcesTest, ReloadReachesASharedProgramAndAFailedBuildIsNotKept) {
    support::TempDir dir;
    std::filesystem::create_directory(dir.path("shaders"));
    demo::Resources resources(dir.path("shaders"));
    dir.write("shaders/flat_vertex.glsl", "void main() { gl_Position = gl_Vertex; gl_FrontColor = gl_Color; }\n");
    // Only the vertex file exists at this point, so the request must throw, and the message must
    // name the absent pixel file.
    try {
        resources.program("flat");
        ADD_FAILURE() << "built without its pixel file";
    } catch (const util::Error& e) {
        EXPECT_NE(std::string(e.what()).find(dir.path("shaders/flat_pixel.glsl")), std::string::npos) << e.what();
    }
    dir.write("shaders/flat_pixel.glsl", "void main() { gl_FragColor = gl_Color; }\n");
    // The same name as the failed request: this succeeds only if that failure left nothing behind
    // to be returned in place of a new build.
    gl::ShaderProgram& flat = resources.program("flat");

    // The vertex shader passes positions through without a matrix, so the rectangle from -1 to 1
    // fills the viewport and any pixel in it shows the colour.
    const auto drawn = [&flat] {
        support::GLWindow::beginPlainFrame();
        gl::FBO::forgetBinding();
        flat.use();
        glColor4f(1, 0, 0, 1);
        glRecti(-1, -1, 1, 1);
        return support::GLWindow::readPixel(1, 1);
    };
    EXPECT_NEAR(drawn().r, 1, 1e-3);

    // The new source ignores gl_Color while drawn() still sets red, so green can only come from
    // the reloaded program.
    dir.write("shaders/flat_pixel.glsl", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    const gl::ShaderProgram::ReloadReport report = gl::ShaderProgram::reloadAll();
    EXPECT_EQ(1, report.reloaded);
    EXPECT_TRUE(report.faults.empty());
    // Callers keep references, so a reload must change the program inside the existing object.
    EXPECT_EQ(&flat, &resources.program("flat"));
    const support::RGBA after = drawn();
    EXPECT_NEAR(after.r, 0, 1e-3) << support::toString(after);
    EXPECT_NEAR(after.g, 1, 1e-3) << support::toString(after);
}

}  // namespace
