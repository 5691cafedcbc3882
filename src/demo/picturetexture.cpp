// loadPictureTexture: DevIL decoding to 8-bit RGBA, first file row first, then the upload.
#include "demo/picturetexture.h"

#include <IL/il.h>

#include "util/error.h"

namespace demo {

gl::Texture2D loadPictureTexture(const std::string& filename, gl::Filter minFilter, gl::Filter magFilter,
                                 gl::Wrap wrap, bool mipmaps) {
    gl::Texture2D texture(gl::IFormat::RGBA);
    texture.setMinFilter(minFilter);
    texture.setMagFilter(magFilter);
    texture.setWrapS(wrap);
    texture.setWrapT(wrap);

    ILuint image = ilGenImage();
    ilBindImage(image);
    const bool loaded = ilLoadImage(filename.c_str()) == IL_TRUE && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
    // DevIL queues its errors; drain them so the next load starts clean.
    ILenum error = IL_NO_ERROR;
    for (ILenum e; (e = ilGetError()) != IL_NO_ERROR;)
        if (error == IL_NO_ERROR)
            error = e;
    if (!loaded) {
        ilDeleteImage(image);
        throw util::Error("Cannot load picture " + filename + " (DevIL error " + std::to_string(error) + ")");
    }
    texture.setImage(0, ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT), gl::Format::RGBA,
                     gl::Type::UNSIGNED_BYTE, ilGetData(), mipmaps);
    ilDeleteImage(image);
    return texture;
}

}  // namespace demo
