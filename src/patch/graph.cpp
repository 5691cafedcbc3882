// Instances by name, pins by INSTANCE.PIN, and the score's data connected on first use.
#include "patch/graph.h"

#include <algorithm>

#include "audio/constants.h"
#include "audio/errors.h"
#include "audio/inputpin.h"
#include "audio/modules/oggplayer.h"
#include "audio/music.h"
#include "audio/outputpin.h"
#include "patch/crossfade.h"
#include "patch/instrument.h"
#include "patch/lineerror.h"

namespace patch {

// Keeps a patch's modules by name, resolves the pin words of its lines to pins, and makes the
// tracks and queues through which a score drives inputs. Most lookups go through ref, which splits
// a word, and then inputs or output, which find the pins; track and queue build on these and
// connect their data on first use. For a live edit, adopt puts the old graph's matching modules in
// place of the fresh ones, and rewire sets a Crossfade where a kept input changes source. An empty
// make marks a music player throughout, and keeps it out of that exchange.
struct Graph::Music {
    explicit Music(const std::string& path) : path(path), buffer(audio::loadMusic(path)) {}
    std::string path;
    std::unique_ptr<audio::OGGBuffer> buffer;
    audio::modules::OGGPlayer* player = nullptr;
};

Graph::Graph(std::string file) : file_(std::move(file)) {}

// Defined here, where Music, Crossfade and Instrument are complete types: the header only declares
// them, and unique_ptr needs the whole type to delete one.
Graph::~Graph() = default;

void Graph::claimName(const std::string& name) const {
    // "voice" is reserved because Instrument::inner answers a voice's end under that name; has()
    // already covers "dac".
    if (has(name) || name == "voice") failLine("'" + name + "' is already defined");
    // ref() splits words at the dots, so a dot within a name would make INSTANCE.PIN ambiguous.
    if (name.find('.') != std::string::npos) failLine("instance name '" + name + "' contains a '.'");
}

void Graph::add(const std::string& name, std::shared_ptr<audio::AudioModule> module, int line, std::string make) {
    Instance instance{std::move(module), line, std::move(make), nullptr};
    // The cast is done once and kept, null for a module that is no instrument, so that later
    // lookups need none.
    instance.instrument = dynamic_cast<Instrument*>(instance.module.get());
    // emplace leaves an existing entry as it is, so a name has to be checked with claimName before
    // it comes here.
    instances_.emplace(name, std::move(instance));
}

void Graph::addMusic(const std::string& name, const std::string& path, int line) {
    auto music = std::make_unique<Music>(path);
    auto player = std::make_shared<audio::modules::OGGPlayer>(*music->buffer);
    // A borrowed pointer: the instance owns the player. It stays valid because adopt passes over
    // music and so never replaces this module.
    music->player = player.get();
    music_.push_back(std::move(music));
    instances_.emplace(name, Instance{std::move(player), line, "", nullptr});
}

void Graph::extendMake(const std::string& name, const std::string& words) {
    const auto found = instances_.find(name);
    // An unknown name is ignored, and so is a music player, whose make has to stay empty.
    if (found != instances_.end() && !found->second.make.empty()) found->second.make += "\n" + words;
}

audio::AudioModule& Graph::instance(const std::string& name) const {
    // The DAC belongs to the renderer and not to instances_, and is reached through a non-const
    // call, hence the cast in a const method.
    if (name == "dac") return const_cast<Graph*>(this)->renderer_.dac();
    const auto found = instances_.find(name);
    if (found == instances_.end()) failLine("no instance named '" + name + "'");
    return *found->second.module;
}

std::size_t Graph::instanceCount() const {
    return static_cast<std::size_t>(
        std::count_if(instances_.begin(), instances_.end(), [](const auto& i) { return !i.second.make.empty(); }));
}

Instrument* Graph::instrument(const std::string& name) const {
    const auto found = instances_.find(name);
    return found == instances_.end() ? nullptr : found->second.instrument;
}

Graph::Ref Graph::ref(const std::string& word) const {
    // "osc.FREQ" gives {osc, "", FREQ} and "lead.filter.CUTOFF" gives {lead, filter, CUTOFF}; an
    // empty inner part is how callers tell the two forms apart.
    const std::size_t dot = word.find('.');
    const std::size_t second = dot == std::string::npos ? dot : word.find('.', dot + 1);
    auto fail = [&] { failLine("expected INSTANCE.PIN, got '" + word + "'"); };
    // Refuses a word with no dot, with nothing before the first one, or with nothing after it.
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size()) fail();
    if (second == std::string::npos) return {word.substr(0, dot), "", word.substr(dot + 1)};
    const std::string name = word.substr(0, dot);
    // With two dots, the middle and last parts must hold something too, and a third dot is
    // refused.
    if (second == dot + 1 || second + 1 == word.size() || word.find('.', second + 1) != std::string::npos) fail();
    if (instrument(name) == nullptr) {
        if (has(name)) failLine("expected INSTANCE.PIN, got '" + word + "': '" + name + "' is no instrument");
        fail();
    }
    return {name, word.substr(dot + 1, second - dot - 1), word.substr(second + 1)};
}

