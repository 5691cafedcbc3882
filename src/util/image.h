// `Image`: a CPU copy of a picture as 8-bit RGBA, independent of DevIL once made, for code that
// inspects pixels (the bitmap font measures its glyphs with it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/devilimage.h"

namespace util {

class Image {
public:
    // Copies an already loaded picture.
    explicit Image(const DevilImage& source);
    // Loads the file through a temporary DevilImage; raises DevilError as it does.
    explicit Image(const std::string& filename);

    int width() const { return width_; }
    int height() const { return height_; }

    // width * height words, row 0 first (the file's first row), each row left to right. A word
    // holds the bytes red, green, blue, alpha in memory order: red is its low byte on this
    // little-endian machine.
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    // One byte of a pixel: 0 red, 1 green, 2 blue, 3 alpha.
    std::uint8_t channel(int x, int y, int index) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace util
