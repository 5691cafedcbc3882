// The README's contact sheet shows the golden frames it lists (docs/contact-sheet.txt), which the
// capture tests hold equal to what the build renders: a picture change that regenerates golden
// frames without `make contact-sheet` fails here.
#include <gtest/gtest.h>

#include "apprunner.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layout scripts/contact-sheet.sh asks ffmpeg for: 320 x 180 thumbnails, four to a row, 4
// pixels apart and from the edges; the label sits in the bottom 30 rows.
constexpr int THUMB_WIDTH = 320;
constexpr int THUMB_HEIGHT = 180;
constexpr int GAP = 4;
constexpr int PER_ROW = 4;
constexpr int LABEL_ROWS = 30;

// The golden frames named by the list, in order.
std::vector<std::string> listedFrames() {
    std::ifstream in(fs::path(QL_SOURCE_DIR) / "docs/contact-sheet.txt");
    std::vector<std::string> frames;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string file;
        if (words >> file && file[0] != '#') frames.push_back(file);
    }
    return frames;
}

// The part of `sheet` of that size whose top left corner is (x0, y0).
support::Picture crop(const support::Picture& sheet, int x0, int y0, int width, int height) {
    support::Picture part{width, height, {}};
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = sheet.at(x0, y0 + y);
        part.rgb.insert(part.rgb.end(), row, row + 3 * width);
    }
    return part;
}

// `picture` at half size, each pixel the mean of four.
support::Picture halved(const support::Picture& picture) {
    support::Picture half{picture.width / 2, picture.height / 2, {}};
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int sum = picture.at(2 * x, 2 * y)[c] + picture.at(2 * x + 1, 2 * y)[c] +
                                picture.at(2 * x, 2 * y + 1)[c] + picture.at(2 * x + 1, 2 * y + 1)[c];
                half.rgb.push_back(static_cast<unsigned char>((sum + 2) / 4));
            }
        }
    }
    return half;
}

TEST(ContactSheet, ShowsTheGoldenFramesItLists) {
    const std::vector<std::string> frames = listedFrames();
    ASSERT_FALSE(frames.empty());
    const support::Picture sheet = support::readPicture(fs::path(QL_SOURCE_DIR) / "docs/contact-sheet.png");
    const int rows = (static_cast<int>(frames.size()) + PER_ROW - 1) / PER_ROW;
    ASSERT_EQ(sheet.width, GAP + PER_ROW * (THUMB_WIDTH + GAP));
    ASSERT_EQ(sheet.height, GAP + rows * (THUMB_HEIGHT + GAP)) << "a section more or less: run make contact-sheet";
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(frames[k]);
        const support::Picture golden = support::readPicture(fs::path(QL_SOURCE_DIR) / "tests/demo/golden" / frames[k]);
        ASSERT_EQ(golden.width, 2 * THUMB_WIDTH);
        ASSERT_EQ(golden.height, 2 * THUMB_HEIGHT);
        const int x0 = GAP + static_cast<int>(k % PER_ROW) * (THUMB_WIDTH + GAP);
        const int y0 = GAP + static_cast<int>(k / PER_ROW) * (THUMB_HEIGHT + GAP);
        const int height = THUMB_HEIGHT - LABEL_ROWS;
        const support::Difference d =
            support::compare(crop(sheet, x0, y0, THUMB_WIDTH, height), crop(halved(golden), 0, 0, THUMB_WIDTH, height));
        EXPECT_LT(d.meanMax, 3.0) << "thumbnail " << k << " is not its golden frame: run make contact-sheet";
        EXPECT_LT(d.strongShare, 0.01) << "thumbnail " << k << " is not its golden frame: run make contact-sheet";
    }
}

}  // namespace
