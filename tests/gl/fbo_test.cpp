// Framebuffers and renderbuffers against the real GL: float targets keep values above 1, the
// binding and write-mask caches skip only what is really redundant, and attachments land where
// fragment outputs go.
#include "gl/fbo.h"

#include <functional>
#include <optional>
#include <vector>

#include "gl/glerror.h"
#include "gl/renderbuffer.h"
#include "gl/shaderprogram.h"
#include "gl/texture1d.h"
#include "gl/texture2d.h"
#include "gl/texture3d.h"
#include "support/glcalls.h"
#include "support/glwindow.h"

namespace {

using gl::FBO;
using gl::Format;
using gl::IFormat;
using gl::RenderBuffer;
using gl::Texture2D;
using gl::Type;
using support::GLWindow;
using support::RGBA;

// Side in pixels of the square targets and of the viewport that SetUp sets, so a full quad covers
// a target exactly and SIZE / 2 lies well inside it.
constexpr int SIZE = 16;

// Asks GL itself, not the wrapper's cache, so a test can compare the two. The start value of -1
// keeps an unanswered query from passing for the window's 0.
GLint boundFramebuffer() {
    GLint id = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &id);
    return id;
}

// A size x size floating-point target as the demo driver builds its scene target.
struct FloatTarget {
    // Declared before the framebuffer, so it is built first and destroyed last: the framebuffer is
    // gone before the texture it draws into.
    Texture2D texture{IFormat::RGBA16F};
    FBO fbo;

    FloatTarget() {
        texture.setImage({.width = SIZE, .height = SIZE});
        fbo.color(0).attach(texture, 0);
        fbo.drawBuffers({0});
    }
};

// Fixture that puts matrices, blending, depth test and viewport in a known state. With both
// matrices at identity, vertex coordinates are clip coordinates and -1 to 1 spans the viewport.
class FBOTest : public support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        // The viewport belongs to the context, not to a framebuffer, so binding a target does not
        // set it. TearDown puts the window's size back.
        glViewport(0, 0, SIZE, SIZE);
    }

    // Returns the state that later tests share. The components are set before use(), because it is
    // use() that sends the write mask to GL.
    void TearDown() override {
        FBO::screen().setComponents(FBO::RED | FBO::GREEN | FBO::BLUE | FBO::ALPHA);
        FBO::screen().use();
        glDisable(GL_DEPTH_TEST);
        glViewport(0, 0, window().width(), window().height());
    }

    // Fills the whole viewport with one colour at one depth. With identity matrices and the
    // default depth range, z maps to (z + 1) / 2, so -0.5 is stored as 0.25 and 0.5 as 0.75.
    static void fillQuad(const RGBA& c, float z = 0) {
        glColor4f(c.r, c.g, c.b, c.a);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, z);
        glVertex3f(1, -1, z);
        glVertex3f(1, 1, z);
        glVertex3f(-1, 1, z);
        glEnd();
    }
};

TEST_F(FBOTest, FloatTargetKeepsColoursAboveOneAndBelowZero) {
    FloatTarget target;
    ASSERT_TRUE(target.fbo.check());
    target.fbo.use();
    // Clearing to zero first means that the values read below can come only from the quad.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // These values are exact in half floats, so they can be compared without a tolerance. A
    // fixed-point target would clamp 3.5 to 1 and -2 to 0.
    fillQuad({3.5f, 0.25f, -2.0f, 1.0f});

    RGBA drawn = GLWindow::readPixel(SIZE / 2, SIZE / 2);
    EXPECT_FLOAT_EQ(3.5f, drawn.r) << toString(drawn);
    EXPECT_FLOAT_EQ(0.25f, drawn.g) << toString(drawn);
    EXPECT_FLOAT_EQ(-2.0f, drawn.b) << toString(drawn);

    // Four floats a texel, 16 * 16 * 4 = 1024 in all. Reading through the texture, not the
    // framebuffer, shows that the draw landed in the attached texture itself.
    std::vector<float> texels(SIZE * SIZE * 4);
    target.texture.getImage(0, Format::RGBA, Type::FLOAT, texels.data());
    EXPECT_FLOAT_EQ(3.5f, texels[0]);
    EXPECT_EQ(SIZE, target.texture.width());
    EXPECT_EQ(SIZE, target.texture.height());
}

