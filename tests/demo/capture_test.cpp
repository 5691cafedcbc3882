// The application as a user runs it: frame-exact captures of the sections compared with golden
// frames, the end of the run, capture determinism, the letterbox bars of captured windows, the
// video with its sound, and the errors of an unwritable capture path and of missing or broken
// data files.
//
// Golden frames live in tests/demo/golden/. After a deliberate change of the picture, rebuild
// and regenerate them with
//   cd build && QL_UPDATE_GOLDEN=1 xvfb-run -a -s "-screen 0 1280x720x24 -noreset"
//     tests/test_demo --gtest_filter='*Capture.*GoldenFrames'
// (one command line), then look at the new PNGs before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo/apprunner.h"
#include "support/oggfixture.h"
#include "support/smalldisk.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using support::Picture;

constexpr double BEAT = 60.0 / 110.0;

std::string frameName(long long n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06lld.png", n);
    return name;
}

// Captures frames first..last (at 60 fps) of a windowed run into the scratch folder `dir`.
fs::path capture(const support::TempDir& dir, long long first, long long last, const std::string& extra = "",
                 const std::string& xvfb = "") {
    const fs::path& folder = dir.folder();
    char span[96];
    std::snprintf(span, sizeof span, "-from %.9f -to %.9f", (first - 0.25) / 60.0, (last + 0.5) / 60.0);
    const auto run = support::runProgram(
        support::ql01(), "-nf " + extra + " " + span + " -capture " + support::shellQuote(folder.string()), xvfb);
    EXPECT_EQ(run.status, 0) << run.output;
    return folder;
}

// Captures the frame nearest to demo beat `beatNumber` at 640 x 360 and compares it with the
// golden frame `golden`, or rewrites that file when QL_UPDATE_GOLDEN is set.
void matchGoldenFrame(const std::string& golden, double beatNumber) {
    const auto n = static_cast<long long>(std::llround(beatNumber * BEAT * 60));
    const support::TempDir dir;
    const fs::path folder = capture(dir, n, n, "-w 640 -h 360");
    const Picture got = support::readPicture(folder / frameName(n));
    ASSERT_EQ(got.width, 640) << "frame " << n << " missing";
    const fs::path file = fs::path(QL_SOURCE_DIR) / "tests/demo/golden" / golden;
    if (std::getenv("QL_UPDATE_GOLDEN") != nullptr) {
        support::writePicture(got, file);
        return;
    }
    const support::Difference d = support::compare(got, support::readPicture(file));
    EXPECT_LT(d.meanMax, 3.0) << "beat " << beatNumber << " against " << file;
    EXPECT_LT(d.strongShare, 0.002) << "beat " << beatNumber << " against " << file;
}

TEST(Capture, OpeningSceneMatchesGoldenFrames) {
    // Beats 8, 12, 16 and 20 bring the four messages, on the paper page with its ripples.
    for (double b : {8.5, 12.5, 16.5, 20.5}) matchGoldenFrame("opening-beat" + std::to_string(int(b)) + ".png", b);
}

TEST(Capture, PaperScenesMatchGoldenFrames) {
    // The street: figures hopping down the escalator (beat 40.4, the first hop's peak), then the
    // orange figure turned, its dot showing, as the view spins in (beat 65). The framed page: the
    // ledge growing (beat 89.5), then both levels walked with the orange figure below (113.5).
    const struct {
        const char* golden;
        double beat;
    } cases[] = {
        {"street-beat40.png", 40.4},
        {"street-beat65.png", 65},
        {"levels-beat89.png", 89.5},
        {"levels-beat113.png", 113.5},
    };
    for (const auto& c : cases) matchGoldenFrame(c.golden, c.beat);
}

TEST(Capture, OrangeBallsAndFinalLogoMatchGoldenFrames) {
    const struct {
        const char* golden;
        double beat;
    } cases[] = {
        {"orange-beat73.png", 73.5},   // the close-up resolving as the zoom settles
        {"orange-beat82.png", 82.5},   // the weights blended into depth, the pattern lit
        {"balls-beat204.png", 204.5},  // the balls clear of the fades
        {"balls-beat214.png", 214.5},  // drifting apart before the logo
        {"logo-beat220.png", 220.5},   // the logo halfway through its fade-in
        {"logo-beat226.png", 226.5},   // the logo at full glow over the dimmed balls
    };
    for (const auto& c : cases) matchGoldenFrame(c.golden, c.beat);
}

