// PaperPictures: loading the pictures and the program, and the per-figure amounts.
#include "demo/paperpictures.h"

#include <algorithm>

namespace demo {

PaperPictures::PaperPictures(const std::vector<std::string>& files, std::array<int, SAMPLER_COUNT> pictureOfSampler)
    : program_("data/shaders/puttexture_vertex.glsl", "data/shaders/puttexture_pixel.glsl") {
    // Filtering spreads a texel by up to 2^level texels at mipmap level `level`; 16 covers the
    // levels of a figure down to a sixteenth of its picture's size.
    constexpr int spread = 16;
    inkLeft_ = 1;
    inkRight_ = 0;
    std::vector<unsigned char> pixels;
    for (const std::string& file : files) {
        textures_.push_back(gl::loadTexture(file, {.mipmaps = true}));
        const gl::Texture2D& t = textures_.back();
        pixels.resize(static_cast<size_t>(t.width()) * t.height() * 4);
        t.getImage(0, gl::Format::RGBA, gl::Type::UNSIGNED_BYTE, pixels.data());
        int first = t.width();
        int last = -1;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                if (pixels[(static_cast<size_t>(y) * t.width() + x) * 4 + 3] != 0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        const auto w = static_cast<float>(t.width());
        inkLeft_ = std::min(inkLeft_, std::max(0.0f, static_cast<float>(first - spread) / w));
        inkRight_ = std::max(inkRight_, std::min(1.0f, static_cast<float>(last + 1 + spread) / w));
    }
    if (inkRight_ <= inkLeft_) {
        inkLeft_ = 0;
        inkRight_ = 1;
    }
    for (int i = 0; i < SAMPLER_COUNT; ++i) {
        const std::string n = std::to_string(i);
        program_.setTexture("tex" + n, i, textures_.at(static_cast<size_t>(pictureOfSampler[i])));
        // Looked up once here, so that a missing name fails while loading, not while drawing.
        amountLocations_[i] = program_.getUniformLocation("amountTex" + n);
    }
}

void PaperPictures::use(const std::array<float, SAMPLER_COUNT>& amounts) {
    program_.bindTextures();
    for (int i = 0; i < SAMPLER_COUNT; ++i) glUniform1f(amountLocations_[i], amounts[i]);
}

}  // namespace demo