TEST_F(FBOTest, ScreenIsOneObjectStandingForTheWindow) {
    FBO& screen = FBO::screen();
    EXPECT_EQ(&screen, &FBO::screen());
    EXPECT_TRUE(screen.isScreen());
    EXPECT_EQ(0u, screen.getId());
    ASSERT_EQ(1, screen.colorCount());
    EXPECT_EQ(static_cast<GLenum>(GL_BACK), screen.color(0).point());
    EXPECT_EQ(nullptr, screen.depth());
    EXPECT_EQ(nullptr, screen.stencil());

    // Another target is bound first, so that screen.use() has a real change to make and the zero
    // read back is not left over from SetUp.
    FloatTarget target;
    target.fbo.use();
    screen.use();
    EXPECT_EQ(0, boundFramebuffer());
    // Index 0 is turned into the point of the screen's only colour attachment, GL_BACK, and not
    // into GL_COLOR_ATTACHMENT0_EXT.
    screen.drawBuffers({0});
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(GL_BACK, drawBuffer);
}

TEST_F(FBOTest, NewFramebufferHasEveryAttachmentPointEmpty) {
    FBO fbo;
    // The number of colour points is a limit of the driver, so it is queried and compared rather
    // than written down here.
    GLint maxColors = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &maxColors);
    ASSERT_EQ(maxColors, fbo.colorCount());
    for (int i = 0; i < fbo.colorCount(); ++i) {
        EXPECT_EQ(static_cast<GLenum>(GL_COLOR_ATTACHMENT0_EXT + i), fbo.color(i).point());
        // A kind of -1 marks a point with nothing attached.
        EXPECT_EQ(-1, fbo.color(i).kind());
    }
    ASSERT_NE(nullptr, fbo.depth());
    EXPECT_EQ(static_cast<GLenum>(GL_DEPTH_ATTACHMENT_EXT), fbo.depth()->point());
    EXPECT_EQ(static_cast<GLenum>(GL_STENCIL_ATTACHMENT_EXT), fbo.stencil()->point());
    // Depth is not among the components of a new framebuffer. A target with a depth attachment
    // must add FBO::DEPTH itself before depth is written.
    EXPECT_EQ(FBO::RED | FBO::GREEN | FBO::BLUE | FBO::ALPHA, fbo.components());
    EXPECT_FALSE(fbo.check()) << "a framebuffer without attachments is incomplete";
}

TEST_F(FBOTest, BindReachesGLOnlyWhenTheTargetChanges) {
    FBO::screen().bind();
    FloatTarget a, b;
    // Counting starts after both targets are built, so the binds their construction makes are left
    // out.
    support::GLCallCount<glBindFramebufferEXT> binds;

    a.fbo.bind();
    a.fbo.bind();
    a.fbo.use();
    // Three requests make one call, since use() goes through the same cache as bind().
    EXPECT_EQ(1, binds.calls());
    EXPECT_EQ(static_cast<GLint>(a.fbo.getId()), boundFramebuffer());

    b.fbo.bind();
    a.fbo.bind();
    // The cache remembers only the latest target, so going to b and back to a costs a call each: 1
    // + 1 + 1 = 3.
    EXPECT_EQ(3, binds.calls());
    EXPECT_EQ(static_cast<GLint>(a.fbo.getId()), boundFramebuffer());

    binds.reset();
    {
        FloatTarget doomed;
        doomed.fbo.bind();
    }
    EXPECT_EQ(0, boundFramebuffer()) << "GL falls back to the window when the bound one dies";
    a.fbo.bind();
    FBO::screen().bind();
    // One call belongs to the doomed target, one to a and one to the window. Deleting a bound
    // framebuffer makes GL bind 0 by itself, so the cache has to give up its entry at the same
    // moment.
    EXPECT_EQ(3, binds.calls()) << "destroying the bound framebuffer must forget the cache";
    EXPECT_EQ(0, boundFramebuffer());
}

