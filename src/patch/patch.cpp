// Parsing and rendering of qlpatch files. Every statement is one line of blank-separated words;
// the graph's own errors (unknown module, pin or parameter, wrong types) keep the engine's text.
#include "patch/patch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "audio/constants.h"
#include "audio/errors.h"
#include "audio/inputpin.h"
#include "audio/modulefactory.h"
#include "audio/modules/oggplayer.h"
#include "audio/modules/simplequeue.h"
#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "audio/outputpin.h"
#include "patch/lineerror.h"
#include "util/textfile.h"

namespace patch {

namespace {

// No name, number or file of a patch holds a control byte: such a word is refused here, shown
// safely, before any message could carry it raw.
void checkPrintable(const std::string& word) {
    const std::string shown = util::printable(word);
    if (shown != word) failLine("control character in '" + shown + "'");
}

// The lines of a patch as its author sees them: a UTF-8 byte-order mark at the start is no part
// of the first line, and LF, CR LF and a lone CR each end a line.
std::vector<std::string> patchLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t position = bytes.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    while (position < bytes.size()) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n", position), bytes.size());
        lines.push_back(bytes.substr(position, end - position));
        position = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && position < bytes.size() && bytes[position] == '\n') ++position;
    }
    return lines;
}

// The value of a parameter as the engine parses it, except a number beyond the float range,
// which the engine would keep as text and then refuse as being of the wrong type, and a number
// too small for a normal float, which becomes the float nearest to it.
audio::Parameter parameterValue(const std::string& word) {
    audio::Parameter value = audio::Parameter::parse(word);
    if (value.type != audio::AudioParameterType::STRING) return value;
    double number = 0.0;
    if (!readNumber(word, number)) return value;
    checkFitsFloat(word, number);
    return audio::Parameter::real(static_cast<float>(number));
}

// Splits a line into words: blanks separate, double quotes group, a word starting with '#'
// starts a comment (inside a word it is a sharp: G#3).
std::vector<std::string> splitWords(const std::string& line) {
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
            if (end == std::string::npos) failLine("unterminated quote");
            words.push_back(line.substr(i + 1, end - i - 1));
            checkPrintable(words.back());
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
                   line[end] != '"') {
                ++end;
            }
            words.push_back(line.substr(i, end - i));
            checkPrintable(words.back());
            i = end;
        }
    }
    return words;
}

std::int32_t integer(const std::string& word) {
    const double v = parseNumber(word);
    if (v != std::floor(v) || v < INT32_MIN || v > INT32_MAX) failLine("'" + word + "' is not an integer");
    return static_cast<std::int32_t>(v);
}

struct PinRef {
    std::string instance;
    std::string pin;
};

PinRef pinRef(const std::string& word) {
    const std::size_t dot = word.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size() ||
        word.find('.', dot + 1) != std::string::npos) {
        failLine("expected INSTANCE.PIN, got '" + word + "'");
    }
    return {word.substr(0, dot), word.substr(dot + 1)};
}

void expectWords(const std::vector<std::string>& words, std::size_t least, std::size_t most, const char* usage) {
    if (words.size() < least || words.size() > most) failLine(std::string("usage: ") + usage);
}

// A note number: an integer or a note name (C4 = 60).
std::int32_t noteNumber(const std::string& word) {
    int note = 0;
    return parseNoteName(word, note) ? note : integer(word);
}

