// The control thread of live playing: it opens the device, keeps the scores fed ahead of the
// audio thread, watches the patch file, reads the key window and prints the status, while SDL's
// audio thread runs the graph. Signals only raise a flag; the loop ends the sound with a short
// fade and closes the device, which joins the audio thread.
#include "play.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <future>
#include <list>
#include <mutex>
#include <memory>
#include <thread>

#include "audio/constants.h"
#include "audio/jackrenderer.h"
#include "audio/sdlrenderer.h"
#include "keywindow.h"
#include "patch/liveplayer.h"
#include "patch/alsamidiinput.h"
#include "patch/midifile.h"
#include "patch/midiinbox.h"
#include "patch/oscinput.h"
#include "patch/livescore.h"
#include "patch/patch.h"
#include "util/sdlerror.h"
#include "util/textfile.h"

namespace qlpatch {

static_assert(PlayOptions{}.bufferFrames == audio::SDLRenderer::BUFFER_FRAMES);

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t NO_END = std::int64_t{1} << 40;  // blocks: half a millennium
constexpr auto POLL = std::chrono::milliseconds(10);
// A changed file is read once it has stayed the same this long: an editor may write in steps.
constexpr auto SETTLE = std::chrono::milliseconds(150);
// How far ahead of the audio thread the scores are unrolled.
constexpr double LOOKAHEAD_SECONDS = 1.0;

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int) { stopSignal = 1; }

// Installed before SDL starts its video (which would otherwise turn them into quit events, and
// only while a window exists): Ctrl-C and kill end the run through the same path.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

double secondsOf(std::int64_t block) { return static_cast<double>(block) * audio::BLOCK_PERIOD_D; }

// What identifies a version of a file without reading it.
struct FileStamp {
    bool exists = false;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t size = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;

    static FileStamp of(const std::string& path) {
        struct stat s {};
        FileStamp stamp;
        if (::stat(path.c_str(), &s) != 0) return stamp;
        stamp.exists = true;
        stamp.modified = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
        stamp.size = static_cast<std::int64_t>(s.st_size);
        stamp.inode = static_cast<std::uint64_t>(s.st_ino);
        return stamp;
    }
};

// The position, rewritten in place on a terminal, a line a second otherwise.
class StatusLine {
public:
    StatusLine() : terminal_(::isatty(STDOUT_FILENO) != 0) {}

    // The end shown after the position; 0 for none.
    void setEnd(double seconds) { end_ = seconds; }
    // What the count after the position counts.
    void setCounted(const char* what) { counted_ = what; }

    void show(double seconds, int underruns) {
        const auto now = Clock::now();
        if (terminal_ ? now < next_ : static_cast<int>(seconds) == lastWhole_) return;
        next_ = now + std::chrono::milliseconds(100);
        lastWhole_ = static_cast<int>(seconds);
        char total[32] = "";
        if (end_ > 0.0) std::snprintf(total, sizeof total, " / %.1f s", end_);
        std::printf("%s%8.1f s%s   %s %d%s", terminal_ ? "\r" : "", terminal_ ? seconds : std::floor(seconds), total,
                    counted_, underruns, terminal_ ? "\033[K" : "\n");
        std::fflush(stdout);
        shown_ = terminal_;
    }

    // A line of its own, not overwritten by the status.
    void print(std::FILE* stream, const std::string& text) {
        if (shown_) std::fputs("\r\033[K", stdout), std::fflush(stdout);
        shown_ = false;
        std::fprintf(stream, "%s\n", text.c_str());
        std::fflush(stream);
    }

    void finish() {
        if (shown_) std::fputs("\n", stdout), std::fflush(stdout);
        shown_ = false;
    }

private:
    bool terminal_;
    double end_ = 0.0;
    const char* counted_ = "underruns";
    Clock::time_point next_{};
    int lastWhole_ = -1;
    bool shown_ = false;
};