TEST_F(FBOTest, UseAppliesTheWriteMaskOfTheTarget) {
    struct Case {
        // The bits given to setComponents. The colour array below holds the expected mask in the
        // order red, green, blue, alpha, as GL returns it.
        int components;
        GLboolean colour[4];
        GLboolean depth;
    };
    const Case cases[] = {
        {FBO::RED | FBO::GREEN | FBO::BLUE | FBO::ALPHA, {1, 1, 1, 1}, GL_FALSE},
        {FBO::RED | FBO::GREEN | FBO::BLUE | FBO::ALPHA | FBO::DEPTH, {1, 1, 1, 1}, GL_TRUE},
        {FBO::RED | FBO::ALPHA, {1, 0, 0, 1}, GL_FALSE},
        {FBO::GREEN | FBO::BLUE | FBO::DEPTH, {0, 1, 1, 0}, GL_TRUE},
    };
    FloatTarget target;
    // Never drawn to, as it has no attachments. It only takes the binding away from the target
    // further down.
    FBO other;
    for (const Case& c : cases) {
        // The same target with changed components must not be taken for the applied mask.
        target.fbo.setComponents(c.components);
        target.fbo.use();
        GLboolean colour[4], depth = 0;
        // Starts at -1 so that a query GL did not answer fails the check for 0. None of the cases
        // asks for stencil writes.
        GLint stencil = -1;
        glGetBooleanv(GL_COLOR_WRITEMASK, colour);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.colour[i], colour[i]) << "components " << c.components << " channel " << i;
        EXPECT_EQ(c.depth, depth) << "components " << c.components;
        EXPECT_EQ(0, stencil);
    }

    // A red-and-alpha target keeps the green and blue it had when cleared to another colour.
    target.fbo.setComponents(FBO::RED | FBO::GREEN | FBO::BLUE | FBO::ALPHA);
    // glClear obeys the write mask, and the last case switched red and alpha off. The full mask
    // must be applied before this clear or those channels would keep older values.
    target.fbo.use();
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Leaving the target and coming back checks that the reduced mask is applied together with a
    // change of framebuffer, not only when the same one is used again.
    other.use();
    target.fbo.setComponents(FBO::RED | FBO::ALPHA);
    target.fbo.use();
    glClearColor(2.0f, 2.0f, 2.0f, 2.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The second clear reaches red and alpha only, so (0.5, 0.5, 0.5, 0.5) becomes (2, 0.5, 0.5,
    // 2).
    RGBA p = GLWindow::readPixel(0, 0);
    EXPECT_FLOAT_EQ(2.0f, p.r);
    EXPECT_FLOAT_EQ(0.5f, p.g);
    EXPECT_FLOAT_EQ(0.5f, p.b);
    EXPECT_FLOAT_EQ(2.0f, p.a);
}

TEST_F(FBOTest, DepthRenderBufferTestsDepthWhenDepthWritesAreOn) {
    FloatTarget target;
    // Given the size of the colour texture, because EXT_framebuffer_object calls a framebuffer
    // incomplete when its attachments differ in size.
    RenderBuffer depth(RenderBuffer::Format::DEPTH24, SIZE, SIZE);
    target.fbo.depth()->attach(depth);
    EXPECT_EQ(GL_RENDERBUFFER_EXT, target.fbo.depth()->kind());
    ASSERT_TRUE(target.fbo.check());

    // Without the DEPTH bit the clear below would skip the depth buffer and the near quad would
    // leave no depth behind to hide the far one.
    target.fbo.setComponents(FBO::RED | FBO::GREEN | FBO::BLUE | FBO::ALPHA | FBO::DEPTH);
    target.fbo.use();
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fillQuad({1, 0, 0, 1}, -0.5f);  // near
    // Under GL's default GL_LESS test 0.75 is not less than the stored 0.25, so this quad is
    // dropped although it is drawn last.
    fillQuad({0, 1, 0, 1}, 0.5f);   // far: hidden
    RGBA p = GLWindow::readPixel(SIZE / 2, SIZE / 2);
    EXPECT_FLOAT_EQ(1.0f, p.r) << toString(p);
    EXPECT_FLOAT_EQ(0.0f, p.g) << toString(p);
}

TEST_F(FBOTest, RenderBufferBindReachesGLOnlyWhenItChanges) {
    RenderBuffer a(RenderBuffer::Format::RGBA, 4, 4);
    RenderBuffer b(RenderBuffer::Format::DEPTH16, 4, 4);  // left bound by its constructor
    // Counting starts after the constructors. Both binds of b are then free and only the one of a
    // reaches GL.
    support::GLCallCount<glBindRenderbufferEXT> binds;
    b.bind();
    b.bind();
    a.bind();
    EXPECT_EQ(1, binds.calls());
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(static_cast<GLint>(a.getId()), bound);
}

TEST_F(FBOTest, RenderBufferMadeWhereADestroyedOneWasGetsItsOwnStorage) {
    // The second object lives at the address of the first, which was the cached binding: had
    // the cache survived, its storage would not be allocated.
    std::optional<RenderBuffer> slot;
    slot.emplace(RenderBuffer::Format::RGBA, 4, 4);
    slot.reset();
    // The size 8 by 2 differs from the first object's 4 by 4, so the queries below tell whose
    // storage they see.
    slot.emplace(RenderBuffer::Format::DEPTH24, 8, 2);
    GLint bound = 0, width = 0, height = 0;
    // The size queries read whichever renderbuffer is bound, so the binding is checked first.
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(static_cast<GLint>(slot->getId()), bound);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_WIDTH_EXT, &width);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_HEIGHT_EXT, &height);
    EXPECT_EQ(8, width);
    EXPECT_EQ(2, height);
}

