// Textures against the real GL: the enumeration tables as GL reads them back, uploads and
// re-uploads seen through glGetTexImage, filtering and wrapping seen in drawn pixels, mipmaps,
// and pictures loaded from files written here.
#include "gl/texture2d.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gl/cpubuffer.h"
#include "gl/fbo.h"
#include "gl/glerror.h"
#include "gl/shaderprogram.h"
#include "gl/texture1d.h"
#include "gl/texture3d.h"
#include "support/glwindow.h"
#include "support/tempdir.h"
#include "util/devilimage.h"

namespace {

using gl::Filter;
using gl::Format;
using gl::IFormat;
using gl::Texture2D;
using gl::Type;
using gl::Wrap;
using support::GLWindow;
using support::RGBA;

// The GL context keeps its state between calls, so SetUp brings bindings, matrices and pixel
// packing to known values and the tests need not depend on what ran before. The helpers read
// results back through GL itself, not from the values the texture objects record.
class TextureTest : public support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Framebuffer and program are reset with raw GL calls that the wrapper classes do not see.
        // The two forget calls below belong with them, so that neither class goes on relying on a
        // binding it made earlier.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glUseProgram(0);
        gl::FBO::forgetBinding();
        gl::ShaderProgram::forgetCurrent();
        glActiveTexture(GL_TEXTURE0);
        // With both matrices at identity, vertices from -1 to 1 span the whole viewport, which
        // drawAndSample counts on.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        // The test arrays have no padding between rows. Under GL's default alignment of 4, a row
        // of two RGB byte pixels would be taken as 8 bytes instead of 6, and the second row would
        // start in the wrong place.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }

    void TearDown() override { glDisable(GL_TEXTURE_2D); }

    // GL answers for whichever texture is bound to the target, so the texture is bound first. It
    // stays bound afterwards.
    static GLint parameter(const gl::Texture& texture, GLenum name) {
        texture.bind();
        GLint value = 0;
        glGetTexParameteriv(texture.getTarget(), name, &value);
        return value;
    }

    // A level that was never specified reports a width of 0, which lets the option tests tell that
    // no mipmaps were made.
    static GLint levelParameter(const gl::Texture& texture, int level, GLenum name) {
        texture.bind();
        GLint value = 0;
        glGetTexLevelParameteriv(texture.getTarget(), level, name, &value);
        return value;
    }

    // The count is in texels and must cover the whole level, because getImage is handed a bare
    // pointer and no length. Each texel takes four floats, so texel i starts at index 4 * i; index
    // 12 is the red of texel 3.
    static std::vector<float> texels(const gl::Texture& texture, int level, int count) {
        std::vector<float> values(static_cast<size_t>(count) * 4);
        texture.getImage(level, Format::RGBA, Type::FLOAT, values.data());
        return values;
    }

    // Draws the texture over the whole window with texture coordinates s in [s0, s1] and reads
    // the pixel at horizontal fraction `at` of the window.
    RGBA drawAndSample(const Texture2D& texture, float s0, float s1, float at) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        texture.bind();
        glEnable(GL_TEXTURE_2D);
        // GL_REPLACE takes the texture's colour as it is; the default mode would multiply it by
        // the current vertex colour.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        // Only s varies, from left to right; t stays at 0.5, the middle of the picture. The pixel
        // read back therefore shows the texture at about s0 + (s1 - s0) * at.
        glTexCoord2f(s0, 0.5f);
        glVertex2f(-1, -1);
        glTexCoord2f(s1, 0.5f);
        glVertex2f(1, -1);
        glTexCoord2f(s1, 0.5f);
        glVertex2f(1, 1);
        glTexCoord2f(s0, 0.5f);
        glVertex2f(-1, 1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        // The fraction must stay below 1, since 1 would give a column just past the right edge.
        return GLWindow::readPixel(static_cast<int>(at * window().width()), window().height() / 2);
    }

    // This only builds a path. The file exists once a test has written it, and the missing-file
    // test depends on that.
    std::filesystem::path scratch(const std::string& name) const { return scratch_.folder() / name; }

private:
    // GoogleTest constructs a new fixture for each test, so each test gets its own TempDir object.
    support::TempDir scratch_;
};

