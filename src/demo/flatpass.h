// The flat passes everything on screen is drawn with: the effects into the scene target, the post
// chain's passes, the loading screen and the overlay into the window. Here, below the effects and
// the post chain alike, are the state such a pass sets up and the quads that cover a target.
#pragma once

namespace gl {
class FBO;
class ShaderProgram;
}  // namespace gl

namespace demo {

// How a flat pass maps x: Square keeps normalised device coordinates (x and y from -1 to 1),
// Height scales x by 1 / ratio so that x runs from -ratio to ratio in units of half the height.
enum class Space { Square, Height };
enum class Blending { Off, Over };

struct FlatPass {
    Space space = Space::Square;
    // Off, or over what the target holds with GL::blendOver.
    Blending blending = Blending::Off;
    // Whether 2D texturing is on.
    bool textured = false;
};

// Makes `target` the render target (with its write masks) and `program` current with its
// textures bound, loads the projection for the pass's space at `ratio` (the target's width over
// its height; Space::Square ignores it) and an identity model-view matrix (the matrix mode is
// left at GL_MODELVIEW), turns depth and alpha testing and line, polygon and point smoothing off,
// and 2D texturing and blending as the pass says. All of that state stays set after the pass.
void beginFlatPass(gl::FBO& target, gl::ShaderProgram& program, float ratio, FlatPass pass);

// A rectangle's corners: (left, bottom) and (right, top).
struct Corners {
    float left;
    float bottom;
    float right;
    float top;
};

// The quad of `position`, counter-clockwise from its bottom left corner, without texture
// coordinates (the current one is left as it is).
void drawQuad(Corners position);
// The same with the texture coordinates of `texture` at the matching corners: (left, bottom)
// at the position's bottom left, (right, top) at its top right.
void drawQuad(Corners position, Corners texture);
// The quad that covers the screen in Space::Height, x from -ratio to ratio; its texture
// coordinate is the screen position in height units with y pointing down, which is how the
// full-screen shaders address their picture.
void drawScreenQuad(float ratio);

}  // namespace demo
