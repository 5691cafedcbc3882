// musicreport: measures the soundtrack as the demo plays it. The OGG file is decoded and played
// through the engine's own graph (OGGPlayer -> TripleFollower -> DAC), so the follower's level is
// exactly what the opening scene reads to spawn its ripples. Prints a markdown report (length,
// peak, loudness per section, the follower over the intro with its 0.8 crossings, onsets against
// the beat) and draws a spectrogram with the sections and the follower's level.
//
// Usage: musicreport MUSIC.ogg [-o REPORT.md] [-png SPECTROGRAM.png]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis.h"
#include "util/outputfile.h"
#include "audio/constants.h"
#include "audio/modules/oggplayer.h"
#include "audio/modules/triplefollower.h"
#include "audio/offlinerenderer.h"
#include "audio/music.h"
#include "spectrogram.h"
#include "util/error.h"

namespace {

const char* const USAGE = "usage: musicreport MUSIC.ogg [-o REPORT.md] [-png SPECTROGRAM.png]\n";
// The engine's block, the follower's step.
constexpr std::size_t BLOCK = audio::BLOCK_SIZE;

struct Played {
    std::vector<float> left, right;
    std::vector<float> level;  // the follower's level after each 64-frame block
};

// Runs the whole track through the graph block by block, reading the follower's level after each
// render so that level[b] belongs to frames b * BLOCK onwards. The buffer is declared before the
// player, and each module before the one that connects to its output, so destruction runs from the
// renderer back to the buffer.
Played play(const std::string& path) {
    const std::unique_ptr<audio::OGGBuffer> buffer = audio::loadMusic(path);
    audio::modules::OGGPlayer player(*buffer);
    audio::modules::TripleFollower follower;
    audio::OfflineRenderer renderer;
    follower.in.connect(player.out.data());
    renderer.dac().in.connect(follower.out.data());
    Played p;
    // Rounds up so a partial last block is still rendered: with 64-frame blocks, 130 frames need
    // (130 + 63) / 64 = 3 blocks, or 192 frames. The resize calls below cut the samples back to
    // 130, while level keeps its 3 entries.
    const std::size_t blocks = (player.lengthFrames() + BLOCK - 1) / BLOCK;
    std::vector<float> block(2 * BLOCK);
    for (std::size_t b = 0; b < blocks; ++b) {
        renderer.render(block.data(), BLOCK);
        for (std::size_t i = 0; i < BLOCK; ++i) {
            p.left.push_back(block[2 * i]);
            p.right.push_back(block[2 * i + 1]);
        }
        p.level.push_back(follower.level());
    }
    p.left.resize(player.lengthFrames());
    p.right.resize(player.lengthFrames());
    return p;
}

// The floor keeps silence finite: an RMS of 0 prints as -180 dB instead of minus infinity. A value
// of 0.5 gives about -6.02.
double dbfs(double rms) { return 20.0 * std::log10(std::max(rms, 1e-9)); }

std::string report(const std::string& path, const Played& p, const std::vector<double>& onsetTimes) {
    using music::BEAT_SECONDS;
    std::ostringstream out;
    // Holds one formatted row at a time, and snprintf cuts off what does not fit. The path can be
    // of any length, so it goes straight into the stream.
    char line[256];
    const std::size_t n = p.left.size();
    float peak = 0.0f;
    std::size_t peakAt = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float v = std::max(std::fabs(p.left[i]), std::fabs(p.right[i]));
        // The strict comparison keeps the first of several equal peaks.
        if (v > peak) peak = v, peakAt = i;
    }
    out << "# Soundtrack report\n\n";
    out << "Measured from `" << path
        << "` as the demo plays it (decoded, then played through the "
           "engine's OGGPlayer, TripleFollower and DAC). Made by `make music`.\n\n";
    std::snprintf(line, sizeof line, "- Length: %.3f s (%zu frames; the demo ends at %.3f s, beat %.0f)\n",
                  n / music::RATE, n, music::END_BEAT * BEAT_SECONDS, music::END_BEAT);
    out << line;
    std::snprintf(line, sizeof line, "- Peak: %.4f (%.2f dBFS) at %.3f s, beat %.2f\n", peak, dbfs(peak),
                  peakAt / music::RATE, peakAt / music::RATE / BEAT_SECONDS);
    out << line;

