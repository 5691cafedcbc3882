// The loading screen: the 4:3 picture of data/tex/loading.jpg with a progress bar across it,
// shown while the driver loads the effects and the music. It draws into the window's back
// buffer and leaves presenting it to the application, which swaps in one place.
#pragma once

#include "demo/postchain.h"
#include "gl/texture2d.h"

namespace demo {

class LoadingScreen {
public:
    // Reads the picture; throws its image error.
    LoadingScreen();

    // Clears the whole window to black and draws the picture and a bar `progress` full (0 to 1)
    // into `viewport`, whose width over height is `ratio`. Leaves the window bound, no program
    // current, the viewport set to the picture's, 2D texturing off and blending on.
    void draw(const Viewport& viewport, float ratio, float progress);

private:
    gl::Texture2D picture_;
};

}  // namespace demo