// The running session: the scores it owns, the player and the device.
class Session {
public:
    Session(const PlayOptions& options, StatusLine& status) : options_(options), status_(status) {}

    // Reads the patch and opens the device; false after a message on the error stream.
    bool open();
    // The control loop; returns when the run has ended and the fade-out has reached the device,
    // false when the JACK server went away first (after saying so).
    bool run();
    // Writes the MIDI played, if asked; false after a message.
    bool writeRecording();
    // Buffer underruns of the SDL device, or JACK's xruns.
    int underruns() const { return jack_ ? jack_->xrunCount() : device_ ? device_->underrunCount() : 0; }
    double stoppedAt() const { return secondsOf(stoppedAt_); }
    // Closes the device, joining the audio thread.
    void close() {
        device_.reset();
        jack_.reset();
    }

private:
    void feedAll();
    void collectRetired();
    void replace();
    void checkFile();
    void reload();
    void collectRead();
    bool openSdl();
    void takePlayed();
    bool openJack();
    audio::modules::DAC& dac() { return jack_ ? jack_->dac() : device_->dac(); }

    const PlayOptions& options_;
    StatusLine& status_;
    std::int64_t endBlock_ = NO_END;
    std::int64_t bufferBlocks_ = 0;
    std::list<std::unique_ptr<patch::LiveScore>> scores_;  // every score the player may touch
    std::unique_ptr<patch::LiveScore> waiting_;            // read again, not yet offered
    bool readAgain_ = false;
    std::string keptText_;  // what the last replacement kept, for its status line
    std::unique_ptr<patch::LivePlayer> player_;
    // MIDI waiting for its block; before the device, which hands it over until it is closed.
    std::unique_ptr<patch::MidiInbox> inbox_;
    std::unique_ptr<patch::OscInput> osc_;
    std::unique_ptr<patch::AlsaMidiInput> alsa_;
    std::vector<patch::MidiFileEvent> played_;  // taken from the inbox as it plays
    std::unique_ptr<audio::SDLRenderer> device_;
    std::unique_ptr<audio::JackRenderer> jack_;
    std::unique_ptr<KeyWindow> keys_;
    FileStamp seen_;
    Clock::time_point changedAt_{};
    bool changed_ = false;
    int swapsSeen_ = 0;
    std::int64_t stoppedAt_ = 0;
    // Last: a read still running is waited for before the player it asks goes away.
    std::future<std::unique_ptr<patch::LiveScore>> reading_;
};

bool Session::open() {
    try {
        auto first = std::make_unique<patch::Patch>(options_.patch);
        double seconds = options_.seconds;
        if (seconds == 0.0 && !options_.watch && options_.keys.empty() && options_.midi.empty() &&
            options_.oscPort == 0)
            seconds = first->defaultSeconds();
        if (seconds > 0.0) {
            const auto frames = std::llround(seconds * audio::SAMPLE_RATE_D);
            endBlock_ = (frames + audio::BLOCK_SIZE - 1) / audio::BLOCK_SIZE;
            status_.setEnd(static_cast<double>(frames) / audio::SAMPLE_RATE_D);
        }
        seen_ = FileStamp::of(options_.patch);
        scores_.push_back(std::make_unique<patch::LiveScore>(std::move(first), endBlock_, options_.keys, options_.midi,
                                                             options_.oscPort != 0));
        // After the keys have their input: it is connected then.
        for (const std::string& warning : scores_.back()->patch().warnings())
            std::fprintf(stderr, "Warning: %s\n", util::printable(warning).c_str());
        player_ = std::make_unique<patch::LivePlayer>(*scores_.back());
        player_->endAt(endBlock_);
        if (!options_.midi.empty()) {
            inbox_ = std::make_unique<patch::MidiInbox>();
            if (!options_.midiRecord.empty()) inbox_->record();
            player_->setMidiInbox(inbox_.get());
        }
        if (options_.oscPort != 0) {
            try {
                osc_ = std::make_unique<patch::OscInput>(options_.oscHost, options_.oscPort);
            } catch (const patch::OscError& e) {
                std::fprintf(stderr, "qlpatch: %s\n", util::printable(e.what()).c_str());
                return false;
            }
            player_->setOscInput(osc_.get());
            std::printf("qlpatch: OSC on UDP %s:%d: /note/on, /note/off, /set, /ramp\n", options_.oscHost.c_str(),
                        options_.oscPort);
        }
        bufferBlocks_ = options_.bufferFrames / audio::BLOCK_SIZE;
        feedAll();
    } catch (const util::Error& e) {
        std::fprintf(stderr, "%s\n", util::printable(e.what()).c_str());
        return false;
    }
    // The key window first: without a display there is nothing to play from, whatever the sound.
    try {
        if (!options_.keys.empty()) keys_ = std::make_unique<KeyWindow>(*player_, options_.keys);
    } catch (const util::Error& e) {
        std::fprintf(stderr, "qlpatch: %s\n", util::printable(e.what()).c_str());
        return false;
    }
    return options_.jack ? openJack() : openSdl();
}