    out << "\n## Sections\n\n| section | beats | seconds | RMS dBFS | peak | follower level mean "
           "|\n|---|---|---|---|---|---|\n";
    for (const music::Section& s : music::sections()) {
        // Beats become frames by truncation: beat 24 is 13.0909 s, which at 44100 Hz is frame
        // 577309. Sections that meet at a beat compute the same frame for it, so no frame is
        // counted twice or lost between them.
        const auto from = std::size_t(s.fromBeat * BEAT_SECONDS * music::RATE);
        const auto to = std::min(n, std::size_t(s.toBeat * BEAT_SECONDS * music::RATE));
        double sum = 0.0, levelSum = 0.0;
        float sectionPeak = 0.0f;
        for (std::size_t i = from; i < to; ++i) {
            // Both channels go into one sum, hence the divisor of 2 * (to - from) below: a steady
            // 0.5 in both channels averages to 0.25, an RMS of 0.5.
            sum += double(p.left[i]) * p.left[i] + double(p.right[i]) * p.right[i];
            sectionPeak = std::max({sectionPeak, std::fabs(p.left[i]), std::fabs(p.right[i])});
        }
        // Levels exist per block, so the bounds are divided down and a block straddling a boundary
        // counts for the later section. The mean's divisor uses the same two quotients, converted
        // to double before subtracting, with a minimum of 1 against division by zero.
        for (std::size_t b = from / BLOCK; b < to / BLOCK && b < p.level.size(); ++b) levelSum += p.level[b];
        std::snprintf(line, sizeof line, "| %s | %g–%g | %.2f–%.2f | %.1f | %.3f | %.2f |\n", s.name, s.fromBeat,
                      s.toBeat, s.fromBeat * BEAT_SECONDS, s.toBeat * BEAT_SECONDS,
                      dbfs(std::sqrt(sum / std::max<double>(2.0 * (to - from), 1))), sectionPeak,
                      levelSum / std::max<double>(double(to / BLOCK) - double(from / BLOCK), 1.0));
        out << line;
    }

    out << "\n## The loudness follower over the intro (beats 0–24)\n\n"
           "The opening scene spawns a ripple when the level passes 0.8 (at most one every 0.4 s). For each "
           "beat: the highest level within 80 ms of it, and the lowest in the second half of the beat.\n\n"
           "| beat | time s | highest near the beat | lowest later in the beat |\n|---|---|---|---|\n";
    // Turns a time into an index into level, limited to 0 and level.size() so that it is valid as
    // an iterator offset. One second is 44100 / 64 = 689.06, so block 689; the window of beat 0
    // starts at -0.02 s and is pulled up to block 0.
    auto blockAt = [&](double seconds) {
        return std::min(p.level.size(), std::size_t(std::max(0.0, seconds) * music::RATE / BLOCK));
    };
    int beatsAbove = 0, beatsFalling = 0;
    for (int b = 0; b < 24; ++b) {
        const double t = b * BEAT_SECONDS;
        // The window is lopsided, from 20 ms before the beat to 80 ms after it, so it mostly
        // covers the time in which the level rises after a hit.
        const float top = *std::max_element(p.level.begin() + blockAt(t - 0.02), p.level.begin() + blockAt(t + 0.08));
        const float low = *std::min_element(p.level.begin() + blockAt(t + 0.5 * BEAT_SECONDS),
                                            p.level.begin() + blockAt(t + BEAT_SECONDS));
        beatsAbove += top > 0.8f;
        beatsFalling += low < 0.5f;
        std::snprintf(line, sizeof line, "| %d | %.3f | %.3f | %.3f |\n", b, t, top, low);
        out << line;
    }
    // A level that wavers around 0.8 on one hit counts once: the scene itself spawns at most one
    // ripple per 0.4 s.
    out << "\nUpward crossings of 0.8 (time s / beat):";
    int crossings = 0;
    double lastCrossing = -1.0;
    // Starts at 1 because a crossing needs a predecessor; a level already above 0.8 in the first
    // block is not one.
    for (std::size_t k = 1; k < p.level.size(); ++k) {
        const double t = double(k + 1) * BLOCK / music::RATE;  // the level is known after block k
        if (t >= 24 * BEAT_SECONDS) break;
        // The 0.4 s run from the last counted crossing, not from the last one seen: rises at 1.00,
        // 1.05, 1.30 and 1.45 s count as two, at 1.00 and 1.45.
        if (p.level[k - 1] <= 0.8f && p.level[k] > 0.8f && (crossings == 0 || t - lastCrossing > 0.4)) {
            lastCrossing = t;
            std::snprintf(line, sizeof line, " %.3f/%.2f", t, t / BEAT_SECONDS);
            out << line;
            ++crossings;
        }
    }
    std::snprintf(
        line, sizeof line,
        "\n\n%d crossings; the level passes 0.8 on %d of 24 beats and falls below 0.5 before the next beat on %d.\n",
        crossings, beatsAbove, beatsFalling);
    out << line;

