// A pixel-transfer buffer over client memory that it does not own.
#pragma once

#include "gl/buffer.h"

namespace gl {

class CPUBuffer : public Buffer {
public:
    explicit CPUBuffer(void* data) : data_(data) {}

    // Unbinds any GL buffer object from `target` so that the transfer reads client memory.
    // Throws GLError when GL rejects the target.
    void bind(GLenum target) override;
    void* pointer(std::ptrdiff_t offset) override { return static_cast<char*>(data_) + offset; }
    void unbind(GLenum) override {}

private:
    void* data_;
};

}  // namespace gl
