// The materials table and the block step of a mesh.
#include "audio/waveguidemesh.h"

#include <algorithm>
#include <cmath>

#include "audio/utils.h"

namespace audio {

float speedOfSound(int material) {
    static const float speeds[] = {340.0f, 3300.0f, 3500.0f, 3650.0f, 3850.0f, 4500.0f, 5000.0f, 5100.0f, 5250.0f};
    return speeds[std::clamp(material, 0, 8)];
}

namespace {

// Adds to v[k], for k < count, what `line` reads `delay` samples back at the k-th tick of the
// stretch: entries before the stretch only, the write position moving on by one a tick when
// the line is written (`moving`) and staying put when it is not. Each read is DelayLine::read.
void gatherStretch(float* v, const DelayLine& line, bool moving, int count) {
    const float* y = line.samples.data();
    const std::int32_t mask = line.mask;
    const float whole = std::floor(line.delay);
    const float t = line.delay - whole;
    const std::int32_t first = line.writeIndex - static_cast<std::int32_t>(whole);
    if (t == 0.0f) {
        // A whole delay reads the entry `delay` places back exactly, as the curve does at t = 0.
        for (int k = 0; k < count; ++k) v[k] += y[(moving ? first + k : first) & mask];
        return;
    }
    for (int k = 0; k < count; ++k) {
        const std::int32_t i = moving ? first + k : first;
        v[k] += hermite(y[(i + 1) & mask], y[i & mask], y[(i - 1) & mask], y[(i - 2) & mask], t);
    }
}

}  // namespace

void WaveguideMesh::process(const float* in, float* out) {
    const std::size_t n = nodes.size();
    if (n == 0) {
        for (int k = 0; k < BLOCK_SIZE; ++k) out[k] = 0.0f;
        return;
    }
    values_.resize(n * BLOCK_SIZE);  // allocates once, at the first block
    // A line is written once a tick by the node it leaves, unless that is the last node, which
    // never scatters. The stretch is no longer than the shortest delay of a written line.
    int stretch = BLOCK_SIZE;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (const DelayLine* line : nodes[i]->outgoing)
            stretch = std::min(stretch, std::max(1, static_cast<int>(std::floor(line->delay))));
    }
    const auto written = [&](const DelayLine* line) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            for (const DelayLine* o : nodes[i]->outgoing)
                if (o == line) return true;
        }
        return false;
    };
    for (int start = 0; start < BLOCK_SIZE; start += stretch) {
        const int count = std::min(stretch, BLOCK_SIZE - start);
        for (std::size_t j = 0; j < n; ++j) {
            float* v = values_.data() + j * BLOCK_SIZE;
            for (int k = 0; k < count; ++k) v[k] = 0.0f;
            for (const DelayLine* line : nodes[j]->incoming) gatherStretch(v, *line, written(line), count);
        }
        for (int k = 0; k < count; ++k) values_[static_cast<std::size_t>(k)] += in[start + k];
        for (std::size_t j = 0; j + 1 < n; ++j) {
            WaveguideNode& node = *nodes[j];
            float* v = values_.data() + j * BLOCK_SIZE;
            for (int k = 0; k < count; ++k) v[k] *= node.g;
            if (node.outgoing.empty()) continue;
            const auto lines = static_cast<float>(node.outgoing.size());
            for (DelayLine* line : node.outgoing) {
                float* y = line->samples.data();
                for (int k = 0; k < count; ++k) y[(line->writeIndex + 1 + k) & line->mask] = v[k] / lines;
                line->writeIndex = (line->writeIndex + count) & line->mask;
            }
        }
        const float* last = values_.data() + (n - 1) * BLOCK_SIZE;
        for (int k = 0; k < count; ++k) out[start + k] = last[k];
        for (std::size_t j = 0; j < n; ++j) nodes[j]->v = values_[j * BLOCK_SIZE + static_cast<std::size_t>(count - 1)];
    }
}

}  // namespace audio