namespace {

// Raises the engine's NoSuchPinError, or says which direction the pin goes when the module has
// it the other way round.
[[noreturn]] void noSuchPin(const audio::AudioModule& module, const std::string& word, const std::string& pin,
                            bool wantedInput) {
    auto named = [&](const auto* p) { return p->name() == pin; };
    // Looks on the opposite side of the module, so that a pin used in the wrong direction gets a
    // message of its own instead of being called unknown.
    const bool otherWay = wantedInput ? std::any_of(module.outputs.begin(), module.outputs.end(), named)
                                      : std::any_of(module.inputs.begin(), module.inputs.end(), named);
    if (otherWay) {
        failLine(word + " is an " + (wantedInput ? "output" : "input") + " of " + module.className() + ", not an " +
                 (wantedInput ? "input" : "output") +
                 (wantedInput ? ": it can only feed an input" : ": it can only be fed by an output"));
    }
    throw audio::NoSuchPinError(pin, module.className());
}

}  // namespace

audio::InputPin& Graph::inputOf(const audio::AudioModule& module, const std::string& word, const std::string& pin) {
    for (audio::InputPin* in : module.inputs) {
        if (in->name() == pin) return *in;
    }
    noSuchPin(module, word, pin, true);
}

audio::OutputPin& Graph::outputOf(const audio::AudioModule& module, const std::string& word, const std::string& pin) {
    for (audio::OutputPin* out : module.outputs) {
        if (out->name() == pin) return *out;
    }
    noSuchPin(module, word, pin, false);
}

std::vector<audio::InputPin*> Graph::inputs(const std::string& word) const {
    const Ref r = ref(word);
    if (r.inner.empty()) return {&inputOf(instance(r.instance), word, r.pin)};
    const Instrument& in = *instrument(r.instance);
    // The name is looked up in voice 0 alone; the loop below dereferences the answer of each
    // voice, so it relies on the voices holding the same names.
    if (in.inner(0, r.inner) == nullptr)
        failLine("instrument '" + r.instance + "' has no instance named '" + r.inner + "'");
    std::vector<audio::InputPin*> pins;
    for (int v = 0; v < in.voiceCount(); ++v) pins.push_back(&inputOf(*in.inner(v, r.inner), word, r.pin));
    return pins;
}

audio::OutputPin& Graph::output(const std::string& word) const {
    const Ref r = ref(word);
    // An inner output exists once per voice, so no single pin could be answered for it.
    if (!r.inner.empty()) failLine(word + " is inside every voice of '" + r.instance + "': only voice.OUT leaves it");
    return outputOf(instance(r.instance), word, r.pin);
}