bool Session::openSdl() {
    if (!options_.midi.empty()) {
        // The ALSA sequencer is the way in for MIDI without JACK.
        try {
            alsa_ = std::make_unique<patch::AlsaMidiInput>(*inbox_, options_.jackName);
        } catch (const patch::AlsaMidiError& e) {
            std::fprintf(stderr, "qlpatch: -midi without -jack plays from the ALSA sequencer, and %s: use -jack\n",
                         util::printable(e.what()).c_str());
            keys_.reset();
            return false;
        }
        std::printf("qlpatch: MIDI in at the ALSA sequencer port %d:%d (%s:midi_in)\n", alsa_->client(), alsa_->port(),
                    options_.jackName.c_str());
    }
    try {
        device_ = std::make_unique<audio::SDLRenderer>(options_.bufferFrames);
    } catch (const util::SDLError& e) {
        std::fprintf(stderr, "qlpatch: no sound device: %s\n", util::printable(e.what()).c_str());
        keys_.reset();
        return false;
    }
    device_->dac().in.connect(player_->out.source());
    const int frames = device_->audioSpec().samples;
    std::printf("qlpatch: playing %s; buffer %d frames = %.1f ms, heard about %.0f ms after the graph makes it\n",
                options_.patch.c_str(), frames, 1000.0 * frames / audio::SAMPLE_RATE_D,
                2000.0 * frames / audio::SAMPLE_RATE_D);
    std::fflush(stdout);
    return true;
}

bool Session::openJack() {
    try {
        jack_ = std::make_unique<audio::JackRenderer>(audio::JackOptions{.clientName = options_.jackName,
                                                                         .serverName = {},
                                                                         .connect = options_.connect,
                                                                         .midiIn = !options_.midi.empty()});
        jack_->setMidiReceiver(inbox_.get());
        jack_->dac().in.connect(player_->out.source());
    } catch (const util::Error& e) {
        std::fprintf(stderr, "qlpatch: %s\n", util::printable(e.what()).c_str());
        jack_.reset();
        keys_.reset();
        return false;
    }
    const int period = jack_->periodFrames();
    // The scores are fed a period and a block ahead of the callback.
    bufferBlocks_ = period / audio::BLOCK_SIZE + 1;
    status_.setCounted("xruns");
    std::string late;
    if (jack_->addedLatencyFrames() > 0) {
        late = ", plus one block (1.5 ms): a period below 64 frames holds no whole block";
    }
    std::printf("qlpatch: playing %s through JACK server \"%s\" as %s; period %d frames = %.2f ms%s\n",
                options_.patch.c_str(), jack_->serverName().c_str(), jack_->clientName().c_str(), period,
                1000.0 * period / audio::SAMPLE_RATE_D, late.c_str());
    std::fflush(stdout);
    return true;
}

