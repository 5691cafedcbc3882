// The biquad's block step: a new target set per block, reached by a linear glide of 1 % of the
// remaining distance per sample (64 % per block), and the direct-form I recursion.
//
// Once the running set is within a millionth of its target it takes the target, and from then on,
// while the target holds, the block runs four samples at a time: each sample of a chunk from the
// two outputs before the chunk, so that a sample waits on one multiply and two adds a chunk
// instead of on the one before it. The same filter; the sums are rounded in another order.
#include "audio/modules/biquad.h"

#include <cmath>
#include <numbers>

#include "audio/constants.h"
#include "audio/inputvalues.h"
#include "audio/vectorclones.h"

namespace audio::modules {

namespace {

// Near enough to stop gliding: the rest of the glide changes nothing that can be heard.
bool arrived(float running, float target) { return std::fabs(target - running) <= 1e-6f * std::fabs(target) + 1e-12f; }

struct History {
    float x1, x2, y1, y2;
};

// The steady block's terms before the recursion: b[n] = B_j of its chunk (Biquad::Lookahead),
// from x and the two inputs before it.
inline void chunkTerms(const float* __restrict x, float* __restrict b, const Biquad::Coefficients& c,
                       const Biquad::Lookahead& k, const History& h) {
    // a = b0 x + b1 x1 + b2 x2 sixteen samples at a time, x1 and x2 shifted in registers from
    // the vector before: a copy of x behind the two inputs before it, read back at once a lane
    // or two off the stores that made it, would wait for those stores to land.
    using Lanes = float __attribute__((vector_size(64)));
    constexpr int L = 16;
    Lanes before{};
    before[L - 2] = h.x2;
    before[L - 1] = h.x1;
    alignas(64) float a[BLOCK_SIZE];
    for (int n = 0; n < BLOCK_SIZE; n += L) {
        Lanes now;
        __builtin_memcpy(&now, x + n, sizeof now);
        const Lanes x1 =
            __builtin_shufflevector(before, now, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30);
        const Lanes x2 =
            __builtin_shufflevector(before, now, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29);
        const Lanes sum = (c.b0 * now + c.b1 * x1) + c.b2 * x2;
        __builtin_memcpy(a + n, &sum, sizeof sum);
        before = now;
    }
    for (int n = 0; n < BLOCK_SIZE; n += 4) {
        b[n] = a[n];
        b[n + 1] = a[n + 1] + k.h1 * a[n];
        b[n + 2] = (a[n + 2] + k.h1 * a[n + 1]) + k.h2 * a[n];
        b[n + 3] = ((a[n + 3] + k.h1 * a[n + 2]) + k.h2 * a[n + 1]) + k.h3 * a[n];
    }
}

// The steady block: y from x with the set c, four samples a chunk (Biquad::Lookahead).
QL_VECTOR_CLONES
void steadyBlock(const float* __restrict x, float* __restrict y, const Biquad::Coefficients& c,
                 const Biquad::Lookahead& k, History& h) {
    float b[BLOCK_SIZE];
    chunkTerms(x, b, c, k, h);
    float y1 = h.y1, y2 = h.y2;
    const float p10 = k.p1[0], p11 = k.p1[1], p12 = k.p1[2], p13 = k.p1[3];
    const float p20 = k.p2[0], p21 = k.p2[1], p22 = k.p2[2], p23 = k.p2[3];
    for (int n = 0; n < BLOCK_SIZE; n += 4) {
        // In registers: the next chunk waits on these, not on a store and a load.
        const float o0 = b[n] + (p10 * y1 + p20 * y2);
        const float o1 = b[n + 1] + (p11 * y1 + p21 * y2);
        const float o2 = b[n + 2] + (p12 * y1 + p22 * y2);
        const float o3 = b[n + 3] + (p13 * y1 + p23 * y2);
        y[n] = o0;
        y[n + 1] = o1;
        y[n + 2] = o2;
        y[n + 3] = o3;
        y1 = o3;
        y2 = o2;
    }
    h = {x[BLOCK_SIZE - 1], x[BLOCK_SIZE - 2], y1, y2};
}

// One steady block of each of V filters (MOST_SIDE_BY_SIDE or FEWEST_SIDE_BY_SIDE), their
// recursions interleaved: each filter's sums exactly as steadyBlock's.
constexpr int MOST_SIDE_BY_SIDE = 8;
constexpr int FEWEST_SIDE_BY_SIDE = 4;

struct SteadyJob {
    const float* x;
    float* y;
    const Biquad::Coefficients* c;
    const Biquad::Lookahead* k;
    History* h;
};

// A chunk's four outputs in one vector: o = B + (p1 y1 + p2 y2), lane j as steadyBlock's o_j,
// with y1 and y2 (the outputs before the chunk) in every lane. The chains of the filters fill
// each other's waits, so the outputs are not also made one by one in scalar registers to shorten
// a chain's own: each step is a few vector operations.
using Chunk = float __attribute__((vector_size(16)));

// Inlined into each vector version of steadyBlocks, so that it is built for that processor too.
template <int V>
[[gnu::always_inline]] inline void steadySideBySide(const SteadyJob* jobs) {
    alignas(16) float b[V][BLOCK_SIZE];
    Chunk p1[V], p2[V], y1[V], y2[V];
    float x1[V], x2[V];
    for (int v = 0; v < V; ++v) {
        const SteadyJob& job = jobs[v];
        chunkTerms(job.x, b[v], *job.c, *job.k, *job.h);
        y1[v] = Chunk{job.h->y1, job.h->y1, job.h->y1, job.h->y1};
        y2[v] = Chunk{job.h->y2, job.h->y2, job.h->y2, job.h->y2};
        x1[v] = job.x[BLOCK_SIZE - 1];
        x2[v] = job.x[BLOCK_SIZE - 2];
        __builtin_memcpy(&p1[v], job.k->p1, sizeof(Chunk));
        __builtin_memcpy(&p2[v], job.k->p2, sizeof(Chunk));
    }
    for (int n = 0; n < BLOCK_SIZE; n += 4) {
        // Unrolled, so that each filter's outputs stay in registers.
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            Chunk terms;
            __builtin_memcpy(&terms, &b[v][n], sizeof terms);
            const Chunk o = terms + (p1[v] * y1[v] + p2[v] * y2[v]);
            __builtin_memcpy(jobs[v].y + n, &o, sizeof o);
            y1[v] = __builtin_shufflevector(o, o, 3, 3, 3, 3);
            y2[v] = __builtin_shufflevector(o, o, 2, 2, 2, 2);
        }
    }
    for (int v = 0; v < V; ++v) *jobs[v].h = {x1[v], x2[v], y1[v][0], y2[v][0]};
}

// Steady blocks of `count` filters, MOST_SIDE_BY_SIDE or FEWEST_SIDE_BY_SIDE.
QL_VECTOR_CLONES
void steadyBlocks(const SteadyJob* jobs, int count) {
    if (count == MOST_SIDE_BY_SIDE) {
        steadySideBySide<MOST_SIDE_BY_SIDE>(jobs);
    } else {
        steadySideBySide<FEWEST_SIDE_BY_SIDE>(jobs);
    }
}

}  // namespace

