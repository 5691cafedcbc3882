// CaptureProgress: the estimate of the time left from the mean time per frame so far, and the
// CPU time of the whole capture, ffmpeg's included, for the closing line.
#include "demo/captureprogress.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace demo {

// Reports a capture's progress to a stream the caller supplies: frameDone follows a drawn frame,
// and finish writes the closing line. CaptureRun samples cpuSeconds before and after its drawn
// frames and passes in the difference.
CaptureProgress::CaptureProgress(std::FILE* out, long long total, bool terminal)
    : out_(out), total_(total), terminal_(terminal) {}

bool CaptureProgress::isTerminal(std::FILE* out) { return isatty(fileno(out)) == 1; }

void CaptureProgress::frameDone(long long done, double elapsedSeconds) {
    // Needs done of at least 1. With 30 of 120 frames drawn in 15 s the mean is 0.5 s, so 45 s are
    // left.
    const double left = elapsedSeconds / static_cast<double>(done) * static_cast<double>(total_ - done);
    if (terminal_) {
        std::fprintf(out_, "\rframe %lld of %lld, %.0f s left   ", done, total_, left);
    } else {
        // Rounds down: of 25 frames, the third gives 30 / 25 = 1 and prints 10 %, the fourth gives
        // 1 again and prints nothing.
        const int tenths = total_ > 0 ? static_cast<int>(done * 10 / total_) : 10;
        if (tenths <= tenthsShown_) return;
        tenthsShown_ = tenths;
        std::fprintf(out_, "frame %lld of %lld (%d %%), %.0f s left\n", done, total_, tenths * 10, left);
    }
    std::fflush(out_);
}

void CaptureProgress::finish(long long done, double elapsedSeconds, double cpuSeconds) {
    // Ends the rewritten line, which exists only if a frame was reported.
    if (terminal_ && done > 0) std::fputc('\n', out_);
    const double frames = static_cast<double>(std::max(done, 1LL));
    std::fprintf(out_, "captured %lld frames in %.1f s (%.2f frames/s, %.0f ms of CPU a frame)\n", done, elapsedSeconds,
                 elapsedSeconds > 0 ? static_cast<double>(done) / elapsedSeconds : 0.0, 1000 * cpuSeconds / frames);
    std::fflush(out_);
}

double CaptureProgress::cpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        for (const timeval& t : {usage.ru_utime, usage.ru_stime})
            total += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    }
    return total;
}

}  // namespace demo
