// The conversion of a captured frame to the yuv420p picture a video capture sends to ffmpeg:
// done here on the writer thread, 1.5 bytes a pixel through the pipe instead of 4, and faster
// than ffmpeg's general scaler.
#pragma once

#include <vector>

namespace demo {

// Converts width x height BGRA pixels, rows from the bottom up as GL reads them back, to the
// planes of a yuv420p video picture, rows from the top: Y, then U and V at half the width and
// height, with BT.601's studio range (Y 16 to 235, U and V 16 to 240), as ffmpeg's own
// conversion makes them and players read an untagged picture. A chroma sample is that of the
// mean colour of its 2 x 2 pixels. An odd side is padded with one black row or column: yuv420p
// has even sides. `out` is resized to fit.
void toYuv420(const unsigned char* bgra, int width, int height, std::vector<unsigned char>& out);

}  // namespace demo
