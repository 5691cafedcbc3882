// The demo's own audio graph: the music player feeding the loudness follower, whose stereo output
// goes to a sink. The demo, the tools and the tests that play the soundtrack all build it here,
// so the chain the visuals listen to is wired in one place.
#pragma once

#include "audio/modules/dac.h"
#include "audio/modules/oggplayer.h"
#include "audio/modules/triplefollower.h"

namespace audio {

class OGGBuffer;

class MusicGraph {
public:
    // player -> follower. The buffer must outlive the graph.
    explicit MusicGraph(const OGGBuffer& music);
    MusicGraph(const MusicGraph&) = delete;
    MusicGraph& operator=(const MusicGraph&) = delete;

    // follower -> sink: what the sink plays from now on is the music.
    void playThrough(modules::DAC& sink);

    modules::OGGPlayer player;
    modules::TripleFollower follower;
};

}  // namespace audio