void Session::takePlayed() {
    patch::MidiInbox::Played played;
    while (inbox_ && inbox_->takePlayed(played))
        played_.push_back({played.block * audio::BLOCK_SIZE, played.message, 0});
}

bool Session::writeRecording() {
    if (options_.midiRecord.empty()) return true;
    takePlayed();
    try {
        patch::writeMidiFile(options_.midiRecord, played_);
    } catch (const util::Error& e) {
        std::fprintf(stderr, "qlpatch: %s\n", util::printable(e.what()).c_str());
        return false;
    }
    std::printf("qlpatch: %zu MIDI messages played, in %s", played_.size(), options_.midiRecord.c_str());
    if (inbox_->unrecorded() > 0) std::printf(" (%lld more not kept)", static_cast<long long>(inbox_->unrecorded()));
    std::printf("\n");
    return true;
}

void Session::feedAll() {
    const std::int64_t until =
        player_->block() + bufferBlocks_ + static_cast<std::int64_t>(LOOKAHEAD_SECONDS * audio::BLOCK_RATE_D);
    for (auto& score : scores_) score->feed(until);
}

void Session::collectRetired() {
    if (patch::LiveScore* done = player_->takeRetired()) {
        {
            // The crossfades are over: the graphs that stay let go of the one that goes.
            std::lock_guard guard(player_->lock);
            for (auto& score : scores_) {
                if (score.get() != done) score->patch().graph().releaseOld();
            }
        }
        scores_.remove_if([done](const std::unique_ptr<patch::LiveScore>& s) { return s.get() == done; });
    }
}

// The score read again takes over at the block the audio thread renders next: skipped the last
// few blocks there, given the running graph's unchanged instances with their state, fed its
// first actions, all while the audio thread waits between two blocks.
void Session::replace() {
    patch::LiveScore& next = *waiting_;
    const std::string keys = options_.keys.substr(0, options_.keys.find('.'));
    try {
        // Most of the way while the audio thread plays on: under the player's lock only the
        // block or two it moves on meanwhile are left.
        next.skipTo(player_->block());
        const bool done = player_->replace(next, [&](std::int64_t block, patch::LiveScore& running) {
            // What may fail first: once the running graph's modules are adopted, the new graph
            // must take over.
            next.skipTo(block);
            next.feed(block + bufferBlocks_ + 1);
            next.patch().sink().continueFrom(running.patch().sink().getBlocks());
            const std::vector<std::string> kept = next.patch().graph().adopt(running.patch().graph());
            next.setKeysKept(!keys.empty() && std::find(kept.begin(), kept.end(), keys) != kept.end());
            keptText_ = "; " + std::to_string(kept.size()) + " of " +
                        std::to_string(next.patch().graph().instanceCount()) + " instances kept as they were";
        });
        if (done) scores_.push_back(std::move(waiting_));
    } catch (const util::Error& e) {
        status_.print(stderr, util::printable(e.what()) + " (the previous patch plays on)");
        waiting_.reset();
    }
}

void Session::checkFile() {
    const FileStamp now = FileStamp::of(options_.patch);
    if (now != seen_) {
        seen_ = now;
        changed_ = true;
        changedAt_ = Clock::now();
    } else if (changed_ && now.exists && Clock::now() - changedAt_ >= SETTLE) {
        changed_ = false;
        reload();
    }
}

// Reading a patch may take a while (music to decode, a long score to skip through): it runs on a
// thread of its own while this one keeps the running score fed. One read at a time; a change
// during a read is read after it.
void Session::reload() {
    if (reading_.valid()) {
        readAgain_ = true;
        return;
    }
    reading_ = std::async(std::launch::async, [this] {
        auto score = std::make_unique<patch::LiveScore>(std::make_unique<patch::Patch>(options_.patch), endBlock_,
                                                        options_.keys, options_.midi, options_.oscPort != 0);
        // To where the player is now; the blocks it plays meanwhile are skipped as it takes over.
        score->skipTo(player_->block());
        return score;
    });
}

