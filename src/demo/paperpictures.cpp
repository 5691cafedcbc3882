// PaperPictures: loading the pictures and the program, and the per-figure amounts.
#include "demo/paperpictures.h"

namespace demo {

PaperPictures::PaperPictures(const std::vector<std::string>& files, std::array<int, samplerCount> pictureOfSampler)
    : program_("data/shaders/puttexture_vertex.glsl", "data/shaders/puttexture_pixel.glsl") {
    for (const std::string& file : files)
        textures_.push_back(std::make_unique<gl::Texture2D>(gl::loadTexture(
            file, gl::Filter::LINEAR_MIPMAP_LINEAR, gl::Filter::LINEAR, gl::Wrap::CLAMP_TO_EDGE, true)));
    for (int i = 0; i < samplerCount; ++i) {
        const std::string n = std::to_string(i);
        program_.setTexture("tex" + n, i, *textures_.at(static_cast<size_t>(pictureOfSampler[i])));
        // Looked up once here, so that a missing name fails while loading, not while drawing.
        amountLocations_[i] = program_.getUniformLocation("amountTex" + n);
    }
}

void PaperPictures::use(const std::array<float, samplerCount>& amounts) {
    program_.bindTextures();
    for (int i = 0; i < samplerCount; ++i)
        glUniform1f(amountLocations_[i], amounts[i]);
}

}  // namespace demo