    int onBeat = 0, onEighth = 0;
    for (double t : onsetTimes) {
        // Every beat also lies on the eighth grid, so an onset near a beat adds to both counts.
        // The chance figures printed below follow from the 100 ms window: 0.1 / 0.5455 is 18 % for
        // beats and 0.1 / 0.2727 is 37 % for eighths.
        onBeat += music::distanceToGrid(t, BEAT_SECONDS) <= 0.05;
        onEighth += music::distanceToGrid(t, BEAT_SECONDS / 2) <= 0.05;
    }
    // At least 1, so a track without onsets reports 0 % instead of dividing by zero.
    const double count = std::max<double>(onsetTimes.size(), 1);
    out << "\n## Onsets\n\n";
    std::snprintf(
        line, sizeof line,
        "%zu onsets (spectral flux); %.1f %% fall within 50 ms of a beat, %.1f %% within 50 ms of an eighth note "
        "(by chance: 18 %% and 37 %%).\n",
        onsetTimes.size(), 100.0 * onBeat / count, 100.0 * onEighth / count);
    out << line;
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string in, reportPath, pngPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Checked before the branches below step to the next argument with ++i, so they can rely
        // on a value being there. A repeated option overwrites the earlier value, whereas a second
        // input file is rejected as unexpected.
        if ((arg == "-o" || arg == "-png") && i + 1 >= argc) {
            std::fprintf(stderr, "musicreport: %s needs a file name\n%s", arg.c_str(), USAGE);
            return 1;
        }
        if (arg == "-o") {
            reportPath = argv[++i];
        } else if (arg == "-png") {
            pngPath = argv[++i];
        } else if (in.empty() && !arg.empty() && arg[0] != '-') {
            in = arg;
        } else {
            std::fprintf(stderr, "musicreport: unexpected argument %s\n%s", arg.c_str(), USAGE);
            return 1;
        }
    }
    if (in.empty()) {
        std::fputs(USAGE, stderr);
        return 1;
    }
    try {
        const Played played = play(in);
        std::vector<float> mono(played.left.size());
        // Averaging instead of adding keeps the mix within the range of the two channels. The
        // onsets and the spectrogram both work on this one signal.
        for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (played.left[i] + played.right[i]);
        const std::string text = report(in, played, music::onsets(mono));
        std::fputs(text.c_str(), stdout);
        // Comes before the files are written, so an exception here leaves both untouched.
        util::finishStandardOutput();
        if (!reportPath.empty()) {
            std::string file = text;
            if (!pngPath.empty()) {
                // The image is linked by its bare name, which resolves when report and picture
                // share a directory. Without a slash find_last_of returns npos, and npos + 1 wraps
                // to 0, so the whole path is taken. This section goes only into the file, not to
                // standard output.
                const std::string name = pngPath.substr(pngPath.find_last_of('/') + 1);
                file += "\n## Spectrogram\n\n![spectrogram](" + name + ")\n\n" + music::spectrogramLegend() + "\n";
            }
            // Each output names the music file and the other output as its inputs, so giving the
            // same path twice is refused instead of overwriting one with the other.
            util::writeOutputFile(reportPath, file, {in, pngPath});
        }
        if (!pngPath.empty()) music::drawSpectrogram(mono, played.level, pngPath, {in, reportPath});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "musicreport: %s\n", e.what());
        return 1;
    }
    return 0;
}
