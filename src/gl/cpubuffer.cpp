// Client-memory pixel buffers; see cpubuffer.h.
#include "gl/cpubuffer.h"

#include "gl/state.h"

namespace gl {

void CPUBuffer::bind(GLenum target) {
    glBindBuffer(target, 0);
    GL::check();
}

}  // namespace gl
