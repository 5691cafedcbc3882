// The debug-build check behind the binding caches of FBO, ShaderProgram and RenderBuffer: when
// a cache skips a GL call because it believes the object is bound already, GL is asked whether
// that is true. A stale cache would draw into the wrong target without any error; here it stops
// the program at the first skipped call, naming the cache. Release builds compile it away.
#pragma once

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>

namespace gl {

// Stops the program: the cache named `cache` believed `expected` where GL has `actual`.
[[noreturn]] inline void staleCache(const char* cache, long expected, long actual) {
    std::fprintf(stderr, "Error: stale %s cache: it holds %ld, GL has %ld\n", cache, expected, actual);
    std::abort();
}

// `binding` is the glGetIntegerv query for what the cache tracks (GL_FRAMEBUFFER_BINDING_EXT,
// GL_CURRENT_PROGRAM, ...), `expected` the name the cache believes bound.
inline void checkCachedBinding([[maybe_unused]] GLenum binding, [[maybe_unused]] GLuint expected,
                               [[maybe_unused]] const char* cache) {
#ifndef NDEBUG
    GLint actual = 0;
    glGetIntegerv(binding, &actual);
    if (static_cast<GLuint>(actual) != expected) staleCache(cache, static_cast<long>(expected), actual);
#endif
}

}  // namespace gl