// "noteon 60 100" and friends: the message types a patch can post.
audio::Message message(const std::vector<std::string>& words, std::size_t first) {
    using audio::Message;
    const std::string& kind = words[first];
    const std::size_t args = words.size() - first - 1;
    auto needs = [&](std::size_t least, std::size_t most, const char* usage) {
        if (args < least || args > most) failLine(std::string("usage: ... ") + usage);
    };
    auto word = [&](std::size_t i) { return words[first + 1 + i]; };
    if (kind == "noteon") {
        needs(2, 2, "noteon NOTE VELOCITY");
        const std::int32_t velocity = integer(word(1));
        if (velocity < 0 || velocity > 127) failLine("velocity " + word(1) + " is outside 0..127");
        return Message::withInts(Message::NOTE_ON, noteNumber(word(0)), velocity);
    }
    if (kind == "noteoff") {
        needs(1, 1, "noteoff NOTE");
        return Message::withInts(Message::NOTE_OFF, noteNumber(word(0)), 0);
    }
    if (kind == "voicestart") {
        needs(2, 2, "voicestart HZ AMPLITUDE");
        return Message::withFloats(Message::VOICE_START, parseFloat(word(0)), parseFloat(word(1)));
    }
    const std::pair<const char*, Message::Type> plain[] = {{"voicestop", Message::VOICE_STOP},
                                                           {"start", Message::START},
                                                           {"release", Message::RELEASE},
                                                           {"beat", Message::BEAT}};
    for (const auto& [name, type] : plain) {
        if (kind == name) {
            needs(0, 0, name);
            return Message::withFloats(type, 0.0f, 0.0f);
        }
    }
    failLine("unknown message '" + kind +
             "' (noteon, noteoff, voicestart, voicestop, start, release, beat, value, ramp)");
}

const char* const COMMANDS = "(module, ogg, set, connect, const, at, seconds, tempo, pattern, end, play)";

}  // namespace

struct Patch::Music {
    explicit Music(const std::string& path) : path(path), file(path) {
        // A pipe would make opening wait for a writer, a device never end.
        std::error_code ignored;
        if (std::filesystem::exists(path, ignored) && !std::filesystem::is_regular_file(path, ignored))
            failLine(path + " is not a regular file");
        file.open();
        // The player hands out the file's frames at the engine's rate, whatever the file's own.
        if (file.rate() != audio::SAMPLE_RATE) {
            failLine(path + " is sampled at " + std::to_string(file.rate()) + " Hz; music must be at " +
                     std::to_string(audio::SAMPLE_RATE) + " Hz");
        }
        buffer = std::make_unique<audio::OGGBuffer>(file);
    }
    std::string path;
    audio::OGGFile file;
    std::unique_ptr<audio::OGGBuffer> buffer;
    audio::modules::OGGPlayer* player = nullptr;
};

Patch::Patch(const std::string& path) : file_(path) {
    std::string bytes;
    try {
        bytes = util::readFile(path, MAX_FILE_BYTES);
    } catch (const util::FileOpenError&) {
        throw PatchError(path, "cannot open the patch file");
    } catch (const util::FileReadError& e) {
        throw PatchError(path, "cannot read the patch file: " + e.reason());
    }
    for (const std::string& text : patchLines(bytes)) {
        ++line_;
        try {
            parseLine(splitWords(text));
        } catch (const LineError& e) {
            throw PatchError(file_, line_, e.message);
        } catch (const util::Error& e) {
            std::string message = e.what();
            while (!message.empty() && message.back() == '\n') message.pop_back();
            throw PatchError(file_, line_, message);
        } catch (const std::bad_alloc&) {
            throw PatchError(file_, line_, "out of memory");
        }
    }
    if (open_ != nullptr) throw PatchError(file_, openLine_, "pattern '" + openName_ + "' has no end");
}

Patch::~Patch() = default;

void Patch::claimName(const std::string& name) const {
    if (name == "dac" || modules_.count(name) != 0) failLine("'" + name + "' is already defined");
    if (name.find('.') != std::string::npos) failLine("instance name '" + name + "' contains a '.'");
}

audio::AudioModule& Patch::instance(const std::string& name) {
    if (name == "dac") return renderer_.dac();
    const auto it = modules_.find(name);
    if (it == modules_.end()) failLine("no instance named '" + name + "'");
    return *it->second;
}

