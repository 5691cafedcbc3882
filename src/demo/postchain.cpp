// PostChain: the targets and programs of the post-processing chain and the four passes a frame.
#include "demo/postchain.h"

#include <GL/glew.h>

#include <string>
#include <vector>

#include "demo/flatpass.h"

namespace demo {

using gl::Filter;
using gl::IFormat;
using gl::Wrap;

namespace {

// The power the final pass raises the picture to for a display of `gamma`.
float invGammaOf(float gamma) { return 1.0f / (gamma / 2.2f); }

// The lines that choose a build of the final pass: with the paper or without, and without the
// power when it is 1 (the renderer's pow(x, 1) gave x to the last bit in every frame compared, and
// costs about 3 ms a frame at 1280 x 720).
std::vector<std::string> finalBuild(bool paper, float gamma) {
    std::vector<std::string> lines;
    if (paper) lines.emplace_back("#define PAPER");
    if (invGammaOf(gamma) == 1.0f) lines.emplace_back("#define SAME_GAMMA");
    return lines;
}

}  // namespace

gl::Texture2D PostChain::makeTarget(int width, int height, IFormat format, Filter filter) {
    gl::Texture2D texture(format);
    texture.setMinFilter(filter);
    texture.setMagFilter(filter);
    texture.setImage({.width = width, .height = height});
    return texture;
}

PostChain::PostChain(Viewport viewport, float gamma)
    : viewport_(viewport),
      paperTexture_(gl::loadTexture(
          "data/tex/paper.jpg", {.minFilter = Filter::NEAREST, .magFilter = Filter::NEAREST, .wrap = Wrap::REPEAT})),
      sceneTexture_(makeTarget(viewport.width, viewport.height, IFormat::RGBA16F, Filter::NEAREST)),
      tonemappedTexture_(makeTarget(viewport.width, viewport.height, IFormat::RGBA, Filter::LINEAR)),
      tonemapProgram_("data/shaders/tonemapping_vertex.glsl", "data/shaders/tonemapping_pixel.glsl"),
      bloomTexture1_(makeTarget(viewport.width >> 2, viewport.height >> 2, IFormat::RGBA, Filter::LINEAR)),
      bloomProgram_("data/shaders/bloom_vertex.glsl", "data/shaders/bloom_pixel.glsl"),
      bloomTexture2_(makeTarget(viewport.width >> 2, viewport.height >> 2, IFormat::RGBA, Filter::LINEAR)),
      bloom2Program_("data/shaders/bloom2_vertex.glsl", "data/shaders/bloom2_pixel.glsl"),
      paperProgram_("data/shaders/final_vertex.glsl", "data/shaders/final_pixel.glsl", finalBuild(true, gamma)),
      finalProgram_("data/shaders/final_vertex.glsl", "data/shaders/final_pixel.glsl", finalBuild(false, gamma)) {
    const auto into = [](gl::FBO& fbo, gl::Texture2D& texture) {
        fbo.color(0).attach(texture, 0);
        fbo.drawBuffers({0});
    };
    into(sceneTarget_, sceneTexture_);

    tonemapProgram_.setTexture("tex", 0, sceneTexture_);
    into(tonemapTarget_, tonemappedTexture_);

    bloomProgram_.setTexture("tex", 0, tonemappedTexture_);
    bloomProgram_.setUniform("invTexHeight", 0.25f / static_cast<float>(tonemappedTexture_.height()));
    into(bloomTarget1_, bloomTexture1_);

    bloom2Program_.setTexture("tex", 0, bloomTexture1_);
    bloom2Program_.setUniform("invTexWidth", 1.0f / static_cast<float>(bloomTexture1_.width()));
    into(bloomTarget2_, bloomTexture2_);

    for (gl::ShaderProgram* program : {&paperProgram_, &finalProgram_}) {
        program->setTexture("tonemappedTexture", 0, tonemappedTexture_);
        program->setTexture("bloomTexture", 1, bloomTexture2_);
        if (invGammaOf(gamma) != 1.0f) program->setUniform("invGamma", invGammaOf(gamma));
    }
    paperProgram_.setTexture("paperTexture", 2, paperTexture_);
    paperProgram_.setUniform("paperInvSize", 1.0f / static_cast<float>(paperTexture_.width()));
}

void PostChain::run(bool paper) {
    // Every pass covers its target in Space::Square, where the ratio plays no part, with the
    // texture coordinates running from 0 to 1 over it.
    constexpr float RATIO = 1;
    constexpr Corners WHOLE{-1, -1, 1, 1};
    constexpr Corners TEXTURE{0, 0, 1, 1};
    constexpr FlatPass PASS{.textured = true};
    beginFlatPass(tonemapTarget_, tonemapProgram_, RATIO, PASS);
    glColor4f(1, 1, 1, 1);
    glViewport(0, 0, viewport_.width, viewport_.height);
    drawQuad(WHOLE, TEXTURE);

    // The first bloom pass averages 4-column bands of the tone-mapped picture through linear
    // filtering; the final pass reads it texel for texel, where the nearest texel is the same
    // colour and Mesa's software renderer fetches it in less time (4 ms a frame at 1280 x 720).
    tonemappedTexture_.setMinFilter(Filter::LINEAR);
    tonemappedTexture_.setMagFilter(Filter::LINEAR);
    beginFlatPass(bloomTarget1_, bloomProgram_, RATIO, PASS);
    glViewport(0, 0, viewport_.width >> 2, viewport_.height >> 2);
    drawQuad(WHOLE, TEXTURE);

    beginFlatPass(bloomTarget2_, bloom2Program_, RATIO, PASS);
    drawQuad(WHOLE, TEXTURE);

    tonemappedTexture_.setMinFilter(Filter::NEAREST);
    tonemappedTexture_.setMagFilter(Filter::NEAREST);
    beginFlatPass(gl::FBO::screen(), paper ? paperProgram_ : finalProgram_, RATIO, PASS);
    glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
    drawQuad(WHOLE, TEXTURE);
}

}  // namespace demo
