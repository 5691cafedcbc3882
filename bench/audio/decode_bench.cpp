// Decoding the whole music file into memory, side by side with the reference decoder oggdec
// decoding the same file to /dev/null in the same run. Both use libvorbisfile, so the ratio shows
// what our reading, conversion and storage add. CPU time is compared (the child's through
// getrusage) because wall time on a shared machine mostly measures the neighbours; the best of
// the iterations counts, and the order alternates so neither side always runs on a warm cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <stdexcept>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "musicfixture.h"

extern char** environ;

namespace {

struct Cost {
    double cpu = std::numeric_limits<double>::infinity();
    double wall = std::numeric_limits<double>::infinity();
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

double childrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void runOggdec(const std::string& path, Cost& best) {
    const char* argv[] = {"oggdec", "-Q", "-o", "/dev/null", path.c_str(), nullptr};
    const double cpu0 = childrenCpu(), wall0 = now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "oggdec", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        throw std::runtime_error("cannot run oggdec");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("oggdec failed");
    best.cpu = std::min(best.cpu, childrenCpu() - cpu0);
    best.wall = std::min(best.wall, now() - wall0);
}

double runOurs(const std::string& path, Cost& best) {
    const double cpu0 = processCpu(), wall0 = now();
    audio::OGGFile file(path);
    const audio::OGGBuffer buffer(file);
    benchmark::DoNotOptimize(buffer.samplesPointer());
    const double wall = now() - wall0;
    best.cpu = std::min(best.cpu, processCpu() - cpu0);
    best.wall = std::min(best.wall, wall);
    return wall;
}

void BM_DecodeMusicVsOggdec(benchmark::State& state) {
    const std::string& path = support::music().path();
    Cost ours, oggdec;
    runOggdec(path, oggdec);  // brings the file into the page cache
    oggdec = Cost{};
    bool oursFirst = true;
    for (auto _ : state) {
        double wall = 0;
        if (oursFirst) {
            wall = runOurs(path, ours);
            runOggdec(path, oggdec);
        } else {
            runOggdec(path, oggdec);
            wall = runOurs(path, ours);
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(wall);
    }
    state.counters["ours_cpu_s"] = ours.cpu;
    state.counters["oggdec_cpu_s"] = oggdec.cpu;
    state.counters["cpu_ratio"] = ours.cpu / oggdec.cpu;
    state.counters["ours_wall_s"] = ours.wall;
    state.counters["oggdec_wall_s"] = oggdec.wall;
    state.counters["wall_ratio"] = ours.wall / oggdec.wall;
}
BENCHMARK(BM_DecodeMusicVsOggdec)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
