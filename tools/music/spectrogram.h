// The picture of a whole soundtrack: a log-frequency spectrogram with the demo's sections marked
// and named, beat ticks, and under it a lane with the loudness follower's level.
#pragma once

#include <string>
#include <vector>

namespace music {

// Draws the mono mix and the follower's level per 64-frame block into a PNG at `path`, which may
// not be one of `inputs`.
void drawSpectrogram(const std::vector<float>& mono, const std::vector<float>& level, const std::string& path,
                     const std::vector<std::string>& inputs);

// What the picture shows, for the report.
std::string spectrogramLegend();

}  // namespace music
