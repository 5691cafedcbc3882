// The owner of one GL name: it deletes the name when it goes, with the function given for the
// name's kind, and a move leaves it empty (0), so that nothing is deleted twice. A wrapper that
// holds its name in one gets its moves from the compiler. Runs on the GL context's thread only.
#pragma once

#include <GL/glew.h>

#include <utility>

namespace gl {

// destroy(name) gives a name back to GL; it is never called with 0.
template <void (*destroy)(GLuint)>
class Handle {
public:
    Handle() = default;
    explicit Handle(GLuint name) : name_(name) {}
    Handle(Handle&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.name_, 0));
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    // Deletes the name held, if any, and holds `name` instead.
    void reset(GLuint name = 0) {
        if (name_) destroy(name_);
        name_ = name;
    }

private:
    GLuint name_ = 0;
};

// One new name from a glGen* function (glGenTextures, glGenFramebuffersEXT, ...).
template <class Generate>
GLuint generateName(Generate generate) {
    GLuint name = 0;
    generate(1, &name);
    return name;
}

}  // namespace gl
