/*
 * Loads small pictures written on the spot and checks what the image classes make of them. Pixels
 * travel from a file through a DevIL image into a plain vector of packed 32-bit values, and the
 * tests follow that path: channel and row order, conversion from grey and RGB, independence of the
 * copy from its source, and the errors for files that cannot be loaded. DevIL keeps its bound
 * image and its pending errors in state shared by the whole process, so a failed load must leave
 * none of that behind for the next one.
 */
#include <gtest/gtest.h>

#include <IL/il.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pngwriter.h"
#include "support/tempdir.h"
#include "util/devilimage.h"
#include "util/image.h"

// DevIL's PNG reader drops its row-pointer table when libpng gives up on a truncated file: a
// library leak on a path that ends the program anyway. libIL is built without frame pointers,
// so the leak's stack shows only the library. Read by LeakSanitizer in sanitised builds.
extern "C" const char* __lsan_default_suppressions() { return "leak:libIL.so\n"; }

namespace {

using support::PngColour;

// Red goes into the lowest byte, so rgba(1, 2, 3, 4) is 0x04030201. The parameters are unsigned
// because an alpha of 128 or more shifted by 24 would not fit a signed int. Each value must be at
// most 255 or it spills into the next channel.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

// A greyscale JPEG of a horizontal ramp, encoded by DevIL itself.
std::string writeGreyJpeg(const support::TempDir& dir, int width, int height) {
    // This must precede the il calls below, since DevIL has to be initialised before use and this
    // helper does not call ilInit itself.
    util::DevilState::instance();
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
    // The ramp runs from 0 at the left to 255 at the right, in steps of 17 for a width of 16. The
    // width must be at least 2, or the division is by zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(x * 255 / (width - 1));
    ILuint name;
    ilGenImages(1, &name);
    // The calls that follow take no image argument and work on whichever image is bound.
    ilBindImage(name);
    ilTexImage(width, height, 1, 1, IL_LUMINANCE, IL_UNSIGNED_BYTE, grey.data());
    const std::string path = dir.path("grey.jpg");
    const bool saved = ilSaveImage(path.c_str());
    // The image is released before the result is looked at, so a failed save does not leak it.
    ilDeleteImages(1, &name);
    if (!saved) throw std::runtime_error("DevIL could not write " + path);
    return path;
}

}  // namespace

