// Reading a patch into its graph and score, its warnings, and the offline render.
#include "patch/patch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <set>

#include "audio/constants.h"
#include "audio/modules/simplequeue.h"
#include "audio/vectorclones.h"
#include "patch/reader.h"

namespace patch {

Patch::Patch(const std::string& path) : file_(path), graph_(path) { Reader::read(path, graph_, score_); }

Patch::~Patch() = default;

double Patch::defaultSeconds() const { return score_.seconds > 0.0 ? score_.seconds : graph_.musicSeconds(); }

std::vector<std::string> Patch::inputFiles() const {
    std::vector<std::string> files{file_};
    for (std::string& music : graph_.musicFiles()) files.push_back(std::move(music));
    return files;
}

namespace {

// The samples of x[0..n) above 1 in size; raises peak to the largest size. Branch-free, so that
// it runs in vector steps: the maximum written as the comparison the processor's own maximum
// makes (std::max's order keeps the compiler from using it), kept in LANES running maxima, one a
// vector lane, and taken over the lanes at the end. The largest of sizes is the same in any
// order, and a NaN, which `largest < size` never lets in, is passed over in any order too.
QL_VECTOR_CLONES
std::int32_t countClipped(const float* x, int n, float& peak) {
    constexpr int LANES = 16;
    float lanes[LANES];
    for (float& lane : lanes) lane = peak;
    std::int32_t over = 0;
    int i = 0;
    for (; i + LANES <= n; i += LANES) {
        for (int j = 0; j < LANES; ++j) {
            const float size = std::abs(x[i + j]);
            lanes[j] = lanes[j] < size ? size : lanes[j];
            over += size > 1.0f ? 1 : 0;
        }
    }
    float largest = peak;
    for (const float lane : lanes) largest = largest < lane ? lane : largest;
    for (; i < n; ++i) {
        const float size = std::abs(x[i]);
        largest = largest < size ? size : largest;
        over += size > 1.0f ? 1 : 0;
    }
    peak = largest;
    return over;
}

}  // namespace

std::vector<std::string> Patch::warnings() const {
    std::vector<std::pair<int, std::string>> found = graph_.unconnected();  // then in the order of the file
    // Notes a transposition carries outside MIDI's 0..127: the voices ignore them. Each pattern is
    // walked once for each transposition it is played at, each note line reported once.
    std::set<int> reported;
    std::set<std::pair<const Pattern*, int>> walked;
    std::function<void(const std::vector<Action>&, int)> walk = [&](const std::vector<Action>& actions, int transpose) {
        for (const Action& a : actions) {
            if (a.kind == Action::Kind::PLAY) {
                const int inner = transpose + a.transpose;
                if (walked.insert({a.pattern, inner}).second) walk(a.pattern->actions, inner);
            } else if (a.kind == Action::Kind::MESSAGE && a.pitchedMessage) {
                const std::int64_t note = std::int64_t(a.message.aInt()) + transpose;
                if ((note >= 0 && note <= 127) || !reported.insert(a.line).second) continue;
                const std::string by = transpose == 0 ? " is"
                                                      : " transposed by " + std::to_string(transpose) + " is " +
                                                            std::to_string(note) + ",";
                found.emplace_back(a.line, file_ + ":" + std::to_string(a.line) + ": note " +
                                               std::to_string(a.message.aInt()) + by +
                                               " outside 0..127: no voice plays it");
            }
        }
    };
    walk(score_.actions, 0);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    for (auto& [line, text] : found) texts.push_back(std::move(text));
    return texts;
}

Patch::Rendered Patch::renderBlocks(const std::string& wavPath, std::int64_t endBlock,
                                    audio::OfflineRenderer::SampleFormat format,
                                    const std::function<void(std::int64_t)>& beforePass,
                                    const std::function<std::int64_t(std::int64_t, const float*)>& frames) {
    ScheduledAction due{};
    try {
        // A dry run first: a score that asks for too much fails before a sample is written.
        Timeline check(score_.actions, endBlock);
        while (check.next(endBlock, due)) {}
    } catch (const ScoreError& e) {
        throw PatchError(file_, e.line, e.message);
    }
    Timeline timeline(score_.actions, endBlock);
    audio::OfflineRenderer& renderer = graph_.renderer();
    // Nothing but this loop reaches the graph while it renders: the steps take no locks.
    const audio::AudioModule::Unshared unshared;
    renderer.startRecording(wavPath, format);
    std::vector<float> scratch(2 * audio::BLOCK_SIZE);
    // The queues and tracks in flat lists for the walks of every block: through the maps, those
    // walks cost a few percent of a long score's render.
    const std::vector<audio::MessageData*> queues = graph_.queueList();
    const std::vector<Track*> tracks = graph_.trackList();
    Rendered rendered;
    for (std::int64_t block = 0;; ++block) {
        // Each call renders exactly one block (the last possibly in part), so the queues hold
        // the messages of the block about to be pulled and the tracks its values.
        const std::int64_t count = frames(block, scratch.data());
        if (count <= 0) break;
        for (audio::MessageData* queue : queues) queue->clear();
        while (timeline.next(block, due)) perform(due);
        for (Track* track : tracks) {
            if (track->blocksLeft > 0) track->advance();
        }
        beforePass(block);
        renderer.render(scratch.data(), static_cast<std::size_t>(count));
        rendered.frames += count;
        rendered.clipped += countClipped(scratch.data(), static_cast<int>(2 * count), rendered.peak);
    }
    renderer.stopRecording();
    return rendered;
}

Patch::Rendered Patch::render(const std::string& wavPath, std::int64_t numFrames,
                              audio::OfflineRenderer::SampleFormat format) {
    const std::int64_t numBlocks = (numFrames + audio::BLOCK_SIZE - 1) / audio::BLOCK_SIZE;
    return renderBlocks(
        wavPath, numBlocks, format, [](std::int64_t) {},
        [&](std::int64_t block, const float*) {
            return std::min<std::int64_t>(audio::BLOCK_SIZE, numFrames - block * audio::BLOCK_SIZE);
        });
}

void Patch::perform(const ScheduledAction& scheduled) {
    const Action& a = *scheduled.action;
    if (a.kind == Action::Kind::MESSAGE) {
        audio::Message m = a.message;
        if (a.pitchedMessage) m.a = std::bit_cast<std::uint32_t>(m.aInt() + scheduled.transpose);
        if (a.post != nullptr)
            a.post->post({m});
        else
            a.queue->push(m);
    } else {
        // A ramp covers its duration in whole blocks; the first step lands in this block.
        const auto blocks = static_cast<std::int64_t>(std::llround(a.rampSeconds / audio::BLOCK_PERIOD_D));
        a.track->start(a.value.resolve(scheduled.transpose),
                       a.kind == Action::Kind::RAMP ? std::max<std::int64_t>(blocks, 1) : 0);
    }
}

}  // namespace patch