Biquad::Lookahead Biquad::lookahead(const Coefficients& c) {
    // The impulse response h and the response to the two outputs before the chunk, p, in double:
    // p_j = f1 p_(j-1) + f2 p_(j-2) from p_(-1) = (1, 0), p_(-2) = (0, 1).
    const double f1 = c.f1, f2 = c.f2;
    Lookahead k;
    const double h1 = f1, h2 = f1 * h1 + f2, h3 = f1 * h2 + f2 * h1;
    k.h1 = static_cast<float>(h1);
    k.h2 = static_cast<float>(h2);
    k.h3 = static_cast<float>(h3);
    double before1[2] = {1.0, 0.0}, before2[2] = {0.0, 1.0};
    for (int j = 0; j < 4; ++j) {
        const double p[2] = {f1 * before1[0] + f2 * before2[0], f1 * before1[1] + f2 * before2[1]};
        k.p1[j] = static_cast<float>(p[0]);
        k.p2[j] = static_cast<float>(p[1]);
        before2[0] = before1[0], before2[1] = before1[1];
        before1[0] = p[0], before1[1] = p[1];
    }
    return k;
}

Biquad::Terms Biquad::terms(float cutoffHz, float q) {
    const double w = 2.0 * std::numbers::pi * cutoffHz / SAMPLE_RATE_D;
    const double alpha = std::sin(w) / (2.0 * q);
    return {std::cos(w), alpha, 1.0 / (1.0 + alpha)};
}