void Patch::parseLine(const std::vector<std::string>& words) {
    if (words.empty()) return;
    const std::string& command = words[0];

    if (command == "module") {
        expectWords(words, 3, 1000, "module NAME CLASS [ARGUMENT...]");
        claimName(words[1]);
        for (std::size_t i = 3; i < words.size(); ++i) {
            double number = 0.0;
            if (readNumber(words[i], number)) checkFitsFloat(words[i], number);
        }
        auto module = audio::ModuleFactory::create(words[2], {words.begin() + 3, words.end()});
        modules_.emplace(words[1], std::move(module));
        moduleLines_[words[1]] = line_;
    } else if (command == "ogg") {
        expectWords(words, 3, 3, "ogg NAME FILE");
        claimName(words[1]);
        std::filesystem::path file(words[2]);
        if (file.is_relative()) file = std::filesystem::path(file_).parent_path() / file;
        auto music = std::make_unique<Music>(file.string());
        auto player = std::make_unique<audio::modules::OGGPlayer>(*music->buffer);
        music->player = player.get();
        music_.push_back(std::move(music));
        modules_.emplace(words[1], std::move(player));
    } else if (command == "set") {
        expectWords(words, 3, 3, "set INSTANCE.PARAMETER VALUE");
        const PinRef ref = pinRef(words[1]);
        instance(ref.instance).setParameter(ref.pin, parameterValue(words[2]));
    } else if (command == "connect") {
        expectWords(words, 3, 3, "connect INSTANCE.OUTPUT INSTANCE.INPUT");
        const PinRef from = pinRef(words[1]);
        const PinRef to = pinRef(words[2]);
        audio::OutputPin& output = instance(from.instance).output(from.pin);
        audio::InputPin& input = instance(to.instance).input(to.pin);
        if (output.source() == nullptr) failLine(words[1] + " carries no data to connect");
        input.connect(output.source());
    } else if (command == "const") {
        expectWords(words, 3, 3, "const INSTANCE.INPUT VALUE");
        track(words[1]).data->value = parseValue(words[2]).resolve(0);
    } else if (command == "at") {
        expectWords(words, 4, 6, "at TIME INSTANCE.INPUT|QUEUE MESSAGE [A [B]]");
        Action action;
        action.line = line_;
        action.time = parseTime(words[1], tempo_);
        const std::string& kind = words[3];
        if (kind == "value" || kind == "ramp") {
            const bool ramp = kind == "ramp";
            expectWords(words, ramp ? 6 : 5, ramp ? 6 : 5,
                        ramp ? "at TIME INSTANCE.INPUT ramp VALUE DURATION" : "at TIME INSTANCE.INPUT value VALUE");
            action.kind = ramp ? Action::Kind::RAMP : Action::Kind::VALUE;
            action.track = &track(words[2]);
            action.value = parseValue(words[4]);
            if (ramp) action.rampSeconds = parseTime(words[5], tempo_);
        } else if (words[2].find('.') == std::string::npos) {
            // A bare instance name: a queue module, posted to as another thread would.
            action.post = dynamic_cast<audio::modules::SimpleQueue*>(&instance(words[2]));
            if (action.post == nullptr)
                failLine("'" + words[2] + "' is not a message queue; messages go to INSTANCE.INPUT");
            action.message = message(words, 3);
            action.pitchedMessage = kind == "noteon" || kind == "noteoff";
        } else {
            const PinRef to = pinRef(words[2]);
            audio::InputPin& input = instance(to.instance).input(to.pin);
            action.message = message(words, 3);
            action.pitchedMessage = kind == "noteon" || kind == "noteoff";
            auto& queue = queues_[words[2]];
            if (!queue) {
                auto fresh = std::make_unique<audio::MessageData>();
                input.connect(fresh.get());  // raises BadInputTypeError for a non-message input
                queue = std::move(fresh);
            } else if (input.source() != queue.get()) {
                input.connect(queue.get());
            }
            action.queue = queue.get();
        }
        (open_ != nullptr ? open_->actions : actions_).push_back(action);
    } else if (command == "play") {
        expectWords(words, 3, 6, "play PATTERN TIME [UNTIL] [transpose N]");
        const auto found = patterns_.find(words[1]);
        if (found == patterns_.end()) failLine("no pattern named '" + words[1] + "'");
        // A pattern plays only patterns defined before its own line and itself: a cycle of
        // patterns can only be one playing itself.
        if (found->second.get() == open_)
            failLine("pattern '" + words[1] + "' plays itself (cycle " + words[1] + " -> " + words[1] + ")");
        if (open_ != nullptr) {
            open_->depth = std::max(open_->depth, found->second->depth + 1);
            if (open_->depth > Pattern::MAX_DEPTH) {
                failLine("pattern '" + openName_ + "' nests patterns more than " + std::to_string(Pattern::MAX_DEPTH) +
                         " levels deep");
            }
        }
        Action action;
        action.line = line_;
        action.kind = Action::Kind::PLAY;
        action.pattern = found->second.get();
        action.time = parseTime(words[2], tempo_);
        std::size_t next = 3;
        action.untilSeconds = action.time + action.pattern->lengthSeconds / 2;  // once
        if (next < words.size() && words[next] != "transpose") {
            action.untilSeconds = parseTime(words[next++], tempo_);
            if (action.untilSeconds <= action.time)
                failLine("the pattern would play until " + words[next - 1] + ", before it starts");
        }
        if (next < words.size()) {
            if (words[next] != "transpose" || next + 2 != words.size())
                failLine("usage: play PATTERN TIME [UNTIL] [transpose N]");
            action.transpose = integer(words[next + 1]);
            if (action.transpose < -48 || action.transpose > 48)
                failLine("transpose " + words[next + 1] + " is outside -48..48");
        }
        (open_ != nullptr ? open_->actions : actions_).push_back(action);
    } else if (command == "pattern") {
        expectWords(words, 3, 3, "pattern NAME LENGTH");
        if (open_ != nullptr) failLine("pattern '" + words[1] + "' inside pattern '" + openName_ + "'");
        if (patterns_.count(words[1]) != 0) failLine("pattern '" + words[1] + "' is already defined");
        auto pattern = std::make_unique<Pattern>();
        pattern->lengthSeconds = parseTime(words[2], tempo_);
        if (pattern->lengthSeconds < audio::BLOCK_PERIOD_D)
            failLine("pattern length " + words[2] + " is shorter than one block");
        open_ = pattern.get();
        openName_ = words[1];
        openLine_ = line_;
        patterns_.emplace(words[1], std::move(pattern));
    } else if (command == "end") {
        expectWords(words, 1, 1, "end");
        if (open_ == nullptr) failLine("end without pattern");
        open_ = nullptr;
    } else if (command == "seconds") {
        expectWords(words, 2, 2, "seconds DURATION");
        const double seconds = parseTime(words[1], tempo_);
        if (seconds <= 0.0 || seconds > 3600.0)
            failLine("duration " + words[1] + " is not above 0 and at most 3600 seconds");
        seconds_ = seconds;
    } else if (command == "tempo") {
        expectWords(words, 2, 2, "tempo BEATS_PER_MINUTE");
        const double bpm = parseNumber(words[1]);
        if (bpm < 1.0 || bpm > 1000.0) failLine("tempo " + words[1] + " is outside 1..1000 beats per minute");
        tempo_ = bpm;
    } else {
        failLine("unknown command '" + command + "' " + COMMANDS);
    }
    if (open_ != nullptr && command != "at" && command != "play" && command != "pattern")
        failLine("only at and play lines belong inside a pattern");
}

