// The soundtrack is made from its score by the engine's own modules: rendering the score twice
// gives the same samples, and encoding the render as `make music` does gives the committed music
// file byte for byte, so the file the demo plays is always the score's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/oggfixture.h"

namespace {

using support::shellQuote;

const std::string SOURCE = QL_SOURCE_DIR;
const std::string BINARY = QL_BINARY_DIR;
const std::string SCORE = SOURCE + "/music/drefin_orange_guy.patch";

int run(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

int render(const std::string& wav, const std::string& options = "") {
    return run(shellQuote(BINARY + "/qlpatch") + " -float " + options + " -o " + shellQuote(wav) + " " +
               shellQuote(SCORE));
}

// Twenty seconds hold the intro and the first groove: every kind of instrument, the plucked
// strings' random excitation included.
TEST(Soundtrack, ScoreRendersTheSameSamplesTwice) {
    support::TempDir dir;
    const std::string first = dir.path("first.wav"), second = dir.path("second.wav");
    ASSERT_EQ(render(first, "-seconds 20"), 0);
    ASSERT_EQ(render(second, "-seconds 20"), 0);
    const std::vector<std::uint8_t> a = support::readBytes(first), b = support::readBytes(second);
    ASSERT_GT(a.size(), std::size_t(20 * 44100 * 8)) << "20 s of float stereo frames";
    EXPECT_TRUE(a == b) << "two renders of the score differ";
}

TEST(Soundtrack, ScoreEncodesToTheCommittedMusicFile) {
    support::TempDir dir;
    const std::string wav = dir.path("music.wav"), ogg = dir.path("music.ogg");
    ASSERT_EQ(render(wav), 0);
    ASSERT_EQ(run(shellQuote(BINARY + "/tools/oggencode") + " " + shellQuote(wav) + " " + shellQuote(ogg)), 0);
    EXPECT_TRUE(support::readBytes(ogg) == support::readBytes(SOURCE + "/data/music/drefin_orange_guy.ogg"))
        << "data/music/drefin_orange_guy.ogg is not what the score makes: run make music";
}

}  // namespace