Track& Graph::track(const std::string& word) {
    // Resolved before tracks_[word] is touched, so that an unknown pin throws without leaving an
    // entry in the map.
    const std::vector<audio::InputPin*> pins = inputs(word);
    auto& track = tracks_[word];
    bool rewired = false;
    if (!track) {
        auto fresh = std::make_unique<Track>();
        fresh->data = std::make_unique<audio::FloatData>();
        for (audio::InputPin* pin : pins) pin->connect(fresh->data.get());  // BadInputTypeError for a non-float
        track = std::move(fresh);
        rewired = true;
    }
    for (audio::InputPin* pin : pins) {
        // On a later call the pin may have been connected elsewhere since; the track takes it
        // back.
        if (pin->source() != track->data.get()) {
            pin->connect(track->data.get());
            rewired = true;
        }
    }
    // A score line for a voice input already fed changes no wiring: the voices are gathered
    // again only when it does.
    if (Instrument* in = instrument(ref(word).instance); in != nullptr && rewired) in->collectOutside();
    return *track;
}

audio::MessageData& Graph::queue(const std::string& word) {
    const std::vector<audio::InputPin*> pins = inputs(word);
    auto& queue = queues_[word];
    bool rewired = false;
    if (!queue) {
        rewired = true;
        auto fresh = std::make_unique<audio::MessageData>();
        try {
            for (audio::InputPin* pin : pins) pin->connect(fresh.get());  // BadInputTypeError for a non-message
        } catch (...) {
            // The lookup above made an empty entry. It has to go before the error leaves, because
            // clearQueues uses each queue without a null check.
            queues_.erase(word);
            throw;
        }
        queue = std::move(fresh);
    }
    for (audio::InputPin* pin : pins) {
        if (pin->source() != queue.get()) {
            pin->connect(queue.get());
            rewired = true;
        }
    }
    // New wiring changes what the voices read from outside, which the instrument lists ahead of
    // its blocks; without a new collection it would go on updating the old list.
    if (Instrument* in = instrument(ref(word).instance); in != nullptr && rewired) in->collectOutside();
    return *queue;
}

audio::MessageData& Graph::messageInput(const std::string& word, const std::string& player) {
    // Callers here stand on no line of the patch, so both kinds of error become a PatchError that
    // carries the file's name.
    try {
        return lineMessageInput(word, player);
    } catch (const util::Error& e) {
        throw PatchError(file_, e.what());
    } catch (const LineError& e) {
        throw PatchError(file_, e.message);
    }
}

audio::MessageData& Graph::lineMessageInput(const std::string& word, const std::string& player) {
    const std::size_t dot = word.find('.');
    // Without a dot, substr takes npos as its length and the whole word is the name.
    const std::string name = word.substr(0, dot);
    const auto found = instances_.find(name);
    if (found == instances_.end()) failLine("no instance named '" + name + "' to play from " + player);
    audio::InputPin* input = nullptr;
    if (dot != std::string::npos) {
        input = &found->second.module->input(word.substr(dot + 1));
    } else {
        for (audio::InputPin* pin : found->second.module->inputs) {
            // accepted is a bit set of types, so an input that takes messages among other types
            // counts too; the first in declaration order wins.
            if ((pin->accepted & audio::bits(audio::AudioDataType::MESSAGE)) != 0) {
                input = pin;
                break;
            }
        }
        if (input == nullptr) failLine("'" + name + "' has no message input to play from " + player);
    }
    // Built from the pin actually found, so that "lead" and "lead.CMD" share one queue when CMD is
    // lead's first message input.
    const std::string key = name + "." + input->name();
    const auto queued = queues_.find(key);
    // A pin that already reads its own queue is fine. Any other source is refused here because
    // queue() would silently take the pin over.
    if (input->source() != nullptr && (queued == queues_.end() || input->source() != queued->second.get()))
        failLine(key + " is fed by another module; " + (player == "the keys" ? "the keys need" : player + " needs") +
                 " it free");
    return queue(key);
}

