// Loads a picture file (JPEG, PNG) through DevIL into an RGBA texture with the given filters
// and wrapping, so that the driver and the font can fill their textures; a file that cannot be
// read or decoded is an error naming it.
#pragma once

#include <string>

#include "gl/texture2d.h"

namespace demo {

gl::Texture2D loadPictureTexture(const std::string& filename, gl::Filter minFilter, gl::Filter magFilter,
                                 gl::Wrap wrap, bool mipmaps);

}  // namespace demo
