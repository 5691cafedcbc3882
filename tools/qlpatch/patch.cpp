// Parsing and rendering of qlpatch files. Every statement is one line of blank-separated words;
// the graph's own errors (unknown module, pin or parameter, wrong types) keep the engine's text.
#include "patch.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/constants.h"
#include "audio/errors.h"
#include "audio/inputpin.h"
#include "audio/modulefactory.h"
#include "audio/modules/oggplayer.h"
#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "audio/outputpin.h"

namespace qlpatch {

namespace {

// The fault of one line, before it gets its file and line number.
struct LineError {
    // Text only, without position: the constructor's catch turns it into a PatchError with the
    // file and line.
    std::string message;
};

// Usable only beneath parseLine(): LineError is caught nowhere but in the Patch constructor.
[[noreturn]] void fail(const std::string& message) { throw LineError{message}; }

// Splits a line into words: blanks separate, double quotes group, '#' starts a comment.
std::vector<std::string> splitWords(const std::string& line) {
    // Neighbouring quoted and bare text are not joined: ab"c d" gives two words, ab and c d. An
    // empty pair of quotes gives an empty word, and a quoted '#' or blank is ordinary text. There
    // are no escapes, so a word cannot contain a double quote.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) fail("unterminated quote");
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t end = i;
            // Stops at '#' and '"' without consuming them, so the outer loop handles them: in
            // 440#tune the word is 440 and the rest is a comment.
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
                   line[end] != '#' && line[end] != '"') {
                ++end;
            }
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

// A finite number, the whole word.
double number(const std::string& word) {
    std::size_t used = 0;
    double value = 0.0;
    try {
        // stod stops quietly at the first character it cannot use, so its count is compared with
        // the word's length: 12x uses 2 of 3 characters and is refused. An empty or out-of-range
        // word throws and is refused as well, and isfinite turns away inf and nan, which stod
        // accepts.
        value = std::stod(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != word.size() || !std::isfinite(value)) fail("'" + word + "' is not a number");
    return value;
}

std::int32_t integer(const std::string& word) {
    const double v = number(word);
    // Judged by value, not spelling: 2.0 and 1e3 pass, 2.5 does not. The range is checked before
    // the cast because converting a double that does not fit an int32 is undefined.
    if (v != std::floor(v) || v < INT32_MIN || v > INT32_MAX) fail("'" + word + "' is not an integer");
    return static_cast<std::int32_t>(v);
}

// Also holds INSTANCE.PARAMETER for the set command; pin is then the parameter's name.
struct PinRef {
    std::string instance;
    std::string pin;
};

PinRef pinRef(const std::string& word) {
    const std::size_t dot = word.find('.');
    // Exactly one dot with text on both sides: osc.out passes, while .out, osc. and a.b.c are
    // refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size() || word.find('.', dot + 1) != std::string::npos) {
        fail("expected INSTANCE.PIN, got '" + word + "'");
    }
    return {word.substr(0, dot), word.substr(dot + 1)};
}

// The counts include the command word itself, so a command with two arguments expects 3.
void expectWords(const std::vector<std::string>& words, std::size_t least, std::size_t most, const char* usage) {
    if (words.size() < least || words.size() > most) fail(std::string("usage: ") + usage);
}

// "noteon 60 100" and friends: the message types a patch can post.
audio::Message message(const std::vector<std::string>& words, std::size_t first) {
    using audio::Message;
    // The caller must make sure words[first] exists; the at command does so by asking for at least
    // 4 words and passing 3.
    const std::string& kind = words[first];
    // For "at 1 synth.in noteon 60 100" there are 6 words and first is 3, which leaves 2
    // arguments.
    const std::size_t args = words.size() - first - 1;
    auto needs = [&](std::size_t least, std::size_t most, const char* usage) {
        if (args < least || args > most) fail(std::string("usage: ... ") + usage);
    };
    auto word = [&](std::size_t i) { return words[first + 1 + i]; };
    if (kind == "noteon") {
        needs(2, 2, "noteon NOTE VELOCITY");
        const std::int32_t velocity = integer(word(1));
        if (velocity < 0 || velocity > 127) fail("velocity " + word(1) + " is outside 0..127");
        return Message::withInts(Message::NOTE_ON, integer(word(0)), velocity);
    }
    if (kind == "noteoff") {
        needs(1, 1, "noteoff NOTE");
        return Message::withInts(Message::NOTE_OFF, integer(word(0)), 0);
    }
    if (kind == "voicestart") {
        needs(2, 2, "voicestart HZ AMPLITUDE");
        return Message::withFloats(Message::VOICE_START, static_cast<float>(number(word(0))),
                                   static_cast<float>(number(word(1))));
    }
    // The messages without arguments; both of their values are sent as zero.
    const std::pair<const char*, Message::Type> plain[] = {
        {"voicestop", Message::VOICE_STOP}, {"start", Message::START}, {"release", Message::RELEASE}, {"beat", Message::BEAT}};
    for (const auto& [name, type] : plain) {
        if (kind == name) {
            needs(0, 0, name);
            return Message::withFloats(type, 0.0f, 0.0f);
        }
    }
    fail("unknown message '" + kind + "' (noteon, noteoff, voicestart, voicestop, start, release, beat)");
}

}  // namespace

// One music file with its buffer, kept in music_ for as long as the patch lives, since the player
// made from the buffer is owned separately by modules_.
struct Patch::Music {
    explicit Music(const std::string& path) : file(path) {
        file.open();
        // The player hands out the file's frames at the engine's rate, whatever the file's own.
        if (file.rate() != audio::SAMPLE_RATE) {
            fail(path + " is sampled at " + std::to_string(file.rate()) + " Hz; music must be at 44100 Hz");
        }
        buffer = std::make_unique<audio::OGGBuffer>(file);
    }
    audio::OGGFile file;
    std::unique_ptr<audio::OGGBuffer> buffer;
    // Not owned: modules_ holds the player. Kept so that defaultSeconds() can ask for its length.
    audio::modules::OGGPlayer* player = nullptr;
};

Patch::Patch(const std::string& path) : file_(path) {
    std::ifstream in(path, std::ios::binary);
    // Opening a directory for reading can succeed on Linux, and it would then read as an empty
    // patch, hence the separate test.
    if (!in || std::filesystem::is_directory(path)) throw PatchError(path, "cannot open the patch file");
    std::string text;
    while (std::getline(in, text)) {
        // Counted before parsing, blank and comment lines included, so the number matches what an
        // editor shows.
        ++line_;
        try {
            parseLine(splitWords(text));
        } catch (const LineError& e) {
            throw PatchError(file_, line_, e.message);
        } catch (const util::Error& e) {
            // The engine's errors may end in a newline, which would break the one-line message.
            std::string message = e.what();
            while (!message.empty() && message.back() == '\n') message.pop_back();
            throw PatchError(file_, line_, message);
        }
    }
}

// Defined here, where Music is a complete type: destroying the pointers in music_ needs it.
Patch::~Patch() = default;

void Patch::claimName(const std::string& name) const {
    // The name dac is reserved because instance() resolves it to the renderer's own output module.
    // A dot is refused because pinRef() could never address such a name.
    if (name == "dac" || modules_.count(name) != 0) fail("'" + name + "' is already defined");
    if (name.find('.') != std::string::npos) fail("instance name '" + name + "' contains a '.'");
}

audio::AudioModule& Patch::instance(const std::string& name) {
    if (name == "dac") return renderer_.dac();
    const auto it = modules_.find(name);
    if (it == modules_.end()) fail("no instance named '" + name + "'");
    return *it->second;
}

// Each statement takes effect as it is read, so an instance must be defined on an earlier line
// than the one that uses it.
void Patch::parseLine(const std::vector<std::string>& words) {
    if (words.empty()) return;
    const std::string& command = words[0];

    if (command == "module") {
        expectWords(words, 3, 1000, "module NAME CLASS [ARGUMENT...]");
        claimName(words[1]);
        auto module = audio::ModuleFactory::create(words[2], {words.begin() + 3, words.end()});
        modules_.emplace(words[1], std::move(module));
    } else if (command == "ogg") {
        expectWords(words, 3, 3, "ogg NAME FILE");
        claimName(words[1]);
        std::filesystem::path file(words[2]);
        // Relative to the patch file, not the working directory: "ogg m a.ogg" in songs/x opens
        // songs/a.ogg.
        if (file.is_relative()) file = std::filesystem::path(file_).parent_path() / file;
        auto music = std::make_unique<Music>(file.string());
        auto player = std::make_unique<audio::modules::OGGPlayer>(*music->buffer);
        // Taken before the player moves into modules_; the object stays at the same address when
        // its ownership passes on.
        music->player = player.get();
        music_.push_back(std::move(music));
        modules_.emplace(words[1], std::move(player));
    } else if (command == "set") {
        expectWords(words, 3, 3, "set INSTANCE.PARAMETER VALUE");
        const PinRef ref = pinRef(words[1]);
        instance(ref.instance).setParameter(ref.pin, audio::Parameter::parse(words[2]));
    } else if (command == "connect") {
        expectWords(words, 3, 3, "connect INSTANCE.OUTPUT INSTANCE.INPUT");
        const PinRef from = pinRef(words[1]);
        const PinRef to = pinRef(words[2]);
        audio::OutputPin& output = instance(from.instance).output(from.pin);
        audio::InputPin& input = instance(to.instance).input(to.pin);
        if (output.source() == nullptr) fail(words[1] + " carries no data to connect");
        input.connect(output.source());
    } else if (command == "const") {
        expectWords(words, 3, 3, "const INSTANCE.INPUT VALUE");
        const PinRef to = pinRef(words[1]);
        audio::InputPin& input = instance(to.instance).input(to.pin);
        auto constant = std::make_unique<audio::FloatData>();
        constant->value = static_cast<float>(number(words[2]));
        input.connect(constant.get());
        // The input was given a plain pointer, so the value must be kept for the life of the
        // graph.
        constants_.push_back(std::move(constant));
    } else if (command == "at") {
        expectWords(words, 4, 6, "at SECONDS INSTANCE.INPUT MESSAGE [A [B]]");
        const double seconds = number(words[1]);
        if (seconds < 0.0 || seconds > 86400.0) fail("time " + words[1] + " is outside 0..86400 seconds");
        const PinRef to = pinRef(words[2]);
        audio::InputPin& input = instance(to.instance).input(to.pin);
        const audio::Message m = message(words, 3);
        // One queue per input, shared by all its at lines. If connect() raises below, the entry
        // stays null, but the exception also ends the constructor, so render() never meets it.
        auto& queue = queues_[words[2]];
        if (!queue) {
            auto fresh = std::make_unique<audio::MessageData>();
            input.connect(fresh.get());  // raises BadInputTypeError for a non-message input
            queue = std::move(fresh);
        } else if (input.source() != queue.get()) {
            // A connect or const line since the previous at gave the input another source; the
            // latest statement wins.
            input.connect(queue.get());
        }
        // Times are rounded to a frame, then down to a block. With 44100 Hz and blocks of 64
        // frames, 0.5 s is frame 22050 and block 344, which begins at frame 22016.
        const auto frame = static_cast<std::int64_t>(std::llround(seconds * audio::SAMPLE_RATE_D));
        messages_.push_back({frame / audio::BLOCK_SIZE, queue.get(), m});
    } else if (command == "seconds") {
        expectWords(words, 2, 2, "seconds DURATION");
        const double seconds = number(words[1]);
        if (seconds <= 0.0 || seconds > 3600.0) fail("duration " + words[1] + " is outside 0..3600 seconds");
        // A later seconds line replaces an earlier one. Zero is refused above because
        // defaultSeconds() takes it as not given.
        seconds_ = seconds;
    } else {
        fail("unknown command '" + command + "' (module, ogg, set, connect, const, at, seconds)");
    }
}

// An explicit duration wins, otherwise the longest music counts; with neither the result is 0 and
// the caller has to choose a length.
double Patch::defaultSeconds() const {
    if (seconds_ > 0.0) return seconds_;
    double longest = 0.0;
    for (const auto& m : music_) {
        longest = std::max(longest, static_cast<double>(m->player->lengthFrames()) / audio::SAMPLE_RATE_D);
    }
    return longest;
}

void Patch::render(const std::string& wavPath, std::int64_t numFrames, audio::OfflineRenderer::SampleFormat format) {
    // Stable, so messages that fall in the same block keep the order of their lines in the patch.
    // The loop below relies on the sorting, as it walks the list only once.
    std::stable_sort(messages_.begin(), messages_.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.block < b.block; });
    renderer_.startRecording(wavPath, format);
    // Two samples per frame, for one block. The renderer needs somewhere to put them; nothing here
    // reads them back.
    std::vector<float> scratch(2 * audio::BLOCK_SIZE);
    auto next = messages_.begin();
    for (std::int64_t done = 0; done < numFrames;) {
        // Each call renders exactly one block (the last possibly in part), so the queues hold
        // the messages of the block about to be pulled.
        const std::int64_t block = done / audio::BLOCK_SIZE;
        // Emptied before every block, so that a message is seen in one block only.
        for (auto& [name, queue] : queues_) queue->clear();
        for (; next != messages_.end() && next->block <= block; ++next) next->queue->push(next->message);
        // With blocks of 64, 100 frames take two passes: 64 frames as block 0, then 36 as block 1.
        // Messages timed after the last block are never posted.
        const std::int64_t count = std::min<std::int64_t>(audio::BLOCK_SIZE, numFrames - done);
        renderer_.render(scratch.data(), static_cast<std::size_t>(count));
        done += count;
    }
    renderer_.stopRecording();
}

}  // namespace qlpatch
