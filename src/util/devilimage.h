// Pictures decoded by DevIL and kept inside it: `DevilImage` owns one DevIL image name holding a
// file's pixels converted to 8-bit RGBA, for texture uploads that read them in place. DevIL is
// initialised exactly once per process, by `DevilState::instance()`, which every DevilImage
// calls first; other code that uses DevIL directly must call it too instead of ilInit.
#pragma once

#include <cstdint>
#include <string>

#include "util/error.h"

namespace util {

// A file DevIL cannot load, with the file name in the message.
class DevilError : public Error {
public:
    using Error::Error;
};

// DevIL's IL and ILU parts, initialised on first use and never shut down.
class DevilState {
public:
    static DevilState& instance();

    DevilState(const DevilState&) = delete;
    DevilState& operator=(const DevilState&) = delete;

private:
    DevilState();
};

// Move-only owner of a DevIL image name. DevIL has one bound image per process: every accessor
// binds this one first, so no binding survives between calls. Main thread only.
class DevilImage {
public:
    // Generates the name and loads the file (a path relative to the working directory).
    explicit DevilImage(const std::string& filename);
    ~DevilImage();
    DevilImage(DevilImage&& other) noexcept;
    DevilImage& operator=(DevilImage&& other) noexcept;
    DevilImage(const DevilImage&) = delete;
    DevilImage& operator=(const DevilImage&) = delete;

    // Decodes the file into this name and converts it to RGBA bytes. Returns true; a file that
    // cannot be opened, has an unknown format or fails to decode raises DevilError.
    bool load(const std::string& filename);

    std::uint32_t id() const { return id_; }
    int width() const;
    int height() const;
    // width * height RGBA pixels, row 0 first as DevIL delivers it; valid until the next DevIL
    // call that binds or changes this image.
    const std::uint8_t* data() const;

private:
    void bind() const;

    std::uint32_t id_ = 0;
};

}  // namespace util
