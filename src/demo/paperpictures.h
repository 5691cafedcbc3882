// The textured cut-outs of the paper scenes: the program of "data/shaders/puttexture_*.glsl"
// with four pictures on the samplers "tex0" ... "tex3", blended by "amountTex0" ...
// "amountTex3" and tinted by the vertex colour. The demo's Resources hold one instance for each
// set of pictures, shared by every figure of the scenes that show it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "gl/shaderprogram.h"
#include "gl/texture2d.h"

namespace demo {

class PaperPictures {
public:
    static constexpr int SAMPLER_COUNT = 4;

    // files: the distinct pictures; pictureOfSampler[i]: the index in `files` that sampler
    // "tex<i>" reads. Throws the errors of the shader and picture files, naming them, and
    // NotFoundUniformError for a program without one of the eight names.
    PaperPictures(const std::vector<std::string>& files, std::array<int, SAMPLER_COUNT> pictureOfSampler);

    // Makes the program current with its pictures bound and sets the four amounts.
    void use(const std::array<float, SAMPLER_COUNT>& amounts);

    // The span of texture coordinate u outside which every picture is clear at every mipmap
    // level a figure is drawn with: figures draw only the part of their quad inside it, which
    // gives the same picture for half the pixels a software renderer has to shade.
    float inkLeft() const { return inkLeft_; }
    float inkRight() const { return inkRight_; }

private:
    gl::ShaderProgram program_;
    std::vector<gl::Texture2D> textures_;
    std::array<GLint, SAMPLER_COUNT> amountLocations_{};
    float inkLeft_ = 0;
    float inkRight_ = 1;
};

}  // namespace demo
