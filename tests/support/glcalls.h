// Counts the calls that go through one of GLEW's entry points while still forwarding each to
// the real GL, so tests can tell that a binding cache skipped a redundant call. Also lets a
// test withdraw an entry point to drive the code path taken on a GL without it. Only entry
// points that GLEW loads (extensions, GL 1.2 and later) can be observed this way, and only
// one counter per entry point may live at a time.
#pragma once

#include <GL/glew.h>

#include <type_traits>

namespace support {

template <auto& entry, class Function = std::remove_reference_t<decltype(entry)>>
class GLCallCount;

template <auto& entry, class R, class... A>
class GLCallCount<entry, R(GLAPIENTRY*)(A...)> {
public:
    GLCallCount() {
        real_ = entry;
        calls_ = 0;
        entry = &count;
    }
    ~GLCallCount() { entry = real_; }
    GLCallCount(const GLCallCount&) = delete;
    GLCallCount& operator=(const GLCallCount&) = delete;

    int calls() const { return calls_; }
    void reset() { calls_ = 0; }

private:
    static R GLAPIENTRY count(A... args) {
        ++calls_;
        return real_(args...);
    }

    static inline R(GLAPIENTRY* real_)(A...) = nullptr;
    static inline int calls_ = 0;
};

// Makes an entry point look unavailable (null, as GLEW leaves what GL lacks) for its lifetime.
template <auto& entry>
class GLWithout {
public:
    GLWithout() : saved_(entry) { entry = nullptr; }
    ~GLWithout() { entry = saved_; }
    GLWithout(const GLWithout&) = delete;
    GLWithout& operator=(const GLWithout&) = delete;

private:
    std::remove_reference_t<decltype(entry)> saved_;
};

}  // namespace support
