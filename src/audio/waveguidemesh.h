// A network of waveguide junctions: the input enters at the first node, and the last node only
// listens (it never scatters), so what reaches it leaves the network as the output.
#pragma once

#include <memory>
#include <vector>

#include "audio/constants.h"

#include "audio/waveguide.h"
#include "audio/waveguidenode.h"

namespace audio {

// Speeds of sound in m/s that size a mesh's waveguides, by material index.
enum class Material { AIR, M1, M2, M3, M4, M5, M6, M7, M8 };
// 340, 3300, 3500, 3650, 3850, 4500, 5000, 5100, 5250; any index beyond 8 reads as 8.
float speedOfSound(int material);

class WaveguideMesh {
public:
    virtual ~WaveguideMesh() = default;

    virtual void addNode(std::unique_ptr<WaveguideNode> node) { nodes.push_back(std::move(node)); }
    virtual void addWaveguide(int a, int b, float coefficient, float lengthMs) {
        waveguides.push_back(std::make_unique<Waveguide>(*nodes[static_cast<std::size_t>(a)],
                                                         *nodes[static_cast<std::size_t>(b)], coefficient, lengthMs));
    }
    // One sample through the network: every node gathers, the input joins the first node, every
    // node but the last scatters; answers the last node's value.
    virtual float tick(float input) {
        for (auto& n : nodes) {
            n->clear();
            n->gather();
        }
        nodes.front()->v += input;
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->scatter();
        return nodes.back()->v;
    }
    // A block of BLOCK_SIZE samples through the network: out[k] = tick(in[k]), the same values
    // computed with the same operations, but a stretch of samples at a time: within a stretch no
    // longer than the shortest line that is written, every read finds what was written before the
    // stretch, so each junction gathers, and then scatters, the whole stretch in one loop. A
    // subclass that changes how its nodes gather or scatter overrides this with the tick loop.
    virtual void process(const float* in, float* out);

    std::vector<std::unique_ptr<Waveguide>> waveguides;
    std::vector<std::unique_ptr<WaveguideNode>> nodes;

private:
    // The junction values of a stretch, BLOCK_SIZE per node.
    std::vector<float> values_;
};

}  // namespace audio
