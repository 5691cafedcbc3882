// Resources: the programs and pictures made at their first request; see resources.h.
#include "demo/resources.h"

#include <utility>

namespace demo {

Resources::Resources(std::string shaderFolder) : shaderFolder_(std::move(shaderFolder)) {}

Resources::~Resources() = default;

gl::ShaderProgram& Resources::program(const std::string& name) {
    auto found = programs_.find(name);
    if (found == programs_.end()) {
        const std::string stem = shaderFolder_ + "/" + name;
        // Built before the map is touched, so a constructor that throws leaves no entry and the
        // next request for the name tries again.
        auto program = std::make_unique<gl::ShaderProgram>(stem + "_vertex.glsl", stem + "_pixel.glsl");
        found = programs_.emplace(name, std::move(program)).first;
    }
    return *found->second;
}

PaperPictures& Resources::paperPictures(const std::vector<std::string>& files,
                                        std::array<int, PaperPictures::SAMPLER_COUNT> pictureOfSampler) {
    // Both members count in the comparison: the same files in another order, or with another
    // sampler assignment, make a separate set.
    PictureSet key{files, pictureOfSampler};
    auto found = pictures_.find(key);
    // The new pictures are built from the parameters, not from the key, so the key can be moved
    // into the map.
    if (found == pictures_.end())
        found = pictures_.emplace(std::move(key), std::make_unique<PaperPictures>(files, pictureOfSampler)).first;
    return *found->second;
}

}  // namespace demo