Track& Patch::track(const std::string& ref) {
    const PinRef to = pinRef(ref);
    audio::InputPin& input = instance(to.instance).input(to.pin);
    auto& track = tracks_[ref];
    if (!track) {
        auto fresh = std::make_unique<Track>();
        fresh->data = std::make_unique<audio::FloatData>();
        input.connect(fresh->data.get());  // raises BadInputTypeError for a non-float input
        track = std::move(fresh);
    } else if (input.source() != track->data.get()) {
        input.connect(track->data.get());
    }
    return *track;
}

double Patch::defaultSeconds() const {
    if (seconds_ > 0.0) return seconds_;
    double longest = 0.0;
    for (const auto& m : music_) {
        longest = std::max(longest, static_cast<double>(m->player->lengthFrames()) / audio::SAMPLE_RATE_D);
    }
    return longest;
}

std::vector<std::string> Patch::inputFiles() const {
    std::vector<std::string> files{file_};
    for (const auto& m : music_) files.push_back(m->path);
    return files;
}

std::vector<std::string> Patch::warnings() const {
    std::vector<std::pair<int, std::string>> found;  // in the order of the file
    for (const auto& [name, module] : modules_) {
        const auto line = moduleLines_.find(name);
        if (line == moduleLines_.end()) continue;  // music players have no inputs
        for (const audio::InputPin* in : module->inputs) {
            if (in->satisfied()) continue;
            found.emplace_back(line->second, file_ + ":" + std::to_string(line->second) + ": input " + name + "." +
                                                 in->name() + " of " + module->className() +
                                                 " is not connected: the module puts out its rest values");
        }
    }
    // Notes a transposition carries outside MIDI's 0..127: the voices ignore them. Each pattern is
    // walked once for each transposition it is played at, each note line reported once.
    std::set<int> reported;
    std::set<std::pair<const Pattern*, int>> walked;
    std::function<void(const std::vector<Action>&, int)> walk = [&](const std::vector<Action>& actions, int transpose) {
        for (const Action& a : actions) {
            if (a.kind == Action::Kind::PLAY) {
                const int inner = transpose + a.transpose;
                if (walked.insert({a.pattern, inner}).second) walk(a.pattern->actions, inner);
            } else if (a.kind == Action::Kind::MESSAGE && a.pitchedMessage) {
                const std::int64_t note = std::int64_t(a.message.aInt()) + transpose;
                if ((note >= 0 && note <= 127) || !reported.insert(a.line).second) continue;
                const std::string by = transpose == 0 ? " is"
                                                      : " transposed by " + std::to_string(transpose) + " is " +
                                                            std::to_string(note) + ",";
                found.emplace_back(a.line, file_ + ":" + std::to_string(a.line) + ": note " +
                                               std::to_string(a.message.aInt()) + by +
                                               " outside 0..127: no voice plays it");
            }
        }
    };
    walk(actions_, 0);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    for (auto& [line, text] : found) texts.push_back(std::move(text));
    return texts;
}