TEST(Capture, FrameIsTheSameWhereverTheCaptureStarts) {
    // Frame 700 (11.67 s) from a capture that starts at it and from one that starts earlier
    // and draws the frames before it: the effects and the sound were advanced identically.
    const support::TempDir lateDir, earlyDir;
    const fs::path late = capture(lateDir, 700, 701, "-w 320 -h 180");
    const fs::path early = capture(earlyDir, 640, 701, "-w 320 -h 180");
    for (long long n : {700, 701}) {
        const Picture a = support::readPicture(late / frameName(n));
        const Picture b = support::readPicture(early / frameName(n));
        ASSERT_EQ(a.width, 320);
        EXPECT_TRUE(a.rgb == b.rgb) << "frame " << n << " differs: mean " << support::compare(a, b).meanMax;
    }
    // The sound beside the frames starts at the first captured frame (735 sound frames a
    // picture frame at 60 per second) and is the same sound in both captures.
    auto samples = [](const fs::path& wav) {
        std::vector<std::int16_t> data;
        std::FILE* f = std::fopen(wav.c_str(), "rb");
        if (!f) return data;
        std::fseek(f, 44, SEEK_SET);
        std::int16_t v;
        while (std::fread(&v, 2, 1, f) == 1) data.push_back(v);
        std::fclose(f);
        return data;
    };
    const auto lateSound = samples(late / "sound.wav");
    const auto earlySound = samples(early / "sound.wav");
    ASSERT_EQ(lateSound.size(), 2u * 735 * 2);
    ASSERT_EQ(earlySound.size(), 62u * 735 * 2);
    EXPECT_TRUE(std::equal(lateSound.begin(), lateSound.end(), earlySound.begin() + 60 * 735 * 2));
    EXPECT_TRUE(std::any_of(lateSound.begin(), lateSound.end(), [](std::int16_t v) { return v != 0; }));
}

