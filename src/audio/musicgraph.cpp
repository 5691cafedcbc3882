// Wiring of the demo's audio graph.
#include "audio/musicgraph.h"

namespace audio {

MusicGraph::MusicGraph(const OGGBuffer& music) : player(music) { follower.in.connect(player.out.data()); }

void MusicGraph::playThrough(modules::DAC& sink) { sink.in.connect(follower.out.data()); }

}  // namespace audio