void Graph::clearQueues() {
    for (auto& [name, queue] : queues_) queue->clear();
}

void Graph::advanceTracks() {
    for (auto& [name, track] : tracks_) track->advance();
}

std::vector<audio::MessageData*> Graph::queueList() const {
    // The pointers stay good while the map owns the queues, but a queue made later is missing from
    // a list taken earlier.
    std::vector<audio::MessageData*> list;
    for (const auto& [name, queue] : queues_) list.push_back(queue.get());
    return list;
}

std::vector<Track*> Graph::trackList() const {
    std::vector<Track*> list;
    for (const auto& [name, track] : tracks_) list.push_back(track.get());
    return list;
}

std::vector<std::string> Graph::names() const {
    std::vector<std::string> list;
    for (const auto& [name, instance] : instances_) list.push_back(name);
    return list;
}

std::vector<std::pair<std::string, Track*>> Graph::tracksByPin() const {
    std::vector<std::pair<std::string, Track*>> list;
    for (const auto& [pin, track] : tracks_) list.emplace_back(pin, track.get());
    return list;
}

void Graph::skipMusicTo(std::int64_t frame) {
    for (const auto& music : music_) {
        // skip takes a distance in seconds, not a position: from frame 400 to frame 1000 it gets
        // 600 frames' worth. The signed type lets a move backwards come out negative.
        const auto from = static_cast<std::int64_t>(music->player->positionFrames());
        music->player->skip(static_cast<double>(frame - from) / audio::SAMPLE_RATE_D);
    }
}

double Graph::musicSeconds() const {
    double longest = 0.0;
    for (const auto& m : music_)
        longest = std::max(longest, static_cast<double>(m->player->lengthFrames()) / audio::SAMPLE_RATE_D);
    return longest;
}

std::vector<std::string> Graph::musicFiles() const {
    std::vector<std::string> files;
    for (const auto& m : music_) files.push_back(m->path);
    return files;
}

std::vector<std::pair<int, std::string>> Graph::unconnected() const {
    std::vector<std::pair<int, std::string>> found;
    auto check = [&](const std::string& name, const audio::AudioModule& module, int line) {
        for (const audio::InputPin* in : module.inputs) {
            if (in->satisfied()) continue;
            found.emplace_back(line, file_ + ":" + std::to_string(line) + ": input " + name + "." + in->name() +
                                         " of " + module.className() +
                                         " is not connected: the module puts out its rest values");
        }
    };
    for (const auto& [name, instance] : instances_) {
        if (instance.make.empty()) continue;  // music players have no inputs
        check(name, *instance.module, instance.line);
        if (const Instrument* in = instance.instrument) {
            // Voice 0 stands for the others, so a gap in an instrument's block is reported once
            // and not once a voice.
            for (const std::string& inner : in->innerNames())
                check(name + "." + inner, *in->inner(0, inner), instance.line);
            if (in->end(0).out.source() == nullptr) {
                found.emplace_back(instance.line, file_ + ":" + std::to_string(instance.line) + ": " + name +
                                                      "'s voice.OUT is not connected: the instrument is silent");
            }
        }
    }
    // A patch whose sink reads nothing renders silence: say so before it is taken for a fault of
    // the modules.
    if (const_cast<Graph*>(this)->renderer_.dac().in.source() == nullptr)
        found.emplace_back(0, file_ + ": dac.IN is not connected: the patch is silent");
    return found;
}