void Patch::skipMusicTo(std::int64_t frame) {
    for (const auto& music : music_) {
        const auto from = static_cast<std::int64_t>(music->player->positionFrames());
        music->player->skip(static_cast<double>(frame - from) / audio::SAMPLE_RATE_D);
    }
}

void Patch::render(const std::string& wavPath, std::int64_t numFrames, audio::OfflineRenderer::SampleFormat format) {
    const std::int64_t numBlocks = (numFrames + audio::BLOCK_SIZE - 1) / audio::BLOCK_SIZE;
    ScheduledAction due{};
    try {
        // A dry run first: a score that asks for too much fails before a sample is written.
        Timeline check(actions_, numBlocks);
        while (check.next(numBlocks, due)) {}
    } catch (const ScoreError& e) {
        throw PatchError(file_, e.line, e.message);
    }
    Timeline timeline(actions_, numBlocks);
    renderer_.startRecording(wavPath, format);
    std::vector<float> scratch(2 * audio::BLOCK_SIZE);
    // The queues and tracks in flat lists for the walks of every block: through the maps, those
    // walks cost a few percent of a long score's render.
    std::vector<audio::MessageData*> queues;
    for (auto& [name, queue] : queues_) queues.push_back(queue.get());
    std::vector<Track*> tracks;
    for (auto& [name, track] : tracks_) tracks.push_back(track.get());
    for (std::int64_t done = 0; done < numFrames;) {
        // Each call renders exactly one block (the last possibly in part), so the queues hold
        // the messages of the block about to be pulled and the tracks its values.
        const std::int64_t block = done / audio::BLOCK_SIZE;
        for (audio::MessageData* queue : queues) queue->clear();
        while (timeline.next(block, due)) perform(due);
        for (Track* track : tracks) {
            if (track->blocksLeft > 0) track->advance();
        }
        const std::int64_t count = std::min<std::int64_t>(audio::BLOCK_SIZE, numFrames - done);
        renderer_.render(scratch.data(), static_cast<std::size_t>(count));
        done += count;
    }
    renderer_.stopRecording();
}

void Patch::perform(const ScheduledAction& scheduled) {
    const Action& a = *scheduled.action;
    if (a.kind == Action::Kind::MESSAGE) {
        audio::Message m = a.message;
        if (a.pitchedMessage) m.a = std::bit_cast<std::uint32_t>(m.aInt() + scheduled.transpose);
        if (a.post != nullptr)
            a.post->post({m});
        else
            a.queue->push(m);
    } else {
        // A ramp covers its duration in whole blocks; the first step lands in this block.
        const auto blocks = static_cast<std::int64_t>(std::llround(a.rampSeconds / audio::BLOCK_PERIOD_D));
        a.track->start(a.value.resolve(scheduled.transpose),
                       a.kind == Action::Kind::RAMP ? std::max<std::int64_t>(blocks, 1) : 0);
    }
}

}  // namespace patch
