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

// scripts/contact-sheet.sh over the list `lines`, writing the sheet `out`.
support::RunResult makeSheet(const support::TempDir& dir, const std::string& lines, const std::string& out) {
    const std::string list = dir.write("list.txt", lines);
    return support::runProgram(
        "env", "CONTACT_SHEET_LIST=" + support::shellQuote(list) + " CONTACT_SHEET_OUT=" + support::shellQuote(out) +
                   " bash " + support::shellQuote(std::string(QL_SOURCE_DIR) + "/scripts/contact-sheet.sh"));
}

// A time that is no number of seconds, or a missing label, is refused naming its line, and no
// sheet is written.
TEST(ContactSheet, ListFaultsAreRefusedByLine) {
    // clang-format off
    const struct { std::string lines; std::string message; } cases[] = {
        {"opening-beat16.png abc opening\n", ":1: the time after opening-beat16.png is not seconds such as 22.04: 'abc'"},
        {"# a comment\nopening-beat16.png -5 opening\n", ":2: the time after opening-beat16.png is not seconds such as 22.04: '-5'"},
        {"opening-beat16.png 1e300 opening\n", ":1: the time after opening-beat16.png is not seconds such as 22.04: '1e300'"},
        {"opening-beat16.png\n", ":1: the time after opening-beat16.png is not seconds such as 22.04: ''"},
        {"opening-beat16.png 9.0 opening\nstreet-beat40.png 22.04\n", ":2: no label after the time 22.04"},
        {"opening-beat16.png 9.0\t \n", ":1: no label after the time 9.0"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const support::TempDir dir;
        const std::string out = dir.path("sheet.png");
        const auto run = makeSheet(dir, c.lines, out);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.output, "contact-sheet: " + dir.path("list.txt") + c.message + "\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.folder()), {}), 1) << "only the list is left";
    }
}

// A label is drawn as it is written: "%{pts}" is not the frame's time ffmpeg would put there.
TEST(ContactSheet, LabelIsDrawnAsWritten) {
    const support::TempDir dir;
    ASSERT_EQ(makeSheet(dir, "opening-beat16.png 9.0 %{pts}\n", dir.path("written.png")).status, 0);
    ASSERT_EQ(makeSheet(dir, "opening-beat16.png 9.0 0.000000\n", dir.path("expanded.png")).status, 0);
    const support::Picture written = support::readPicture(dir.path("written.png"));
    const support::Picture expanded = support::readPicture(dir.path("expanded.png"));
    ASSERT_EQ(written.width, GAP + PER_ROW * (THUMB_WIDTH + GAP));
    const int labelTop = GAP + THUMB_HEIGHT - LABEL_ROWS;
    EXPECT_GT(support::compare(crop(written, GAP, labelTop, THUMB_WIDTH, LABEL_ROWS),
                               crop(expanded, GAP, labelTop, THUMB_WIDTH, LABEL_ROWS))
                  .meanMax,
              1.0);
}

}  // namespace