TEST_F(TextureTest, NewTextureHasNoSizeNearestFilteringAndEdgeClamping) {
    Texture2D texture(IFormat::RGBA16F);
    EXPECT_NE(0u, texture.getId());
    EXPECT_EQ(static_cast<GLenum>(GL_TEXTURE_2D), texture.getTarget());
    EXPECT_EQ(0, texture.width());
    EXPECT_EQ(0, texture.height());
    EXPECT_EQ(0, texture.depth());
    // GL's own defaults differ: a mipmapped minifying filter, linear magnification and repeat
    // wrapping. These expectations hold only if the texture class sets the parameters itself.
    EXPECT_EQ(GL_NEAREST, parameter(texture, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_NEAREST, parameter(texture, GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, parameter(texture, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_CLAMP_TO_EDGE, parameter(texture, GL_TEXTURE_WRAP_T));
}

TEST_F(TextureTest, FilterAndWrapSettersReachGL) {
    const std::pair<Filter, GLint> filters[] = {
        {Filter::NEAREST, GL_NEAREST},
        {Filter::LINEAR, GL_LINEAR},
        {Filter::NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {Filter::NEAREST_MIPMAP_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
        {Filter::LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
        {Filter::LINEAR_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
    };
    const std::pair<Wrap, GLint> wraps[] = {
        {Wrap::CLAMP, GL_CLAMP},
        {Wrap::CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {Wrap::REPEAT, GL_REPEAT},
        {Wrap::CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER},
        {Wrap::MIRRORED_REPEAT, GL_MIRRORED_REPEAT},
    };
    // One texture serves all the rows, so every setter call has to replace the value left by the
    // row before it.
    Texture2D texture(IFormat::RGBA);
    for (auto [filter, expected] : filters) {
        texture.setMinFilter(filter);
        EXPECT_EQ(expected, parameter(texture, GL_TEXTURE_MIN_FILTER)) << "filter " << int(filter);
    }
    // Magnification has no mipmap modes. GL accepts only NEAREST and LINEAR here, so the table
    // above is not run through this setter.
    texture.setMagFilter(Filter::LINEAR);
    EXPECT_EQ(GL_LINEAR, parameter(texture, GL_TEXTURE_MAG_FILTER));
    for (auto [wrap, expected] : wraps) {
        texture.setWrapS(wrap);
        texture.setWrapT(wrap);
        EXPECT_EQ(expected, parameter(texture, GL_TEXTURE_WRAP_S)) << "wrap " << int(wrap);
        EXPECT_EQ(expected, parameter(texture, GL_TEXTURE_WRAP_T)) << "wrap " << int(wrap);
    }
    // GL keeps an error until it is asked for, so a single check at the end also covers the
    // setters called in the loops.
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(TextureTest, InternalFormatIsTheOneChosenAtConstruction) {
    const std::pair<IFormat, GLint> cases[] = {
        {IFormat::LUMINANCE, GL_LUMINANCE},
        {IFormat::LUMINANCE16F, GL_LUMINANCE16F_ARB},
        {IFormat::LUMINANCE32F, GL_LUMINANCE32F_ARB},
        {IFormat::RGB, GL_RGB},
        {IFormat::RGB16F, GL_RGB16F_ARB},
        {IFormat::RGB32F, GL_RGB32F_ARB},
        {IFormat::RGBA, GL_RGBA},
        {IFormat::RGBA16F, GL_RGBA16F_ARB},
        {IFormat::RGBA32F, GL_RGBA32F_ARB},
    };
    for (auto [iformat, expected] : cases) {
        Texture2D texture(iformat);
        EXPECT_EQ(iformat, texture.iformat());
        // A level has to be specified before GL can report the internal format chosen for it. No
        // pixel data is given, as the contents play no part.
        texture.setImage({.width = 2, .height = 2});
        EXPECT_EQ(expected, levelParameter(texture, 0, GL_TEXTURE_INTERNAL_FORMAT)) << "iformat " << int(iformat);
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// One pixel given in each client layout and component type, read back as float RGBA.
struct UploadCase {
    const char* name;
    Format format;
    Type type;
    // These are the bytes exactly as they lie in client memory, in the component order that format
    // declares.
    std::vector<std::uint8_t> bytes;
    // This is always in RGBA order, whatever the client layout was.
    RGBA expected;
};

// Copies the values in the machine's own byte order, which is how GL reads client memory by
// default. Callers name T explicitly, because bare integer literals would deduce int and give four
// bytes per component.
template <class T>
std::vector<std::uint8_t> bytesOf(std::initializer_list<T> values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

TEST_F(TextureTest, ClientFormatsAndTypesAreReadAsDeclared) {
    using enum Format;
    using enum Type;
    // Integer components are scaled so that their largest value becomes 1: 51 / 255 is 0.2 and 102
    // / 255 is 0.4. The same four bytes stand in the RGBA and BGRA rows, so red and blue trade
    // places between them. A layout without alpha reads back alpha 1, and luminance fills red,
    // green and blue alike.
    const UploadCase cases[] = {
        {"RGBA bytes", RGBA, UNSIGNED_BYTE, {255, 0, 51, 102}, {1, 0, 0.2f, 0.4f}},
        {"BGRA bytes", BGRA, UNSIGNED_BYTE, {255, 0, 51, 102}, {0.2f, 0, 1, 0.4f}},
        {"RGB bytes", RGB, UNSIGNED_BYTE, {0, 255, 51}, {0, 1, 0.2f, 1}},
        {"BGR bytes", BGR, UNSIGNED_BYTE, {0, 255, 51}, {0.2f, 1, 0, 1}},
        {"luminance bytes", LUMINANCE, UNSIGNED_BYTE, {51}, {0.2f, 0.2f, 0.2f, 1}},
        {"signed bytes", RGBA, BYTE, bytesOf<std::int8_t>({127, 0, 127, 127}), {1, 0, 1, 1}},
        {"unsigned shorts", RGBA, UNSIGNED_SHORT, bytesOf<std::uint16_t>({65535, 0, 0, 65535}), {1, 0, 0, 1}},
        {"shorts", RGBA, SHORT, bytesOf<std::int16_t>({0, 32767, 0, 32767}), {0, 1, 0, 1}},
        {"unsigned ints", RGBA, UNSIGNED_INT, bytesOf<std::uint32_t>({0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}), {0, 0, 1, 1}},
        {"ints", RGBA, INT, bytesOf<std::int32_t>({0x7FFFFFFF, 0, 0, 0x7FFFFFFF}), {1, 0, 0, 1}},
        {"floats", RGBA, FLOAT, bytesOf<float>({2.5f, -1.0f, 0.5f, 1.0f}), {2.5f, -1.0f, 0.5f, 1.0f}},
    };
    for (const UploadCase& c : cases) {
        // A float internal format stores values outside 0 to 1, so the 2.5 and -1 of the last row
        // come back unclamped.
        Texture2D texture(IFormat::RGBA32F);
        texture.setImage({.width = 1, .height = 1, .format = c.format, .type = c.type, .data = c.bytes.data()});
        std::vector<float> got = texels(texture, 0, 1);
        // The type needs its namespace here, because the using enum above brings in an enumerator
        // called RGBA that hides the alias.
        const support::RGBA p{got[0], got[1], got[2], got[3]};
        // Older GL rules convert a signed byte c as (2c + 1) / 255, which makes 0 come out as 1 /
        // 255 and not exactly 0.
        const float tolerance = 1.0f / 255;
        EXPECT_NEAR(c.expected.r, p.r, tolerance) << c.name << " got " << toString(p);
        EXPECT_NEAR(c.expected.g, p.g, tolerance) << c.name << " got " << toString(p);
        EXPECT_NEAR(c.expected.b, p.b, tolerance) << c.name << " got " << toString(p);
        EXPECT_NEAR(c.expected.a, p.a, tolerance) << c.name << " got " << toString(p);
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(TextureTest, RespecifyingReplacesContentsAndRecordsOnlyLevelZerosSize) {
    Texture2D texture(IFormat::RGBA16F);
    // Each texel repeats one number in all four components, so any single float read back tells
    // which texel and which upload it came from.
    const float first[4 * 4] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    const float second[4 * 4] = {5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8};
    // Only the component type is named. The arrays hold four floats per texel and so depend on
    // RGBA being the default format.
    texture.setImage({.width = 2, .height = 2, .type = Type::FLOAT, .data = first});
    texture.setImage({.width = 2, .height = 2, .type = Type::FLOAT, .data = second});
    EXPECT_FLOAT_EQ(5, texels(texture, 0, 4)[0]);
    EXPECT_FLOAT_EQ(8, texels(texture, 0, 4)[12]);

    // A smaller level of the same size as the recorded one is a level of its own.
    texture.setImage({.level = 1, .width = 2, .height = 2, .type = Type::FLOAT, .data = first});
    EXPECT_FLOAT_EQ(5, texels(texture, 0, 4)[0]) << "level 0 was overwritten";
    EXPECT_EQ(2, levelParameter(texture, 1, GL_TEXTURE_WIDTH));
    EXPECT_EQ(2, texture.width());

    // 4 x 1 has as many texels as 2 x 2, so the new shape must be noticed from width and height,
    // not from the texel count.
    texture.setImage({.width = 4, .height = 1, .type = Type::FLOAT, .data = first});
    EXPECT_EQ(4, texture.width());
    EXPECT_EQ(1, texture.height());
    EXPECT_EQ(1, texture.depth());
    EXPECT_EQ(4, levelParameter(texture, 0, GL_TEXTURE_WIDTH));
    EXPECT_EQ(1, levelParameter(texture, 0, GL_TEXTURE_HEIGHT));
    EXPECT_FLOAT_EQ(4, texels(texture, 0, 4)[12]);

    // A sub-image changes a rectangle and keeps the recorded size.
    const float patch[4] = {9, 9, 9, 9};
    // The rectangle starts at x = 2, y = 0 and is 1 x 1, so it covers floats 8 to 11. Texels 1 and
    // 3 on either side must keep their 2 and 4.
    texture.setSubImage(0, 2, 0, 1, 1, Format::RGBA, Type::FLOAT, patch);
    std::vector<float> got = texels(texture, 0, 4);
    EXPECT_FLOAT_EQ(2, got[4]);
    EXPECT_FLOAT_EQ(9, got[8]);
    EXPECT_FLOAT_EQ(4, got[12]);
    EXPECT_EQ(4, texture.width());
    EXPECT_EQ(1, texture.height());
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(TextureTest, MipmapsAreBuiltForEveryLevelAndAverageThePicture) {
    // A 4 x 4 checkerboard of black and white.
    std::vector<std::uint8_t> checker;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Eight of the sixteen texels are white and eight black, so any even average of the
            // whole picture is one half.
            std::uint8_t v = (x + y) % 2 ? 255 : 0;
            checker.insert(checker.end(), {v, v, v, 255});
        }
    Texture2D texture(IFormat::RGBA);
    // The level of 5 is given on purpose along with mipmaps. The checks below expect the picture
    // at level 0 all the same, with the chain 4, 2, 1 built from there and the size recorded.
    texture.setImage({.level = 5, .width = 4, .height = 4, .data = checker.data(), .mipmaps = true});
    EXPECT_EQ(4, texture.width());
    EXPECT_EQ(4, texture.height());
    EXPECT_EQ(2, levelParameter(texture, 1, GL_TEXTURE_WIDTH));
    EXPECT_EQ(1, levelParameter(texture, 2, GL_TEXTURE_WIDTH));
    // Eight bits cannot hold one half exactly; the nearest values are 127 / 255 and 128 / 255,
    // both inside the tolerance.
    EXPECT_NEAR(0.5f, texels(texture, 2, 1)[0], 1.0f / 255);

    // Drawn 64 times smaller than its size, a mip-mapped checkerboard is grey.
    texture.setMinFilter(Filter::LINEAR_MIPMAP_LINEAR);
    // The window spans 64 * 4 = 256 texels in s, and GL picks the level from the texels stepped
    // per pixel. In a window 64 pixels wide that is 4 texels, and log2(4) selects level 2, the
    // single grey texel.
    RGBA p = drawAndSample(texture, 0, 64, 0.5f);
    EXPECT_NEAR(0.5f, p.r, 2.0f / 255) << toString(p);
}

TEST_F(TextureTest, FilteringAndWrappingShowInTheDrawnPicture) {
    // Two texels, black then white; the window spans texture coordinates s0..s1.
    const std::uint8_t texelsBW[] = {0, 0, 0, 255, 255, 255, 255, 255};
    struct Case {
        const char* name;
        Filter mag;
        Wrap wrap;
        // These are handed to drawAndSample unchanged.
        float s0, s1, at;
        float expected;
    };
    // At 0.6 of a span from 0 to 2, s is 1.2. Clamping stays on the last texel, white; repeating
    // gives 0.2, black; mirroring folds back to 0.8, white. At 0.9, s is 1.8, which mirrors to
    // 0.2, black. With linear filtering, s = 0.5 lies midway between the texel centres 0.25 and
    // 0.75, hence one half.
    const Case cases[] = {
        {"nearest at the seam", Filter::NEAREST, Wrap::CLAMP_TO_EDGE, 0, 1, 0.52f, 1.0f},
        {"linear at the seam", Filter::LINEAR, Wrap::CLAMP_TO_EDGE, 0, 1, 0.5f, 0.5f},
        {"clamped beyond the edge", Filter::NEAREST, Wrap::CLAMP_TO_EDGE, 0, 2, 0.6f, 1.0f},
        {"repeated beyond the edge", Filter::NEAREST, Wrap::REPEAT, 0, 2, 0.6f, 0.0f},
        {"mirrored beyond the edge", Filter::NEAREST, Wrap::MIRRORED_REPEAT, 0, 2, 0.6f, 1.0f},
        {"mirrored further", Filter::NEAREST, Wrap::MIRRORED_REPEAT, 0, 2, 0.9f, 0.0f},
    };
    Texture2D texture(IFormat::RGBA);
    texture.setImage({.width = 2, .height = 1, .data = texelsBW});
    for (const Case& c : cases) {
        // Two texels are stretched over many pixels, so the magnifying filter decides the result
        // and the minifying one is left alone.
        texture.setMagFilter(c.mag);
        texture.setWrapS(c.wrap);
        RGBA p = drawAndSample(texture, c.s0, c.s1, c.at);
        // The sampled pixel's centre lies slightly right of the seam. In a window 64 pixels wide
        // it is at 32.5 / 64, where linear filtering gives about 0.516 and not 0.5.
        EXPECT_NEAR(c.expected, p.r, 0.06f) << c.name << " got " << toString(p);
    }
}

TEST_F(TextureTest, OneAndThreeDimensionalTexturesRecordTheirSize) {
    // Eight RGBA texels: the first four use 1 as their bright value, the last four 2. Red alone
    // then shows which half a texel came from.
    const float values[2 * 2 * 2 * 4] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1,
                                         2, 0, 0, 1, 0, 2, 0, 1, 0, 0, 2, 1, 2, 2, 2, 1};
    gl::Texture1D line(IFormat::RGBA32F);
    EXPECT_EQ(static_cast<GLenum>(GL_TEXTURE_1D), line.getTarget());
    line.setImage(0, 4, Format::RGBA, Type::FLOAT, values);
    EXPECT_EQ(4, line.width());
    EXPECT_EQ(1, line.height());
    EXPECT_EQ(1, line.depth());
    // Texel 3 is overwritten with the fifth one of the array, which begins at float 16, so its red
    // goes from 1 to 2 while texel 2 keeps 0.
    line.setSubImage(0, 3, 1, Format::RGBA, Type::FLOAT, values + 16);
    std::vector<float> got = texels(line, 0, 4);
    EXPECT_FLOAT_EQ(0, got[8]);
    EXPECT_FLOAT_EQ(2, got[12]);

    gl::Texture3D volume(IFormat::RGBA32F);
    EXPECT_EQ(static_cast<GLenum>(GL_TEXTURE_3D), volume.getTarget());
    volume.setImage(0, 2, 2, 2, Format::RGBA, Type::FLOAT, values);
    EXPECT_EQ(2, volume.width());
    EXPECT_EQ(2, volume.height());
    EXPECT_EQ(2, volume.depth());
    // Offsets and sizes are all 1, so this touches the texel at (1, 1, 1). With x running fastest
    // its index is 1 + 2 + 4 = 7, float 28, where red drops from 2 to 1. Float 16 is the first
    // texel of the second slice and stays 2.
    volume.setSubImage(0, 1, 1, 1, 1, 1, 1, Format::RGBA, Type::FLOAT, values);
    got = texels(volume, 0, 8);
    EXPECT_FLOAT_EQ(2, got[16]);
    EXPECT_FLOAT_EQ(1, got[28]) << "the last texel was replaced by the first";
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(TextureTest, MovedTextureKeepsItsNameAndTheSourceIsEmpty) {
    Texture2D texture(IFormat::RGBA);
    const std::uint8_t texel[] = {1, 2, 3, 4};
    texture.setImage({.width = 1, .height = 1, .data = texel});
    // The name is kept before the move, because the source reports 0 afterwards.
    const GLuint id = texture.getId();
    Texture2D moved(std::move(texture));
    EXPECT_EQ(0u, texture.getId());
    EXPECT_EQ(0, texture.width());
    EXPECT_EQ(id, moved.getId());
    EXPECT_EQ(1, moved.width());
    EXPECT_TRUE(glIsTexture(id));

    Texture2D other(IFormat::RGBA);
    const GLuint otherId = other.getId();
    // Assigning over a live texture has two duties: take over the source's name and release the
    // one held until now.
    other = std::move(moved);
    EXPECT_EQ(id, other.getId());
    EXPECT_FALSE(glIsTexture(otherId)) << "the replaced texture's name must be deleted";
}

// A binary PPM (P6): rows top first, as DevIL keeps them.
void writePpm(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
    // Binary mode matters because a text stream may translate newlines on some platforms, which
    // would change pixel bytes equal to 10.
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    // The caller must supply width * height * 3 bytes; the header is written from the arguments
    // without comparing them to the data.
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

TEST_F(TextureTest, LoadTextureUploadsThePictureFirstRowFirst) {
    const auto path = scratch("rows.ppm");
    // 2 x 2: red, green on the first row; blue, white on the second.
    writePpm(path, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    // No filters are given, so the linear ones checked below are what loadTexture picks when
    // mipmaps are requested.
    Texture2D texture = gl::loadTexture(path.string(), {.wrap = Wrap::REPEAT, .mipmaps = true});
    EXPECT_EQ(2, texture.width());
    EXPECT_EQ(2, texture.height());
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, parameter(texture, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_LINEAR, parameter(texture, GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_REPEAT, parameter(texture, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_REPEAT, parameter(texture, GL_TEXTURE_WRAP_T));
    EXPECT_EQ(1, levelParameter(texture, 1, GL_TEXTURE_WIDTH)) << "mipmaps were asked for";

    std::vector<float> got = texels(texture, 0, 4);
    // The rows are expected in file order, without a flip: texel 0 is the red one that opens the
    // file. PPM has no alpha, so it reads as 1. Exact comparison works because 0 and 255 convert
    // exactly to 0 and 1.
    const RGBA expected[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expected[i].r, got[4 * i]) << "texel " << i;
        EXPECT_FLOAT_EQ(expected[i].g, got[4 * i + 1]) << "texel " << i;
        EXPECT_FLOAT_EQ(expected[i].b, got[4 * i + 2]) << "texel " << i;
        EXPECT_FLOAT_EQ(expected[i].a, got[4 * i + 3]) << "texel " << i;
    }
}

TEST_F(TextureTest, LoadTextureOptionsLeaveOutWhatTheirDefaultsSay) {
    // Each row: the options as a caller writes them, and the filters and wrapping GL holds.
    const auto path = scratch("options.ppm");
    // Twelve bytes make 2 x 2 pixels of three components. The grey itself is never checked.
    writePpm(path, 2, 2, std::vector<std::uint8_t>(12, 128));
    struct Case {
        const char* name;
        gl::TextureOptions options;
        // Level 1 of a 2 x 2 picture is 1 wide if mipmaps were built, and reads 0 if the level was
        // never specified.
        GLint minFilter, magFilter, wrap, levelOneWidth;
    };
    // The default minifying filter follows the mipmaps option: plain linear without it, linear
    // between levels with it. A filter named by the caller takes precedence, as the third row
    // shows.
    const Case cases[] = {
        {"nothing", {}, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, 0},
        {"mipmaps", {.mipmaps = true}, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, 1},
        {"a filter of its own with mipmaps",
         {.minFilter = Filter::NEAREST_MIPMAP_NEAREST, .magFilter = Filter::NEAREST, .mipmaps = true},
         GL_NEAREST_MIPMAP_NEAREST,
         GL_NEAREST,
         GL_CLAMP_TO_EDGE,
         1},
        {"wrap only", {.wrap = Wrap::MIRRORED_REPEAT}, GL_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT, 0},
    };
    for (const Case& c : cases) {
        const Texture2D texture = gl::loadTexture(path.string(), c.options);
        EXPECT_EQ(c.minFilter, parameter(texture, GL_TEXTURE_MIN_FILTER)) << c.name;
        EXPECT_EQ(c.magFilter, parameter(texture, GL_TEXTURE_MAG_FILTER)) << c.name;
        EXPECT_EQ(c.wrap, parameter(texture, GL_TEXTURE_WRAP_S)) << c.name;
        EXPECT_EQ(c.wrap, parameter(texture, GL_TEXTURE_WRAP_T)) << c.name;
        EXPECT_EQ(c.levelOneWidth, levelParameter(texture, 1, GL_TEXTURE_WIDTH)) << c.name;
    }
}

TEST_F(TextureTest, LoadTextureOfAMissingFileNamesIt) {
    const std::string missing = scratch("absent.png").string();
    try {
        gl::loadTexture(missing, {.minFilter = Filter::NEAREST, .magFilter = Filter::NEAREST, .wrap = Wrap::CLAMP});
        // Reached only if loadTexture returns normally. An exception of another type passes the
        // handler below and fails the test as well.
        FAIL() << "loaded a missing file";
    } catch (const util::DevilError& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find(missing)) << e.what();
    }
}

TEST_F(TextureTest, CPUBufferMakesATransferReadClientMemory) {
    // A pixel buffer object left on the unpack point would take the pointer as an offset.
    GLuint pbo = 0;
    glGenBuffers(1, &pbo);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo);
    // Zeros differ from every byte expected below, so a transfer that read this buffer object
    // would show up in the result.
    const std::uint8_t stale[4] = {0, 0, 0, 0};
    glBufferData(GL_PIXEL_UNPACK_BUFFER, sizeof stale, stale, GL_STATIC_DRAW);

    std::uint8_t memory[8] = {9, 9, 9, 9, 10, 20, 30, 40};
    gl::CPUBuffer buffer(memory);
    Texture2D texture(IFormat::RGBA);
    // Binding has to take the pixel buffer object off the unpack point before setImage runs, so
    // that the pointer is read as an address.
    buffer.bind(GL_PIXEL_UNPACK_BUFFER);
    // An offset of 4 skips the four 9s, so the texel uploaded is 10, 20, 30, 40.
    texture.setImage({.width = 1, .height = 1, .data = buffer.pointer(4)});
    buffer.unbind(GL_PIXEL_UNPACK_BUFFER);
    // Starting from -1 keeps a query that wrote nothing from passing as the expected 0.
    GLint bound = -1;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);
    std::uint8_t got[4] = {};
    texture.getImage(0, Format::RGBA, Type::UNSIGNED_BYTE, got);
    EXPECT_EQ(10, got[0]);
    EXPECT_EQ(40, got[3]);
    glDeleteBuffers(1, &pbo);

    // GL_TEXTURE_2D is a texture target, and bind is expected to report it by throwing.
    EXPECT_THROW(buffer.bind(GL_TEXTURE_2D), gl::GLError) << "not a buffer binding point";
}

}  // namespace