TEST_F(FBOTest, DrawBuffersSendFragmentOutputsToTheChosenAttachments) {
    // Two float targets on one framebuffer; a program writes a different colour to each.
    Texture2D first(IFormat::RGBA16F), second(IFormat::RGBA16F);
    first.setImage({.width = SIZE, .height = SIZE, .type = Type::FLOAT});
    second.setImage({.width = SIZE, .height = SIZE, .type = Type::FLOAT});
    FBO fbo;
    ASSERT_GE(fbo.colorCount(), 2);
    fbo.color(0).attach(first);
    fbo.color(1).attach(second);

    fbo.drawBuffers({0});
    GLint buffer0 = 0, buffer1 = 0;
    glGetIntegerv(GL_DRAW_BUFFER0, &buffer0);
    EXPECT_EQ(GL_COLOR_ATTACHMENT0_EXT, buffer0);

    support::GLCallCount<glDrawBuffers> multiple;
    // The position in the list is the fragment output and the value is the attachment: output 0
    // goes to attachment 1 and output 1 to attachment 0. The reversed order tells a true mapping
    // from an identity one.
    fbo.drawBuffers({1, 0});
    EXPECT_EQ(1, multiple.calls());
    glGetIntegerv(GL_DRAW_BUFFER0, &buffer0);
    glGetIntegerv(GL_DRAW_BUFFER1, &buffer1);
    EXPECT_EQ(GL_COLOR_ATTACHMENT1_EXT, buffer0);
    EXPECT_EQ(GL_COLOR_ATTACHMENT0_EXT, buffer1);

    gl::ShaderProgram program("mrt_vertex", {"void main() { gl_Position = gl_Vertex; }"}, "mrt_pixel",
                              {"void main() {", "  gl_FragData[0] = vec4(4.0, 0.0, 0.0, 1.0);",
                               "  gl_FragData[1] = vec4(0.0, 5.0, 0.0, 1.0);", "}"});
    fbo.use();
    program.use();
    // The colour has no effect here, as the program writes constants to both outputs.
    fillQuad({0, 0, 0, 0});
    gl::ShaderProgram::none().use();

    std::vector<float> texels(SIZE * SIZE * 4);
    first.getImage(0, Format::RGBA, Type::FLOAT, texels.data());
    // This texture sits on attachment 0, which receives output 1, so its green channel holds 5.0.
    // The other one receives output 0 and holds 4.0 in red.
    EXPECT_FLOAT_EQ(5.0f, texels[1]) << "output 0 goes to attachment 1";
    second.getImage(0, Format::RGBA, Type::FLOAT, texels.data());
    EXPECT_FLOAT_EQ(4.0f, texels[0]) << "output 1 goes to attachment 0";
}

TEST_F(FBOTest, DrawBuffersRejectIndicesWithoutAnAttachment) {
    FBO fbo;
    // The count itself is one past the last valid index. The framebuffer has nothing attached, so
    // the check is on the index alone.
    EXPECT_THROW(fbo.drawBuffers({fbo.colorCount()}), gl::GLError);
    EXPECT_THROW(fbo.drawBuffers({-1}), gl::GLError);
    EXPECT_THROW(FBO::screen().drawBuffers({4}), gl::GLError);
    EXPECT_NO_THROW(FBO::screen().drawBuffers({0}));
}

