// The GL objects that several effects share, owned by the demo driver and so kept as long as the
// GL context: shader programs asked for by name and the paper scenes' pictures, each made at the
// first request. Effects are made again at every seek and reload; what they take from here is
// not, so a seek compiles and reads none of it again. The programs are built from files like any
// other, so F5 reloads them in place and every effect holding one draws with the new text.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/paperpictures.h"
#include "gl/shaderprogram.h"

namespace demo {

class Resources {
public:
    // shaderFolder: where program(name) finds its two files.
    explicit Resources(std::string shaderFolder = "data/shaders");
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The program of "<folder>/NAME_vertex.glsl" and "<folder>/NAME_pixel.glsl", built at the
    // first request. Its users share it as it is: none of them gives it textures or uniforms.
    // Throws the program's errors, naming the file, and then holds nothing for `name`.
    gl::ShaderProgram& program(const std::string& name);

    // The pictures `files`, sampler "tex<i>" reading files[pictureOfSampler[i]], loaded at the
    // first request for that set (see PaperPictures for the errors).
    PaperPictures& paperPictures(const std::vector<std::string>& files,
                                 std::array<int, PaperPictures::SAMPLER_COUNT> pictureOfSampler);

private:
    struct PictureSet {
        std::vector<std::string> files;
        std::array<int, PaperPictures::SAMPLER_COUNT> pictureOfSampler;
        auto operator<=>(const PictureSet&) const = default;
    };

    std::string shaderFolder_;
    // Held by pointer: effects and textures refer to them by address.
    std::map<std::string, std::unique_ptr<gl::ShaderProgram>> programs_;
    std::map<PictureSet, std::unique_ptr<PaperPictures>> pictures_;
};

}  // namespace demo