void Session::collectRead() {
    if (!reading_.valid() || reading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    try {
        auto score = reading_.get();
        for (const std::string& warning : score->patch().warnings())
            status_.print(stderr, "Warning: " + util::printable(warning));
        waiting_ = std::move(score);  // replaces one read before and not yet offered
        feedAll();
    } catch (const util::Error& e) {
        status_.print(stderr, util::printable(e.what()) + " (the previous patch plays on)");
    }
    if (readAgain_) {
        readAgain_ = false;
        reload();
    }
}

bool Session::run() {
    if (jack_) {
        try {
            jack_->play();
        } catch (const util::Error& e) {
            std::fprintf(stderr, "qlpatch: %s\n", util::printable(e.what()).c_str());
            return false;
        }
        if (!jack_->warnings().empty()) std::fprintf(stderr, "qlpatch: %s", jack_->warnings().c_str());
    } else {
        device_->play();
    }
    bool ending = false;
    std::int64_t fadeEnd = 0;
    // A device that stops asking for buffers must not keep the run from ending.
    constexpr auto PATIENCE = std::chrono::seconds(2);
    Clock::time_point endingSince{};
    // The fade may begin up to a buffer after fadeEnd (the device renders a buffer at a time).
    const auto deadline = [&] { return fadeEnd + patch::LivePlayer::FADE_BLOCKS + 2 * bufferBlocks_; };
    while (true) {
        if (jack_ && jack_->serverGone()) {
            char at[32];
            std::snprintf(at, sizeof at, "%.2f s", secondsOf(player_->block()));
            status_.print(stderr,
                          "qlpatch: the JACK server \"" + jack_->serverName() + "\" has gone away; stopped at " + at);
            stoppedAt_ = player_->block();
            keys_.reset();
            return false;
        }
        const bool windowOpen = keys_ ? keys_->poll() : true;
        const std::int64_t block = player_->block();
        if (!ending && (stopSignal != 0 || !windowOpen || block >= endBlock_)) {
            ending = true;
            fadeEnd = std::min(block, endBlock_);
            player_->endAt(fadeEnd);
            stoppedAt_ = fadeEnd;
            endingSince = Clock::now();
        }
        // The fade-out and the buffer after it have reached the device.
        if (ending && (block >= deadline() || Clock::now() - endingSince > PATIENCE)) break;
        try {
            feedAll();
        } catch (const util::Error& e) {
            status_.print(stderr, util::printable(e.what()));
            stopSignal = 1;
        }
        collectRetired();
        if (waiting_) replace();
        if (player_->swaps() != swapsSeen_) {
            swapsSeen_ = player_->swaps();
            char text[64];
            std::snprintf(text, sizeof text, " read again, playing from %.3f s", secondsOf(player_->lastSwapBlock()));
            status_.print(stdout, "qlpatch: " + options_.patch + text + keptText_);
        }
        if (options_.watch && !ending) checkFile();
        collectRead();
        if (osc_) {
            for (const std::string& fault : osc_->takeFaults()) status_.print(stderr, "qlpatch: OSC " + fault);
        }
        takePlayed();
        status_.show(secondsOf(block), underruns());
        std::this_thread::sleep_for(POLL);
    }
    keys_.reset();
    return true;
}

}  // namespace

int play(const PlayOptions& options) {
    catchStopSignals();
    StatusLine status;
    Session session(options, status);
    if (!session.open()) return 1;
    const bool played = session.run();
    const int underruns = session.underruns();
    session.close();
    SDL_Quit();
    status.finish();
    // What was played is kept even when the server went away in the middle.
    const bool written = session.writeRecording();
    if (!played || !written) return 1;
    std::printf("qlpatch: stopped at %.2f s; %d %s\n", session.stoppedAt(), underruns,
                options.jack ? "xruns" : "buffer underruns");
    return 0;
}

}  // namespace qlpatch
