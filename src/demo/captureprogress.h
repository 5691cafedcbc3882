// The progress of a capture on standard error. On a terminal one line rewrites itself after
// every frame; anywhere else (a log file, CI) a line is printed at every tenth of the frames, so
// a log holds ten lines instead of thousands of carriage returns. Both end with the rate.
#pragma once

#include <cstdio>

namespace demo {

class CaptureProgress {
public:
    // total: frames to draw; terminal: whether `out` shows a rewritable line.
    CaptureProgress(std::FILE* out, long long total, bool terminal);
    static bool isTerminal(std::FILE* out);

    // `done` frames drawn in `elapsedSeconds` since the first.
    void frameDone(long long done, double elapsedSeconds);
    // Every frame written: "captured N frames in S s (F frames/s, C ms of CPU a frame)", the
    // CPU time being that of this process and its finished children (the video encoder).
    void finish(long long done, double elapsedSeconds, double cpuSeconds);
    // CPU seconds used so far by this process and the children it has waited for.
    static double cpuSeconds();

private:
    std::FILE* out_;
    long long total_;
    bool terminal_;
    int tenthsShown_ = 0;
};

}  // namespace demo
