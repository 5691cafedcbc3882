// Where the pixels of a transfer live. A transfer binds the buffer to a pixel pack or unpack
// point, passes `pointer(offset)` as the data pointer of the GL call, then unbinds it; client
// memory and GL buffer objects then read the same at the call site.
#pragma once

#include <GL/glew.h>

#include <cstddef>

namespace gl {

class Buffer {
public:
    virtual ~Buffer() = default;

    virtual void bind(GLenum target) = 0;
    virtual void* pointer(std::ptrdiff_t offset) = 0;
    virtual void unbind(GLenum target) = 0;
};

}  // namespace gl
