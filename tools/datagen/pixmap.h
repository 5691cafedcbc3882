// A float RGBA picture that the data generators paint into, and its writers to PNG (8-bit RGBA,
// keeps alpha) and JPEG (8-bit RGB). The writers add no dates or names, so the same pixels
// always give the same bytes.
#pragma once

#include <string>
#include <vector>

namespace datagen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

class Pixmap {
public:
    Pixmap(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Row 0 is the first row of the file (the top of the picture). The file is replaced only once
    // it is whole (util::OutputFile); a path that is one of `inputs` is refused. Both throw
    // util::FileWriteError naming the file.
    void writePng(const std::string& path, const std::vector<std::string>& inputs = {}) const;
    void writeJpeg(const std::string& path, int quality) const;
    std::string pngBytes() const;
    std::string jpegBytes(int quality) const;

private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

// Rounds a [0, 1] value to a byte; values outside are clamped.
unsigned char toByte(float v);

}  // namespace datagen
