// qlpatch -play -osc as run by hand, its sound through SDL's disk audio driver: OSC from oscsend
// strikes a note and sets an input, while malformed packets and messages (from a UDP socket of
// the test's own and from oscsend) are answered on standard error and change nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/childprocess.h"
#include "support/oggfixture.h"
#include "support/shell.h"
#include "support/tempdir.h"

namespace {

// Each test runs the real program and judges it from outside, by exit status and by the files it
// leaves. The first test picks a port, starts the child, waits for its first progress line, sends
// datagrams at timed intervals, and reads the errors and the raw 16-bit stereo sound after the
// child has exited. The second needs no traffic, because a refused argument ends the run.
const std::string QLPATCH = std::string(QL_BINARY_DIR) + "/qlpatch";

using support::readText;

// A UDP port no one listens on now.
int freePort() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 from the zero initialisation, so the kernel picks an unused one, which
    // getsockname then reports in network byte order.
    bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where);
    socklen_t size = sizeof where;
    getsockname(s, reinterpret_cast<sockaddr*>(&where), &size);
    // Released so that qlpatch can bind the port itself.
    close(s);
    return ntohs(where.sin_port);
}

// Sends one datagram with the bytes exactly as given; the length comes from the string's size, so
// embedded NULs survive.
void sendRaw(int port, const std::string& bytes) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(s);
}

void oscsend(int port, const std::string& words) {
    support::run("oscsend 127.0.0.1 " + std::to_string(port) + " " + words);
}

// `from` and `frames` count stereo frames, hence the doubling into sample indices. Both channels
// enter the sum, and the result is in raw 16-bit units, not full scales. `frames` must not be 0.
double rms(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t frames) {
    double sum = 0.0;
    for (std::size_t i = 2 * from; i < 2 * (from + frames) && i < stereo.size(); ++i)
        sum += double(stereo[i]) * stereo[i];
    return std::sqrt(sum / (2.0 * frames));
}

TEST(QLPatchOsc, NotesAndValuesChangeTheSoundAndBadMessagesNothing) {
    support::TempDir dir;
    const std::string patch = dir.write("synth.patch",
                                        "module synth TestSynth\n"
                                        "module level StereoMixer 1\n"
                                        "connect synth.OUT level.CH0\n"
                                        "const level.GAIN0 0.2\n"
                                        "connect level.OUT dac.IN\n");
    const std::string out = dir.path("out.txt"), err = dir.path("err.txt"), device = dir.path("device.raw");
    const int port = freePort();
    // The -seconds argument ends this run, so every message must arrive within 4 s; the sleeps
    // below take 1.7 s of that. The 23 ms delay is about 1024 frames at 44100 Hz, which keeps the
    // disk driver near real time.
    support::ChildProcess run(
        {.program = QLPATCH,
         .args = {"-play", "-seconds", "4", "-osc", std::to_string(port), patch},
         .env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", device}, {"SDL_DISKAUDIODELAY", "23"}},
         .out = out,
         .err = err});
    const auto waitFor = [&](const std::string& path, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (readText(path).find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return readText(path).find(text) != std::string::npos;
    };
    // Datagrams sent before the program listens would be lost, so nothing is sent until it reports
    // progress.
    EXPECT_TRUE(waitFor(out, "     0.0 s")) << readText(out) << readText(err);
    sendRaw(port, "not OSC at all");
    // The explicit length keeps the NULs: 12 bytes of address, 8 of type tags and 8 of name make
    // 28, with nothing left for the two integers.
    sendRaw(port, std::string("/note/on\0\0\0\0,sii\0\0\0\0synth\0\0\0", 28));  // its integers cut off
    oscsend(port, "/note/on si synth 69");
    oscsend(port, "/set sf nobody.GAIN0 0.5");
    oscsend(port, "/volume f 0.5");
    // Leaves a stretch in which a wrongly accepted message would be heard; the check on `first`
    // below asks for at least half of it to be silent.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    oscsend(port, "/note/on sii synth 69 100");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    oscsend(port, "/set sf level.GAIN0 0");
    EXPECT_EQ(run.wait(), 0) << readText(err);
    const std::string errors = readText(err);
    for (const char* expected : {
             "qlpatch: OSC packet of 14 bytes is no OSC message (ignored)\n",
             "qlpatch: OSC packet of 28 bytes is no OSC message (ignored)\n",
             "qlpatch: OSC /note/on: expected NAME note velocity (a string and two numbers), got types 'si'\n",
             "qlpatch: OSC /set nobody.GAIN0: the patch gives no value to that input (a const, at or midi cc line "
             "would)\n",
             "qlpatch: OSC unknown address /volume (/note/on, /note/off, /set, /ramp)\n",
         }) {
        EXPECT_NE(errors.find(expected), std::string::npos) << expected << " in\n" << errors;
    }

    // Silence until the note, the note at its pitch, and silence again once its level is 0.
    const std::vector<std::int16_t> sound = support::samplesFromLE16(support::readBytes(device));
    const std::size_t frames = sound.size() / 2;
    ASSERT_GT(frames, 44100u * 3);
    std::size_t first = 0;
    while (first < frames && sound[2 * first] == 0) ++first;
    EXPECT_GT(first, 44100u / 4) << "sound before the note";
    // Bounds the reads below, the furthest of which ends at first + 13230.
    ASSERT_LT(first + 22050, frames);
    EXPECT_GT(rms(sound, first + 4410, 8820), 300.0);
    // The period of the strongest repetition: A4's.
    double best = -1.0;
    // Lags of 20 to 1000 frames span 2205 Hz down to 44.1 Hz. A4 repeats every 100.2 frames, so
    // lag 100 gives 441 Hz; the 3% tolerance accepts lags 98 to 103.
    int period = 0;
    for (int lag = 20; lag <= 1000; ++lag) {
        double sum = 0.0;
        for (std::size_t i = first + 4410; i < first + 4410 + 4096; ++i)
            sum += double(sound[2 * i]) * sound[2 * (i + lag)];
        if (sum > best) best = sum, period = lag;
    }
    EXPECT_NEAR(44100.0 / period / 440.0, 1.0, 0.03) << period << " frames";
    // The last 0.1 s must be exactly zero, not merely quiet.
    EXPECT_EQ(rms(sound, frames - 4410, 4410), 0.0) << "level 0 set by OSC";
}

TEST(QLPatchOsc, AnAddressThatIsNoneIsAMessage) {
    support::TempDir dir;
    const std::string patch = dir.write("p.patch", "module synth TestSynth\nconnect synth.OUT dac.IN\n");
    const std::string err = dir.path("err.txt");
    const int status = std::system(("SDL_AUDIODRIVER=dummy " + QLPATCH + " -play -osc 9000 -osc-host localhost " +
                                    support::shellQuote(patch) + " >/dev/null 2>" + support::shellQuote(err))
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Compares the whole of standard error, so any further output fails the test too.
    EXPECT_EQ(readText(err), "qlpatch: -osc-host localhost is no IPv4 address (such as 127.0.0.1 or 0.0.0.0)\n");
}

}  // namespace