TEST_F(FBOTest, DrawingReachesAttachedLevelsLayersAndLines) {
    // Each row attaches one kind of texture to colour attachment 0, clears it to a colour
    // above 1 and reads the texture back.
    gl::Texture1D line(IFormat::RGBA16F);
    line.setImage(0, 4, Format::RGBA, Type::FLOAT, nullptr);
    Texture2D levels(IFormat::RGBA16F);
    levels.setImage({.width = 4, .height = 4, .type = Type::FLOAT});
    // The sizes halve from 4 to 2 to 1, a full mipmap chain for the 4 by 4 base.
    levels.setImage({.level = 1, .width = 2, .height = 2, .type = Type::FLOAT});
    levels.setImage({.level = 2, .width = 1, .height = 1, .type = Type::FLOAT});
    gl::Texture3D volume(IFormat::RGBA16F);
    volume.setImage(0, 2, 2, 3, Format::RGBA, Type::FLOAT, nullptr);

    struct Case {
        const char* name;
        std::function<void(FBO::Attachment&)> attach;
        int kind;
        const gl::Texture& texture;
        // The count covers the whole level: 2 * 2 * 3 = 12 for the volume. Its layer 2 comes after
        // two layers of four texels, so its first texel is 8.
        int level, texels, first;  // the texel expected to hold the colour
    };
    const Case cases[] = {
        {"1D", [&](FBO::Attachment& a) { a.attach(line); }, GL_TEXTURE_1D, line, 0, 4, 0},
        {"2D level 1", [&](FBO::Attachment& a) { a.attach(levels, 1); }, GL_TEXTURE_2D, levels, 1, 4, 0},
        {"3D layer 2", [&](FBO::Attachment& a) { a.attach(volume, 0, 2); }, GL_TEXTURE_3D, volume, 0, 12, 8},
    };
    for (const Case& c : cases) {
        FBO fbo;
        c.attach(fbo.color(0));
        EXPECT_EQ(c.kind, fbo.color(0).kind()) << c.name;
        EXPECT_EQ(c.texture.getId(), fbo.color(0).name()) << c.name;
        fbo.drawBuffers({0});
        ASSERT_TRUE(fbo.check()) << c.name;
        fbo.use();
        glClearColor(1.5f, 2.5f, 3.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<float> texels(static_cast<size_t>(c.texels) * 4);
        c.texture.getImage(c.level, Format::RGBA, Type::FLOAT, texels.data());
        // Green of the expected texel. For the volume that is float 4 * 8 + 1 = 33.
        EXPECT_FLOAT_EQ(2.5f, texels[4 * c.first + 1]) << c.name;
        if (c.first > 0) {
            EXPECT_FLOAT_EQ(0.0f, texels[1]) << c.name << ": another layer changed";
        }
    }
    std::vector<float> level0(4 * 4 * 4);
    levels.getImage(0, Format::RGBA, Type::FLOAT, level0.data());
    EXPECT_FLOAT_EQ(0.0f, level0[1]) << "level 0 was drawn into instead of level 1";
}

TEST_F(FBOTest, ApplyOnAnEmptyAttachmentMakesNoGLCall) {
    FBO fbo;
    // An empty point must not even bind its framebuffer, so binds are counted beside attachments.
    support::GLCallCount<glBindFramebufferEXT> binds;
    support::GLCallCount<glFramebufferTexture2DEXT> attaches;
    fbo.color(0).apply();
    fbo.depth()->apply();
    EXPECT_EQ(0, binds.calls());
    EXPECT_EQ(0, attaches.calls());
}

TEST_F(FBOTest, MovedFramebufferKeepsItsAttachmentsAndTheSourceIsEmpty) {
    FloatTarget target;
    target.fbo.use();
    // Saved before the move, since the source reports 0 afterwards.
    const GLuint id = target.fbo.getId();
    FBO moved(std::move(target.fbo));
    EXPECT_EQ(0u, target.fbo.getId());
    EXPECT_EQ(0, target.fbo.colorCount());
    EXPECT_EQ(id, moved.getId());

    // The attachment now binds the moved object, which the cache already holds as bound.
    support::GLCallCount<glBindFramebufferEXT> binds;
    moved.color(0).attach(target.texture);
    EXPECT_EQ(0, binds.calls());
    EXPECT_TRUE(moved.check());
    EXPECT_EQ(static_cast<GLint>(id), boundFramebuffer());
}

TEST_F(FBOTest, TextureMovedAfterBeingAttachedIsStillTheTarget) {
    // The attachment knows the texture by name: moving it into a member and then into a vector
    // that grows (moving it again) leaves the framebuffer drawing into it.
    FloatTarget target;
    std::vector<Texture2D> held;
    held.push_back(std::move(target.texture));
    for (int i = 0; i < 8; ++i) held.emplace_back(IFormat::RGBA);
    // Taken only after the loop, because each time the vector grows it moves its elements and
    // leaves older references dangling.
    const Texture2D& moved = held.front();
    EXPECT_EQ(moved.getId(), target.fbo.color(0).name());
    target.fbo.color(0).apply();
    ASSERT_TRUE(target.fbo.check());
    target.fbo.use();
    glClearColor(0.25f, 1.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<float> texels(static_cast<size_t>(SIZE) * SIZE * 4);
    moved.getImage(0, Format::RGBA, Type::FLOAT, texels.data());
    EXPECT_FLOAT_EQ(1.5f, texels[1]);
    // The vector holds 1024 floats, so this is float 1021 = 255 * 4 + 1, the green of the last
    // texel. Together with the first it shows that the clear covered the texture from corner to
    // corner.
    EXPECT_FLOAT_EQ(1.5f, texels[texels.size() - 3]);
}

}  // namespace

namespace {

// One binding cache: bind an object through it, bind something else behind its back, and
// forget what it holds.
struct CacheCase {
    // Also part of the message that the death test expects from a stale cache, so it must match
    // the wording of that check.
    const char* name;
    std::function<void()> bindThrough;
    std::function<void()> bindBehind;
    std::function<void()> forget;
    // Asks GL for its current binding, so a cache that is wrong cannot vouch for itself.
    std::function<bool()> glHasIt;
};

gl::ShaderProgram plainProgram() {
    return gl::ShaderProgram("plain_vertex", {"void main() { gl_Position = ftransform(); }"}, "plain_pixel",
                             {"void main() { gl_FragColor = vec4(1.0); }"});
}

// An object for each cache to hold, and the cases over them.
struct CacheObjects {
    FloatTarget target;
    gl::ShaderProgram program = plainProgram();
    RenderBuffer renderBuffer{RenderBuffer::Format::RGBA, 4, 4};

    // The returned functions refer to this object's members, so it must outlive the vector.
    std::vector<CacheCase> cases();
};

std::vector<CacheCase> CacheObjects::cases() {
    return {
        {"framebuffer", [&] { target.fbo.bind(); }, [] { glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0); },
         [] { FBO::forgetBinding(); }, [&] { return boundFramebuffer() == static_cast<GLint>(target.fbo.getId()); }},
        {"program", [&] { program.use(); }, [] { glUseProgram(0); }, [] { gl::ShaderProgram::forgetCurrent(); },
         [&] {
             GLint current = 0;
             glGetIntegerv(GL_CURRENT_PROGRAM, &current);
             return current == static_cast<GLint>(program.getId());
         }},
        {"renderbuffer", [&] { renderBuffer.bind(); }, [] { glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0); },
         [] { RenderBuffer::forgetBinding(); },
         [&] {
             GLint bound = 0;
             glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &bound);
             return bound == static_cast<GLint>(renderBuffer.getId());
         }},
    };
}

}  // namespace