TEST(Capture, OpeningSectionEndsThroughTheBlackFade) {
    // The fade over the end of the first two scenes (38.18 s to 41.45 s, four keys) is fully
    // black a quarter into its interval, at 39 s.
    const support::TempDir dir;
    const fs::path& folder = dir.folder();
    const auto run = support::runProgram(support::ql01(), "-nf -w 160 -h 90 -nosound -from 38.999 -to 39.21 -capture " +
                                                              support::shellQuote(folder.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const Picture black = support::readPicture(folder / frameName(2340));
    ASSERT_EQ(black.width, 160);
    EXPECT_TRUE(std::all_of(black.rgb.begin(), black.rgb.end(), [](unsigned char v) { return v <= 2; }));
    // At 39.2 s the fade's alpha is back at about 0.88, but the street under it has zoomed into
    // the orange figure's black dot: the hand-over stays black.
    const Picture dot = support::readPicture(folder / frameName(2352));
    ASSERT_EQ(dot.width, 160);
    EXPECT_LE(*std::max_element(dot.rgb.begin(), dot.rgb.end()), 2);
}

TEST(Capture, RunEndsWithTheFirstFrameAtOrAfterTheLastEffect) {
    // The balls and the logo end together at 1368 / 11 s (124.36 s): frame 7462 at 60 frames
    // per second is the first at or after it, and the last one written.
    const support::TempDir dir;
    const fs::path& folder = dir.folder();
    const auto run = support::runProgram(
        support::ql01(), "-nf -w 160 -h 90 -nosound -from 124.3 -capture " + support::shellQuote(folder.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    long long frames = 0;
    for (const auto& entry : fs::directory_iterator(folder)) frames += entry.path().extension() == ".png";
    EXPECT_EQ(frames, 7462 - 7458 + 1);
    EXPECT_TRUE(fs::exists(folder / frameName(7462)));
    // The logo is still on screen in the last frame.
    const Picture last = support::readPicture(folder / frameName(7462));
    ASSERT_EQ(last.width, 160);
    EXPECT_GT(*std::max_element(last.rgb.begin(), last.rgb.end()), 200);
}

TEST(Capture, LetterboxBarsAreBlackAroundThePicture) {
    // The opening page is white: every row or column of the window is either all bar (black)
    // or crosses the picture.
    const struct {
        int width, height;
        const char* ratio;
        int x, y, w, h;
    } cases[] = {
        {1920, 1080, "16/9", 0, 0, 1920, 1079},
        {1280, 1024, "16/9", 0, 152, 1280, 719},
        {1280, 1024, "4/3", 0, 32, 1280, 959},
        {1920, 1080, "4/3", 240, 0, 1440, 1080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.ratio);
        const support::TempDir dir;
        const fs::path folder =
            capture(dir, 30, 30,
                    "-nosound -w " + std::to_string(c.width) + " -h " + std::to_string(c.height) + " -r " + c.ratio,
                    "1920x1200x24");
        const Picture p = support::readPicture(folder / frameName(30));
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        // Picture rows from the top of the window: GL's y counts from the bottom.
        const int top = c.height - (c.y + c.h);
        auto bright = [&](int x, int y) { return p.at(x, y)[0] > 100; };
        auto black = [&](int x, int y) { return p.at(x, y)[0] == 0 && p.at(x, y)[1] == 0 && p.at(x, y)[2] == 0; };
        const int midX = c.x + c.w / 2;
        const int midY = top + c.h / 2;
        for (int y = 0; y < c.height; ++y) {
            const bool inside = y >= top && y < top + c.h;
            ASSERT_EQ(inside ? bright(midX, y) : black(midX, y), true) << "row " << y;
        }
        for (int x = 0; x < c.width; ++x) {
            const bool inside = x >= c.x && x < c.x + c.w;
            ASSERT_EQ(inside ? bright(x, midY) : black(x, midY), true) << "column " << x;
        }
    }
}

TEST(Capture, UnwritablePathIsAClearError) {
    const support::TempDir dir;
    const fs::path blocker = dir.folder() / "file";
    {
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        std::fclose(f);
    }
    // clang-format off
    const struct { std::string path; } cases[] = {
        {(blocker / "frames").string()},
        {(blocker / "video.mp4").string()},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto run =
            support::runProgram(support::ql01(), "-nf -w 160 -h 90 -nosound -capture " + support::shellQuote(c.path));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output.rfind("Error: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.path), std::string::npos) << run.output;
    }
}

// Every file under `folder` with its bytes, names relative to it.
std::map<std::string, std::vector<std::uint8_t>> filesUnder(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = support::readBytes(entry.path());
    return files;
}

// A capture that fails half-way, on a full disk or with an encoder that gives up, leaves the
// earlier capture of the same target byte for byte and no file of its own.
TEST(Capture, FailedCaptureLeavesTheEarlierOne) {
    const support::SmallDisk disk(256);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const bool ffmpeg = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
    const support::TempDir tools;
    const std::string failing = tools.write("ffmpeg", "#!/bin/sh\ncat >/dev/null\nexit 1\n");
    fs::permissions(failing, fs::perms::owner_all);
    // clang-format off
    // The error names the target (a frame, the sound or the video, whichever met the full disk
    // first) and why.
    const struct { const char* target; bool failingEncoder; const char* span; const char* error; } cases[] = {
        {"frames", false, "-to 2", "No space left on device"},
        {"demo.mp4", false, "-to 5", ""},
        {"demo.mp4", true, "-to 0.1", "ffmpeg failed to write "},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.failingEncoder ? " with an encoder that fails" : " on a full disk"));
        if (!ffmpeg && fs::path(c.target).extension() == ".mp4") continue;
        const std::string target = disk.path(c.target);
        const auto first =
            support::runProgram(support::ql01(), "-nf -w 160 -h 90 -to 0.1 -capture " + support::shellQuote(target));
        ASSERT_EQ(first.status, 0) << first.output;
        const auto before = filesUnder(disk.folder());
        const std::string path =
            c.failingEncoder ? "PATH=" + support::shellQuote(tools.folder().string()) + ":\"$PATH\" " : "";
        const auto run = support::runProgram(
            "/bin/sh", "-c " + support::shellQuote(path + support::shellQuote(support::ql01()) + " -nf -w 160 -h 90 " +
                                                   c.span + " -capture " + support::shellQuote(target)));
        EXPECT_EQ(run.status, 1) << run.output;
        const std::string last = run.output.substr(run.output.rfind("Error: "));
        EXPECT_NE(last.find(target), std::string::npos) << run.output;
        EXPECT_NE(last.find(c.error), std::string::npos) << run.output;
        EXPECT_TRUE(filesUnder(disk.folder()) == before) << "the earlier capture changed";
        fs::remove_all(target);
        EXPECT_TRUE(fs::is_empty(disk.folder())) << "a file of the failed capture is left";
    }
}

// A new capture of a folder replaces the earlier capture there, whose frames do not outlive it;
// a folder that holds files no capture wrote is refused and kept.
TEST(Capture, FolderOfAnEarlierCaptureIsReplacedAnOtherFolderRefused) {
    const support::TempDir dir;
    const fs::path folder = dir.folder() / "frames";
    const auto capture = [&](const std::string& span) {
        return support::runProgram(
            support::ql01(), "-nf -w 160 -h 90 " + span + " -capture " + support::shellQuote(folder.string() + "/"));
    };
    ASSERT_EQ(capture("-to 0.05").status, 0);
    ASSERT_EQ(capture("-from 1 -to 1.02").status, 0);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : filesUnder(dir.folder())) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"frames/frame000060.png", "frames/frame000061.png", "frames/sound.wav"}));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::others_read, fs::perms::others_read)
        << "a usual folder's mode";

    // Through a link to the folder: the folder it names takes the capture, the link stays.
    fs::create_directory_symlink(folder, dir.folder() / "link");
    ASSERT_EQ(support::runProgram(support::ql01(), "-nf -w 160 -h 90 -to 0.02 -capture " +
                                                       support::shellQuote((dir.folder() / "link").string()))
                  .status,
              0);
    EXPECT_TRUE(fs::is_symlink(dir.folder() / "link"));
    EXPECT_TRUE(fs::exists(folder / "frame000000.png"));
    EXPECT_FALSE(fs::exists(folder / "frame000060.png"));

    support::TempDir other;
    const std::string notes = other.write("notes.txt", "mine");
    const auto run = support::runProgram(
        support::ql01(), "-nf -w 160 -h 90 -to 0.05 -capture " + support::shellQuote(other.folder().string()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "Error: Cannot capture into " + other.folder().string() +
                  " : it holds notes.txt, which no capture wrote (name a new folder or one of an earlier capture)\n");
    EXPECT_EQ(filesUnder(other.folder()).size(), 1u);
    for (const auto& entry : fs::directory_iterator(other.folder().parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(other.folder().filename().string() + ".", 0), 0u)
            << entry.path() << " is left";
}

TEST(Capture, SpanWithoutAFrameIsAnErrorNamingTheDemoLength) {
    const support::TempDir dir;
    const fs::path folder = dir.folder() / "frames";
    // Past the end of the demo, and a span inside it too short to hold a frame at 60 fps.
    for (const char* span : {"-from 1000", "-from 2000 -to 2001", "-from 1.001 -to 1.002"}) {
        SCOPED_TRACE(span);
        const auto run = support::runProgram(support::ql01(), std::string("-nf -w 160 -h 90 -nosound ") + span +
                                                                  " -capture " + support::shellQuote(folder.string()));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output.rfind("Error: No frame to capture from ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("the demo lasts "), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST(Capture, MissingOrBrokenDataFileEndsWithAnErrorNamingIt) {
    const struct {
        const char* file;
        bool broken;  // replaced by bytes that are no picture, shader or music instead of removed
    } cases[] = {
        {"data/tex/loading.jpg", false},
        {"data/tex/paper.jpg", true},
        {"data/tex/kelso_bold2.png", false},
        {"data/tex/font2.jpg", true},
        {"data/shaders/tonemapping_pixel.glsl", false},
        {"data/shaders/put_vertex.glsl", false},
        {"data/shaders/font_pixel.glsl", true},
        {"data/music/drefin_orange_guy.ogg", false},
        {"data/music/drefin_orange_guy.ogg", true},
        {"data/tex/silhouette3.png", false},
        {"data/tex/chocopaf.png", true},
        {"data/shaders/puttexture_pixel.glsl", false},
        {"data/zvl/Greetzs/fizzlark.zvl", true},
        {"data/zvl/Greetzs/orvalle.ZVL", false},
        {"data/tex/tex13.jpg", false},
        {"data/tex/particle2.png", true},
        {"data/shaders/tunnel_pixel.glsl", true},
        {"data/tex/hex_r.jpg", false},
        {"data/tex/logofinal.png", true},
        {"data/shaders/ball_pixel.glsl", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << (c.broken ? " broken" : " missing"));
        // A copy of the program and its data, since it reads data/ beside itself.
        const support::TempDir dir;
        const fs::path& app = dir.folder();
        fs::copy_file(support::ql01(), app / "ql01");
        fs::copy(fs::path(QL_BINARY_DIR) / "data", app / "data", fs::copy_options::recursive);
        fs::remove(app / c.file);
        if (c.broken) {
            std::FILE* f = std::fopen((app / c.file).c_str(), "wb");
            std::fputs("#@! not what it should be\n", f);
            std::fclose(f);
        }
        const auto run =
            support::runProgram((app / "ql01").string(),
                                "-nf -w 160 -h 90 -to 0.05 -capture " + support::shellQuote((app / "frames").string()));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("Error: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(fs::path(c.file).filename().string()), std::string::npos) << run.output;
    }
}

TEST(Capture, BytesOfABrokenFileAreShownEscaped) {
    // A terminal would act on the escape sequence; the message shows it as text.
    const support::TempDir dir;
    const fs::path& app = dir.folder();
    fs::copy_file(support::ql01(), app / "ql01");
    fs::copy(fs::path(QL_BINARY_DIR) / "data", app / "data", fs::copy_options::recursive);
    std::FILE* f = std::fopen((app / "data/zvl/Greetzs/orvalle.ZVL").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("\x1b[2J\x07ZVL version 1\n", f);
    std::fclose(f);
    const auto run = support::runProgram((app / "ql01").string(), "-nf -w 160 -h 90 -to 0.05 -capture " +
                                                                      support::shellQuote((app / "frames").string()));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("orvalle.ZVL(1) : not a ZVL file (\\x1b[2J\\x07ZVL instead)\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
}

TEST(Capture, MusicCutShortPlaysWithOneWarningNamingTheFileAndTheTime) {
    const support::TempDir dir;
    const fs::path& app = dir.folder();
    fs::copy_file(support::ql01(), app / "ql01");
    fs::copy(fs::path(QL_BINARY_DIR) / "data", app / "data", fs::copy_options::recursive);
    const fs::path music = app / "data/music/drefin_orange_guy.ogg";
    fs::resize_file(music, fs::file_size(music) / 5);
    const auto run = support::runProgram((app / "ql01").string(), "-nf -w 160 -h 90 -to 0.05 -capture " +
                                                                      support::shellQuote((app / "frames").string()));
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string warning = "Warning: the music of data/music/drefin_orange_guy.ogg stops at ";
    const std::size_t at = run.output.find(warning);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Warning", at + 1), std::string::npos) << run.output;
    // A fifth of the music: some twenty seconds, said with the demo's own end.
    const double stops = std::atof(run.output.c_str() + at + warning.size());
    EXPECT_GT(stops, 10.0) << run.output;
    EXPECT_LT(stops, 40.0) << run.output;
    EXPECT_NE(run.output.find(", before the end of the demo at "), std::string::npos) << run.output;
}

TEST(Capture, VideoHasPictureAndSound) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    // H.264 in yuv420p needs even sides: an odd window is padded by one row and column.
    const struct {
        const char* size;
        const char* window;  // as ffmpeg's crop filter takes it
        const char* stream;
    } cases[] = {{"-w 320 -h 180", "320:180", "codec_type=video|width=320|height=180|nb_frames=30"},
                 {"-w 321 -h 181", "321:181", "codec_type=video|width=322|height=182|nb_frames=30"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const support::TempDir dir;
        const fs::path video = dir.folder() / "clip.mp4";
        const auto run =
            support::runProgram(support::ql01(), std::string("-nf ") + c.size + " -from 4 -to 4.5 -capture " +
                                                     support::shellQuote(video.string()));
        ASSERT_EQ(run.status, 0) << run.output;
        const auto probe = support::runProgram(
            "ffprobe", "-v error -show_entries stream=codec_type,nb_frames,width,height -of compact " +
                           support::shellQuote(video.string()));
        EXPECT_NE(probe.output.find(c.stream), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find("codec_type=audio"), std::string::npos) << probe.output;
        EXPECT_FALSE(fs::exists(video.string() + ".video.mp4"));

        // The video shows the window upright, as the PNG frames do: its frame 15 (frame 255 of
        // the demo), cut back to the window's size, is the PNG of that frame up to the codec's
        // loss (mean 3; the same frame upside down differs by 8.5, with 1.5 % of its pixels far off).
        const fs::path decoded = video.parent_path() / "frame15.png";
        const auto decode =
            support::runProgram("ffmpeg", "-v error -i " + support::shellQuote(video.string()) +
                                              " -vf 'select=eq(n\\,15),format=rgb24,crop=" + std::string(c.window) +
                                              ":0:0' -frames:v 1 " + support::shellQuote(decoded.string()));
        ASSERT_EQ(decode.status, 0) << decode.output;
        const support::TempDir framesDir;
        const fs::path frames = capture(framesDir, 255, 255, c.size);
        const Picture png = support::readPicture(frames / frameName(255));
        const Picture fromVideo = support::readPicture(decoded);
        const support::Difference d = support::compare(fromVideo, png);
        EXPECT_LT(d.meanMax, 4.0);
        EXPECT_LT(d.strongShare, 0.002);
    }
}

}  // namespace