void Graph::rewire(audio::InputPin& pin, audio::AudioData* source) {
    audio::AudioData* before = pin.source();
    // A fade needs two different sources of one type, and messages have no level to fade. In the
    // other cases, a null source included, the pin is simply connected.
    const bool fades = before != nullptr && source != nullptr && before != source && before->type == source->type &&
                       before->type != audio::AudioDataType::MESSAGE;
    if (!fades) {
        pin.connect(source);
        return;
    }
    auto seam = std::make_unique<Crossfade>(source->type);
    // `before` was read ahead of the reconnection, since the pin forgets its old source once it
    // reads the seam. seams_ then owns the Crossfade, which the pin goes on reading after the
    // fade.
    seam->from.connect(before);
    seam->to.connect(source);
    pin.connect(seam->out.source());
    seams_.push_back(std::move(seam));
}

void Graph::releaseOld() {
    for (const auto& seam : seams_) seam->releaseOld();
}

std::vector<std::string> Graph::adopt(Graph& old) {
    struct Pair {
        Instance* fresh;
        std::shared_ptr<audio::AudioModule> kept;
    };
    std::vector<Pair> pairs;
    std::vector<std::string> names;
    for (auto& [name, instance] : instances_) {
        const auto found = old.instances_.find(name);
        // An equal make is what the index matching below rests on: the same class and parameters
        // give the same pins in the same order. An instance whose make changed stays fresh and
        // starts with fresh state.
        if (instance.make.empty() || found == old.instances_.end() || found->second.make != instance.make) continue;
        pairs.push_back({&instance, found->second.module});
        names.push_back(name);
    }
    // Whatever reads the fresh module's outputs reads the kept one's instead; then the kept
    // module's inputs read what the fresh one's read (a kept neighbour's output by then).
    for (const Pair& p : pairs) {
        const auto& freshOut = p.fresh->module->outputs;
        for (std::size_t o = 0; o < freshOut.size(); ++o) {
            audio::AudioData* from = freshOut[o]->source();
            if (from == nullptr) continue;
            // Walks a copy, so that reconnecting a listener cannot disturb the loop.
            for (audio::InputPin* listener : std::vector<audio::InputPin*>(from->listeners)) {
                if (listener->source() == from) listener->connect(p.kept->outputs[o]->source());
            }
        }
    }
    // Runs after the pass above is done for every pair. If an oscillator and the filter it feeds
    // are both kept, the fresh filter by now reads the kept oscillator; the kept filter is then
    // given the source it already had, and no crossfade is made.
    for (const Pair& p : pairs) {
        const auto& freshIn = p.fresh->module->inputs;
        for (std::size_t i = 0; i < freshIn.size(); ++i) rewire(*p.kept->inputs[i], freshIn[i]->source());
        if (p.fresh->instrument != nullptr) {
            const Instrument& fresh = *p.fresh->instrument;
            // Equal makes mean equal classes, so the static cast holds.
            auto& kept = static_cast<Instrument&>(*p.kept);
            for (int v = 0; v < fresh.voiceCount(); ++v) {
                const std::vector<audio::AudioModule*> freshModules = fresh.modulesOf(v);
                const std::vector<audio::AudioModule*> keptModules = kept.modulesOf(v);
                for (std::size_t m = 0; m < freshModules.size(); ++m) {
                    for (std::size_t i = 0; i < freshModules[m]->inputs.size(); ++i) {
                        audio::AudioData* source = freshModules[m]->inputs[i]->source();
                        // Wiring within a fresh voice, its constants included, is skipped because
                        // the kept voice has its own. Sources outside the instrument are carried
                        // over, and so is a missing one, which disconnects the kept input.
                        if (source == nullptr || !fresh.holds(source)) rewire(*keptModules[m]->inputs[i], source);
                    }
                }
            }
            kept.collectOutside();
        }
    }
    // Left until last because the passes above still read the fresh modules' pins through these
    // instances. The assignment shares ownership with the old graph, so the kept module outlives
    // it.
    for (const Pair& p : pairs) {
        p.fresh->module = p.kept;
        // The cached pointer has to follow the module, or it would go on pointing at the fresh
        // instrument just let go.
        p.fresh->instrument = dynamic_cast<Instrument*>(p.kept.get());
    }
    return names;
}

}  // namespace patch