TEST_F(FBOTest, ForgettingACacheAfterBindingBehindItsBackReachesGLAgain) {
    CacheObjects objects;
    for (const CacheCase& c : objects.cases()) {
        SCOPED_TRACE(c.name);
        c.bindThrough();
        c.bindBehind();
        c.forget();
        // After forget() the cache can no longer take the object for bound, so this request has to
        // send the call again, although it is the same object as before.
        c.bindThrough();
        EXPECT_TRUE(c.glHasIt());
    }
    FBO::screen().use();
}

// A cache that skips a call while GL has something else bound stops a debug build at once,
// naming the cache, rather than drawing into the wrong target.
TEST_F(FBOTest, StaleCacheStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check the caches";
#else
    // In this style googletest runs the test program afresh for the dying child instead of only
    // forking, so the child does not share the parent's GL context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CacheObjects objects;
    for (const CacheCase& c : objects.cases()) {
        SCOPED_TRACE(c.name);
        c.bindThrough();
        c.bindBehind();
        EXPECT_DEATH(c.bindThrough(), std::string("stale ") + c.name + " cache");
        // The binding that dies runs only in the child. In the parent the cache is still stale
        // here, and the next checked bind of that kind would stop the test itself.
        c.forget();
    }
    FBO::screen().use();
#endif
}
