// The owner of a GL name against the real GL: a move leaves the source empty and every name is
// deleted once, by its last owner; the wrappers that hold one neither delete nor unbind
// anything once moved from, and their binding caches follow the move.
#include "gl/handle.h"

#include <functional>
#include <memory>
#include <vector>

#include "gl/fbo.h"
#include "gl/renderbuffer.h"
#include "gl/shaderprogram.h"
#include "support/glcalls.h"
#include "support/glwindow.h"

namespace {

std::vector<GLuint> deletedPrograms;

void deleteProgram(GLuint name) {
    deletedPrograms.push_back(name);
    glDeleteProgram(name);
}

using ProgramName = gl::Handle<deleteProgram>;

class HandleTest : public support::GLTest {};

TEST_F(HandleTest, AMoveEmptiesTheSourceAndEachNameIsDeletedOnceByItsLastOwner) {
    deletedPrograms.clear();
    const GLuint first = glCreateProgram();
    const GLuint second = glCreateProgram();
    {
        ProgramName a(first);
        ProgramName b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(0u, a.get());
        EXPECT_EQ(first, b.get());

        ProgramName c(second);
        c = std::move(b);
        EXPECT_EQ(std::vector<GLuint>{second}, deletedPrograms) << "the assignment deletes the name it replaces";
        EXPECT_EQ(0u, b.get());
        EXPECT_EQ(first, c.get());
        ProgramName& same = c;
        c = std::move(same);
        EXPECT_EQ(first, c.get()) << "a move onto itself keeps the name";
        EXPECT_TRUE(glIsProgram(first));
    }
    EXPECT_EQ((std::vector<GLuint>{second, first}), deletedPrograms) << "the empty handles delete nothing";
    EXPECT_FALSE(glIsProgram(first));
}

GLuint boundName(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return static_cast<GLuint>(name);
}

// Binds a wrapper made by `make`, moves it away and drops the source, then moves it onto
// another one: what is deleted, what GL keeps bound and what the cache still knows.
template <class Wrapper, auto& deletes, auto& binds>
void expectMovesKeepNameAndBinding(const char* what, const std::function<std::unique_ptr<Wrapper>()>& make,
                                   void (Wrapper::*bind)(), GLenum binding) {
    SCOPED_TRACE(what);
    support::GLCallCount<deletes> deleted;
    support::GLCallCount<binds> bound;
    std::unique_ptr<Wrapper> source = make();
    ((*source).*bind)();
    const GLuint name = source->getId();
    Wrapper moved(std::move(*source));
    EXPECT_EQ(0u, source->getId());
    source.reset();
    EXPECT_EQ(0, deleted.calls()) << "the moved-from object deleted a name";
    EXPECT_EQ(name, boundName(binding)) << "the moved-from object unbound its name";
    bound.reset();
    (moved.*bind)();
    EXPECT_EQ(0, bound.calls()) << "the cache did not follow the move";
    {
        std::unique_ptr<Wrapper> target = make();
        *target = std::move(moved);
        EXPECT_EQ(1, deleted.calls()) << "the name the assignment replaced";
        EXPECT_EQ(name, target->getId());
        EXPECT_EQ(0u, moved.getId());
    }
    EXPECT_EQ(2, deleted.calls());
}

TEST_F(HandleTest, WrappersMovedFromDeleteAndUnbindNothingAndTheirCachesFollowTheMove) {
    expectMovesKeepNameAndBinding<gl::FBO, glDeleteFramebuffersEXT, glBindFramebufferEXT>(
        "framebuffer", [] { return std::make_unique<gl::FBO>(); }, &gl::FBO::bind, GL_FRAMEBUFFER_BINDING_EXT);
    gl::FBO::screen().bind();
    expectMovesKeepNameAndBinding<gl::RenderBuffer, glDeleteRenderbuffersEXT, glBindRenderbufferEXT>(
        "renderbuffer", [] { return std::make_unique<gl::RenderBuffer>(gl::RenderBuffer::Format::DEPTH24, 4, 4); },
        &gl::RenderBuffer::bind, GL_RENDERBUFFER_BINDING_EXT);
    expectMovesKeepNameAndBinding<gl::ShaderProgram, glDeleteProgram, glUseProgram>(
        "program",
        [] {
            return std::make_unique<gl::ShaderProgram>(
                "flat_vertex", std::vector<std::string>{"void main() { gl_Position = gl_Vertex; }"}, "flat_pixel",
                std::vector<std::string>{"void main() { gl_FragColor = vec4(1.0); }"});
        },
        &gl::ShaderProgram::use, GL_CURRENT_PROGRAM);
    gl::ShaderProgram::none().use();
}

}  // namespace