bool Biquad::steady() {
    float hz = floatOr(cutoff, 0.0f);
    if (hz > HIGHEST_HZ) hz = HIGHEST_HZ;
    if (!(hz >= 0.0f)) hz = 0.0f;
    float resonance = floatOr(q, 0.0f);
    if (!(resonance >= LOWEST_Q)) resonance = LOWEST_Q;

    if (hz != targetHz_ || resonance != targetQ_) {
        target_ = computeCoefficients(hz, resonance);
        ahead_ = lookahead(target_);
        targetHz_ = hz;
        targetQ_ = resonance;
    }
    const Coefficients target = target_;
    if (!set_) {
        running_ = target;
        set_ = true;
    }
    const Coefficients& c = running_;
    if (arrived(c.f1, target.f1) && arrived(c.f2, target.f2) && arrived(c.b0, target.b0) && arrived(c.b1, target.b1) &&
        arrived(c.b2, target.b2)) {
        running_ = target;
        return true;
    }
    return false;
}

void Biquad::process() {
    if (!steady()) {
        glide();
        return;
    }
    History h{x1_, x2_, y1_, y2_};
    steadyBlock(audioData(in)->samples.data(), samplesOf(out.data()), target_, ahead_, h);
    x1_ = h.x1;
    x2_ = h.x2;
    y1_ = h.y1;
    y2_ = h.y2;
}

void Biquad::processTogether(AudioModule* const* modules, int count) {
    // Every module here is of this one's class, a Biquad. The steady ones run MOST_SIDE_BY_SIDE
    // at a time, then FEWEST_SIDE_BY_SIDE, the rest one by one.
    Biquad* steadyOnes[MAX_TOGETHER];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        auto& f = static_cast<Biquad&>(*modules[i]);
        if (f.steady()) {
            steadyOnes[n++] = &f;
        } else {
            f.glide();
        }
    }
    int done = 0;
    while (n - done >= FEWEST_SIDE_BY_SIDE) {
        const int together = n - done >= MOST_SIDE_BY_SIDE ? MOST_SIDE_BY_SIDE : FEWEST_SIDE_BY_SIDE;
        History histories[MOST_SIDE_BY_SIDE];
        SteadyJob jobs[MOST_SIDE_BY_SIDE];
        for (int v = 0; v < together; ++v) {
            Biquad& w = *steadyOnes[done + v];
            histories[v] = {w.x1_, w.x2_, w.y1_, w.y2_};
            jobs[v] = {audioData(w.in)->samples.data(), samplesOf(w.out.data()), &w.target_, &w.ahead_, &histories[v]};
        }
        steadyBlocks(jobs, together);
        for (int v = 0; v < together; ++v) {
            Biquad& w = *steadyOnes[done + v];
            w.x1_ = histories[v].x1;
            w.x2_ = histories[v].x2;
            w.y1_ = histories[v].y1;
            w.y2_ = histories[v].y2;
        }
        done += together;
    }
    for (; done < n; ++done) {
        Biquad& w = *steadyOnes[done];
        History h{w.x1_, w.x2_, w.y1_, w.y2_};
        steadyBlock(audioData(w.in)->samples.data(), samplesOf(w.out.data()), w.target_, w.ahead_, h);
        w.x1_ = h.x1;
        w.x2_ = h.x2;
        w.y1_ = h.y1;
        w.y2_ = h.y2;
    }
}

void Biquad::glide() {
    const Coefficients target = target_;
    Coefficients c = running_;
    const float df1 = (target.f1 - c.f1) * 0.01f;
    const float df2 = (target.f2 - c.f2) * 0.01f;
    const float db0 = (target.b0 - c.b0) * 0.01f;
    const float db1 = (target.b1 - c.b1) * 0.01f;
    const float db2 = (target.b2 - c.b2) * 0.01f;

    const float* x = audioData(in)->samples.data();
    float* y = samplesOf(out.data());
    float x1 = x1_, x2 = x2_, y1 = y1_, y2 = y2_;
    for (int n = 0; n < BLOCK_SIZE; ++n) {
        c.f1 += df1;
        c.f2 += df2;
        c.b0 += db0;
        c.b1 += db1;
        c.b2 += db2;
        const float v = c.b0 * x[n] + c.b1 * x1 + c.b2 * x2 + c.f1 * y1 + c.f2 * y2;
        y[n] = v;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = v;
    }
    x1_ = x1;
    x2_ = x2;
    y1_ = y1;
    y2_ = y2;
    running_ = c;
}

}  // namespace audio::modules