TEST(Image, PngsBecomeRgbaInFileRowOrder) {
    struct Case {
        const char* name;
        int width, height;
        PngColour colour;
        // Samples are listed row by row from the top. In the first case the rows are red, green
        // and blue, so a picture loaded upside down would begin with blue.
        std::vector<std::uint8_t> samples;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"rgba",
         2,
         3,
         PngColour::rgba,
         {255, 0,   0,   255, 255, 0,   0,  128,  //
          0,   255, 0,   255, 0,   255, 0,  0,    //
          0,   0,   255, 255, 10,  20,  30, 40},
         {rgba(255, 0, 0, 255), rgba(255, 0, 0, 128), rgba(0, 255, 0, 255), rgba(0, 255, 0, 0), rgba(0, 0, 255, 255),
          rgba(10, 20, 30, 40)}},
        {"rgb gains opaque alpha",
         3,
         1,
         PngColour::rgb,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {rgba(1, 2, 3, 255), rgba(4, 5, 6, 255), rgba(7, 8, 9, 255)}},
        {"grey spreads to every channel",
         1,
         2,
         PngColour::grey,
         {0, 200},
         {rgba(0, 0, 0, 255), rgba(200, 200, 200, 255)}},
        {"single pixel", 1, 1, PngColour::rgba, {9, 8, 7, 6}, {rgba(9, 8, 7, 6)}},
    };
    support::TempDir dir;
    for (const Case& c : cases) {
        // Every case overwrites the same file, so each load has to read the contents afresh.
        const std::string path = dir.write("picture.png", support::pngBytes(c.width, c.height, c.colour, c.samples));
        const util::Image image(path);
        EXPECT_EQ(image.width(), c.width) << c.name;
        EXPECT_EQ(image.height(), c.height) << c.name;
        EXPECT_EQ(image.pixels(), c.expected) << c.name;
    }

    const util::Image image(dir.write("one.png", support::pngBytes(2, 1, PngColour::rgba, {1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_EQ(image.pixel(1, 0), rgba(5, 6, 7, 8));
    // The arguments are column, row and channel, with 0 for red and 3 for alpha.
    EXPECT_EQ(image.channel(1, 0, 0), 5);
    EXPECT_EQ(image.channel(1, 0, 3), 8);
}

TEST(Image, GreyJpegLoadsAsRgba) {
    support::TempDir dir;
    const util::Image image(writeGreyJpeg(dir, 16, 8));
    // These checks stop the test on failure because the loops below index the pixels by the
    // expected size.
    ASSERT_EQ(image.width(), 16);
    ASSERT_EQ(image.height(), 8);
    ASSERT_EQ(image.pixels().size(), 16u * 8u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Grey must reach all three colour channels alike, whatever the lossy coding did to
            // its value.
            EXPECT_EQ(image.channel(x, y, 0), image.channel(x, y, 1)) << x << "," << y;
            EXPECT_EQ(image.channel(x, y, 0), image.channel(x, y, 2)) << x << "," << y;
            EXPECT_EQ(image.channel(x, y, 3), 255) << x << "," << y;
        }
    // The ramp survives the lossy coding roughly: dark on the left, light on the right.
    EXPECT_LT(image.channel(0, 4, 0), 40);
    EXPECT_GT(image.channel(15, 4, 0), 215);
}

TEST(Image, CopyOutlivesItsDevilImage) {
    support::TempDir dir;
    const std::string path = dir.write("c.png", support::pngBytes(1, 2, PngColour::rgba, {1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<std::uint32_t> copied;
    {
        util::DevilImage devil(path);
        EXPECT_EQ(devil.width(), 1);
        EXPECT_EQ(devil.height(), 2);
        // The picture is one pixel wide with four bytes to a pixel, so byte 4 is the red of the
        // second row.
        EXPECT_EQ(devil.data()[4], 5);
        util::DevilImage moved = std::move(devil);
        // The moved-from object gives up its id and holds 0, so just one object still refers to
        // the picture.
        EXPECT_EQ(devil.id(), 0u);
        const util::Image image(moved);
        copied = image.pixels();
        {
            util::Image survivor(moved);
            // Replacing the DevIL image while the copy is alive shows that the copy holds its own
            // pixels.
            moved = util::DevilImage(dir.write("other.png", support::pngBytes(1, 1, PngColour::grey, {0})));
            EXPECT_EQ(survivor.pixels(), copied);
        }
        EXPECT_EQ(util::Image(moved).pixels(), std::vector<std::uint32_t>{rgba(0, 0, 0, 255)});
    }
    // By now every DevIL image of the test is gone, and the pixels taken from the first one must
    // be unchanged.
    EXPECT_EQ(copied, (std::vector<std::uint32_t>{rgba(1, 2, 3, 4), rgba(5, 6, 7, 8)}));
}

TEST(Image, LoadFailuresNameTheFile) {
    support::TempDir dir;
    const std::string good = dir.write("good.png", support::pngBytes(1, 1, PngColour::rgb, {1, 2, 3}));
    // Fifty bytes take in the 8-byte signature and the 25-byte header chunk, so the size can still
    // be read and the failure comes later, in the picture data.
    const std::string truncated =
        support::pngBytes(4, 4, PngColour::rgb, std::vector<std::uint8_t>(48, 7)).substr(0, 50);
    // The name has a known picture extension, so the refusal has to come from the file type and
    // not from the name.
    std::filesystem::create_directory(dir.path("folder.jpg"));
    // The JPEG entries give their length explicitly because they contain zero bytes, at which a
    // string built from the bare literal would end. In comment.jpg the segment claims 0x48 = 72
    // bytes while the whole file has 6.
    struct Case {
        const char* name;
        std::string path;
        std::string message;  // empty: any message naming the file
    } cases[] = {
        {"missing", dir.path("missing.png"), "devIL : Impossible d'ouvrir " + dir.path("missing.png")},
        {"unknown format", dir.write("notes.xyz", "some notes\n"),
         "devIL : format du fichier " + dir.path("notes.xyz") + " non reconnu"},
        {"folder named jpg", dir.path("folder.jpg"),
         "devIL : Impossible de charger " + dir.path("folder.jpg") + " (not a regular file)"},
        {"device", "/dev/zero", "devIL : Impossible de charger /dev/zero (not a regular file)"},
        {"text named png", dir.write("text.png", "hello, not a picture\n"), ""},
        {"text named jpg", dir.write("text.jpg", "hello, not a picture\n"), ""},
        {"empty png", dir.write("empty.png", ""), ""},
        {"truncated png", dir.write("cut.png", truncated), ""},
        // A comment or application segment whose length ends the file hung DevIL's JPEG reader.
        {"jpeg segment past the end", dir.write("comment.jpg", std::string("\xff\xd8\xff\xfe\x00\x48", 6)), ""},
        {"jpeg app segment past the end", dir.write("app.jpg", std::string("\xff\xd8\xff\xe5\x00\x48", 6)), ""},
        {"found by the fuzzer",
         dir.write("fuzzed.jpg", std::string("\xff\xd8\x00\x10\x4a\x01\x02\x00\x00\x01\x00\x01\x00\x00"
                                             "\xff\xfe\x00\x48\x44\x00\x01\x00\x01\x00\x00\xff\xfe\x00\x48",
                                             29)),
         ""},
    };
    for (const Case& c : cases) {
        try {
            util::Image image(c.path);
            // Getting here means a broken file was accepted; the size is reported to show what was
            // made of it.
            ADD_FAILURE() << c.name << ": loaded a " << image.width() << "x" << image.height() << " image";
        } catch (const util::DevilError& error) {
            const std::string message = error.what();
            // Where the decoder itself gives up, the wording is left open and only the path is
            // required.
            if (c.message.empty())
                EXPECT_NE(message.find(c.path), std::string::npos) << c.name << ": " << message;
            else
                EXPECT_EQ(message, c.message) << c.name;
        }
        // No stale error is left to spoil the next load.
        EXPECT_EQ(util::Image(good).pixels(), std::vector<std::uint32_t>{rgba(1, 2, 3, 255)}) << c.name;
        // DevIL holds an error until it is asked for, so one left over from the failed load would
        // appear here.
        EXPECT_EQ(ilGetError(), static_cast<ILenum>(IL_NO_ERROR)) << c.name;
    }
}
