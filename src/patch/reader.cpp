// Parsing of patch files. Every statement is one line of blank-separated words; the graph's own
// errors (unknown module, pin or parameter, wrong types) keep the engine's text.
#include "patch/reader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "audio/constants.h"
#include "audio/errors.h"
#include "audio/inputpin.h"
#include "audio/modulefactory.h"
#include "audio/modules/simplequeue.h"
#include "audio/outputpin.h"
#include "patch/instrument.h"
#include "patch/lineerror.h"
#include "patch/words.h"
#include "util/textfile.h"

namespace patch {

namespace {

// Puts a line's words back together with single blanks between them, for the text that graph_
// keeps of how an instance was made.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

const char* placeName(unsigned place) {
    return place == Reader::IN_PATTERN ? "a pattern" : place == Reader::IN_INSTRUMENT ? "an instrument" : "the top";
}

}  // namespace

// The table is built once, on the first call, and its order is the order in which an unknown
// command lists the names. Word counts include the statement's own name, and places are bits of
// Place combined with |.
const std::vector<Reader::Statement>& Reader::statements() {
    static const std::vector<Statement> table = {
        {"module", "module NAME CLASS [ARGUMENT...]", 3, 1000, TOP | IN_INSTRUMENT, &Reader::module,
         "an instance of a module class the factory knows; the arguments go to its parameters in declaration "
         "order"},
        {"ogg", "ogg NAME FILE", 3, 3, TOP, &Reader::ogg,
         "an OGG Vorbis music source (44100 Hz) playing FILE (relative to the patch) from its start; output "
         "NAME.OUT (stereo)"},
        {"set", "set INSTANCE.PARAMETER VALUE", 3, 3, TOP | IN_INSTRUMENT, &Reader::set,
         "sets a parameter; VALUE is an integer, a number or text. CHANNELS set after connections keeps those "
         "whose pins remain, and refuses the line if one would be lost"},
        {"connect", "connect INSTANCE.OUTPUT INSTANCE.INPUT", 3, 3, TOP | IN_INSTRUMENT, &Reader::connect,
         "connects an output pin to an input pin (an input has one source; connecting again replaces it)"},
        {"const", "const INSTANCE.INPUT VALUE", 3, 3, TOP | IN_INSTRUMENT, &Reader::constant,
         "feeds a constant into a float input, before the first block"},
        {"at", "at TIME INSTANCE.INPUT MESSAGE [A [B]]", 4, 6, TOP | IN_PATTERN, &Reader::at,
         "posts a message to a message input (or to a queue module, named alone) at the start of the block "
         "holding TIME; MESSAGE `value VALUE` makes a float input hold VALUE from then on, `ramp VALUE "
         "DURATION` moves it there in a straight line, block by block"},
        {"seconds", "seconds DURATION", 2, 2, TOP, &Reader::seconds, "the duration when the command line gives none"},
        {"tempo", "tempo BEATS_PER_MINUTE", 2, 2, TOP, &Reader::tempo,
         "the tempo of the times written in beats that follow (110 until set)"},
        {"pattern", "pattern NAME LENGTH", 3, 3, TOP, &Reader::pattern,
         "starts a pattern: the at and play lines up to its end, with times counted from the pattern's start"},
        {"instrument", "instrument NAME VOICES", 3, 3, TOP, &Reader::instrument,
         "starts an instrument: the module, set, connect and const lines up to its end make one voice, built "
         "VOICES times (see Instruments)"},
        {"end", "end", 1, 1, IN_PATTERN | IN_INSTRUMENT, &Reader::end, "ends a pattern or an instrument"},
        {"play", "play PATTERN TIME [UNTIL] [transpose N]", 3, 6, TOP | IN_PATTERN, &Reader::play,
         "plays the pattern at TIME, again every LENGTH while a repetition starts before UNTIL; N semitones up "
         "(or down)"},
        {"midi",
         "midi cc NUMBER INSTANCE.PIN MIN MAX [exp] | midi bend INSTANCE SEMITONES | midi channel CHANNEL "
         "INSTANCE",
         4, 7, TOP, &Reader::midi,
         "how MIDI plays the patch (qlpatch -midi): controller NUMBER moves a float input from MIN to MAX (in "
         "equal ratios with exp); the wheel bends an instrument's voices up to SEMITONES either way; the notes "
         "of CHANNEL (1..16) go to another instrument"},
    };
    return table;
}

// Splits the file into lines and hands each to line(), turning whatever a line throws into a
// PatchError that carries the path and the line number. The first error ends the read, so the
// statements need not undo what they have already changed.
void Reader::read(const std::string& path, Graph& graph, Score& score) {
    std::string bytes;
    try {
        bytes = util::readFile(path, MAX_FILE_BYTES);
    } catch (const util::FileOpenError&) {
        throw PatchError(path, "cannot open the patch file");
    } catch (const util::FileReadError& e) {
        throw PatchError(path, "cannot read the patch file: " + e.reason());
    }
    Reader reader(path, graph, score);
    for (const std::string& text : patchLines(bytes)) {
        // Counted before parsing, so the first line is 1, and a blank line counts too although
        // line() ignores it.
        ++reader.line_;
        try {
            reader.line(splitWords(text));
        } catch (const LineError& e) {
            // A LineError holds only its message; where it happened is added here.
            throw PatchError(path, reader.line_, e.message);
        } catch (const util::Error& e) {
            // Newlines at the end of the message are cut off so that it fits on one line of the
            // error.
            std::string message = e.what();
            while (!message.empty() && message.back() == '\n') message.pop_back();
            throw PatchError(path, reader.line_, message);
        } catch (const std::bad_alloc&) {
            throw PatchError(path, reader.line_, "out of memory");
        }
    }
    // The error names the line that opened the block, not the last line of the file. At most one
    // block can be open here, because pattern and instrument lines are accepted only at the top.
    if (reader.pattern_ != nullptr)
        throw PatchError(path, reader.openLine_, "pattern '" + reader.patternName_ + "' has no end");
    if (reader.instrument_ != nullptr)
        throw PatchError(path, reader.openLine_, "instrument '" + reader.instrumentName_ + "' has no end");
}

// Finds the statement's row, checks its place, then its word count, and calls its method. A
// misplaced statement is therefore reported as misplaced even when its word count is wrong too.
void Reader::line(const Words& words) {
    if (words.empty()) return;
    const auto& table = statements();
    const auto found = std::find_if(table.begin(), table.end(), [&](const Statement& s) { return words[0] == s.name; });
    if (found == table.end()) {
        std::string names;
        for (const Statement& s : table) names += (names.empty() ? "" : ", ") + std::string(s.name);
        failLine("unknown command '" + words[0] + "' (" + names + ")");
    }
    // pattern_ and instrument_ are never both set, so the order of these tests does not matter.
    const unsigned place = pattern_ != nullptr ? IN_PATTERN : instrument_ != nullptr ? IN_INSTRUMENT : TOP;
    if ((found->places & place) == 0) {
        std::string allowed;
        for (const Statement& s : table) {
            if ((s.places & place) != 0) allowed += (allowed.empty() ? "" : ", ") + std::string(s.name);
        }
        // `end` is the one row without the TOP bit, so this text fits whatever arrives here from
        // the top. A new row that is not allowed at the top would need a message of its own.
        if (place == TOP) failLine("end without pattern or instrument");
        if (words[0] == "pattern" && place == IN_PATTERN)
            failLine("pattern '" + (words.size() > 1 ? words[1] : "") + "' inside pattern '" + patternName_ + "'");
        if (place == IN_PATTERN) failLine("only at and play lines belong inside a pattern");
        failLine(words[0] + " does not belong inside " + placeName(place) + " (" + allowed + ")");
    }
    // After this check a statement's method may index words up to its leastWords without testing
    // the size. Forms that need a narrower count check it themselves.
    expectWords(words, found->leastWords, found->mostWords, found->usage);
    (this->*(found->read))(words);
    // Runs after the statement has succeeded, so that the instrument's make text lists the lines
    // of its block. The instrument line itself is left out because instrument() has already given
    // its text to graph_.add.
    if (instrument_ != nullptr && words[0] != "instrument" && words[0] != "end")
        graph_.extendMake(instrumentName_, joined(words));
}

// The list that at and play lines add to: the open pattern's if there is one, otherwise the
// score's own.
std::vector<Action>& Reader::actions() { return pattern_ != nullptr ? pattern_->actions : score_.actions; }

// Builds one module at the top, or one per voice inside an instrument block.
void Reader::module(const Words& words) {
    for (std::size_t i = 3; i < words.size(); ++i) {
        double number = 0.0;
        // An argument that reads as a number must fit a float before the factory sees it: "1e39"
        // is refused here. Words that are not numbers pass on as text.
        if (readNumber(words[i], number)) checkFitsFloat(words[i], number);
    }
    const std::vector<std::string> arguments(words.begin() + 3, words.end());
    // The count grows before anything is built, so a line that would go over the limit creates no
    // modules. In an instrument of 8 voices one module line adds 8.
    modules_ += instrument_ != nullptr ? instrument_->voiceCount() : 1;
    if (modules_ > MAX_MODULES) {
        failLine("the patch builds more than " + std::to_string(MAX_MODULES) +
                 " module instances (an instrument's once per voice)");
    }
    if (instrument_ != nullptr) {
        const std::string& name = words[1];
        // Voice 0 stands for the others, since each module line adds its name to all the voices.
        // Names from outside the block are refused too, so a name used inside it can mean only one
        // instance.
        if (name == "voice" || name == "dac" || instrument_->inner(0, name) != nullptr || graph_.has(name))
            failLine("'" + name + "' is already defined");
        // The '.' separates an instance from its pin or parameter, so a name holding one could not
        // be referred to.
        if (name.find('.') != std::string::npos) failLine("instance name '" + name + "' contains a '.'");
        audio::ModuleFactory::create(words[2], arguments);  // the class and arguments checked once
        // The lambda borrows `words` and `arguments` by reference, so it must not be called after
        // this method returns.
        instrument_->addInner(name, [&](int) { return audio::ModuleFactory::create(words[2], arguments); });
        return;
    }
    // Claimed before the module is made, so a problem with the name is reported ahead of one with
    // the class or its arguments.
    graph_.claimName(words[1]);
    std::shared_ptr<audio::AudioModule> made = audio::ModuleFactory::create(words[2], arguments);
    // The text kept for the instance starts at the class: "module NAME CLASS A B" gives "CLASS A
    // B".
    graph_.add(words[1], std::move(made), line_, joined({words.begin() + 2, words.end()}));
}

void Reader::ogg(const Words& words) {
    graph_.claimName(words[1]);
    std::filesystem::path file(words[2]);
    // A relative FILE is looked up beside the patch, whatever the working directory: "x.ogg" in
    // "songs/a.patch" becomes "songs/x.ogg". An absolute path stays as written.
    if (file.is_relative()) file = std::filesystem::path(file_).parent_path() / file;
    graph_.addMusic(words[1], file.string(), line_);
}

void Reader::setKeepingConnections(const std::vector<audio::AudioModule*>& modules, const std::string& ref,
                                   const std::string& parameter, const std::string& value) {
    // Converted once, before any module is touched, so a bad value fails with the modules
    // unchanged.
    const audio::Parameter converted = parameterValue(value);
    // Cuts at the last dot, so "lead.osc.CHANNELS" gives "lead.osc". With a pin name added, this
    // is the form of the keys in connectedAt_.
    const std::string instance = ref.substr(0, ref.rfind('.'));
    for (audio::AudioModule* module : modules) {
        // Remembers each connected input by name and source, not by pin pointer, because setting
        // the parameter may replace the pins and leave such pointers dangling.
        std::vector<std::pair<std::string, audio::AudioData*>> fed;
        for (const audio::InputPin* in : module->inputs) {
            if (in->source() != nullptr) fed.emplace_back(in->name(), in->source());
        }
        module->setParameter(parameter, converted);
        for (const auto& [name, source] : fed) {
            // A structured binding is named in a lambda through a reference (clang 14 captures
            // none of them).
            const std::string& pinName = name;
            const auto pin = std::find_if(module->inputs.begin(), module->inputs.end(),
                                          [&](const audio::InputPin* in) { return in->name() == pinName; });
            // The input is gone. The message gives the line that connected it when connectedAt_
            // knows one under this exact name.
            if (pin == module->inputs.end()) {
                const auto at = connectedAt_.find(instance + "." + name);
                failLine("setting " + parameter + " to " + value + " leaves " + instance + " without its input " +
                         name + (at == connectedAt_.end() ? "" : ", connected on line " + std::to_string(at->second)) +
                         "; set " + parameter + " before connecting, or connect fewer");
            }
            // A pin that kept its source is left alone; only one that lost or changed it is
            // connected again.
            if ((*pin)->source() != source) (*pin)->connect(source);
        }
    }
}

// Accepts three kinds of target: an instance of the instrument block being read,
// INSTRUMENT.INSTANCE for one inside an instrument, and a plain instance. In the first two the
// parameter is set in every voice, so the voices stay alike.
void Reader::set(const Words& words) {
    const std::string& ref = words[1];
    const std::size_t last = ref.rfind('.');
    // The last dot ends the target, so "lead.osc.FREQ" sets FREQ on "lead.osc". A missing dot, or
    // nothing on one side of it, is refused.
    if (last == std::string::npos || last == 0 || last + 1 == ref.size())
        failLine("expected INSTANCE.PARAMETER, got '" + ref + "'");
    const std::string target = ref.substr(0, last);
    const std::string parameter = ref.substr(last + 1);
    std::vector<audio::AudioModule*> modules;
    const std::size_t dot = target.find('.');
    // Inside a block a single name is looked up among the voice's own instances first. This branch
    // leaves the make text alone, because line() adds the whole line afterwards.
    if (instrument_ != nullptr && dot == std::string::npos && instrument_->inner(0, target) != nullptr) {
        for (int v = 0; v < instrument_->voiceCount(); ++v) modules.push_back(instrument_->inner(v, target));
    } else if (dot != std::string::npos) {
        // Here the target splits at its first dot into the instrument and the instance inside it;
        // a further dot in the second part is refused below.
        const std::string name = target.substr(0, dot);
        const std::string inner = target.substr(dot + 1);
        Instrument* in = graph_.instrument(name);
        if (in == nullptr || inner.find('.') != std::string::npos)
            failLine("expected INSTANCE.PARAMETER, got '" + ref + "'");
        if (in->inner(0, inner) == nullptr || inner == "voice")
            failLine("instrument '" + name + "' has no instance named '" + inner + "'");
        for (int v = 0; v < in->voiceCount(); ++v) modules.push_back(in->inner(v, inner));
        // Once the block is closed line() no longer extends the make text, so a set on a finished
        // instrument is recorded here.
        graph_.extendMake(name, joined(words));
    } else {
        modules.push_back(&graph_.instance(target));
        graph_.extendMake(target, joined(words));
    }
    setKeepingConnections(modules, ref, parameter, words[2]);
}

namespace {

// NAME and PIN of NAME.PIN inside an instrument block.
std::pair<std::string, std::string> voiceRef(const std::string& ref) {
    // Exactly one dot with text on both sides: "osc.IN" passes, while "osc", ".IN", "osc." and
    // "a.b.IN" are refused.
    const std::size_t dot = ref.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == ref.size() || ref.find('.', dot + 1) != std::string::npos)
        failLine("expected INSTANCE.PIN, got '" + ref + "'");
    return {ref.substr(0, dot), ref.substr(dot + 1)};
}

}  // namespace

// Returns one input per voice, in voice order, which connect() needs in order to pair them with
// what voiceOutputs() returns.
std::vector<audio::InputPin*> Reader::voiceInputs(const std::string& ref) {
    const auto [name, pin] = voiceRef(ref);
    if (instrument_->inner(0, name) == nullptr) {
        // Tells a name that exists outside the block from one that exists nowhere, so the message
        // can explain the rule instead of denying the instance.
        if (name == "dac" || graph_.has(name))
            failLine(ref + " is outside instrument '" + instrumentName_ +
                     "': a voice reaches outside only through voice.OUT");
        failLine("no instance named '" + name + "'");
    }
    std::vector<audio::InputPin*> pins;
    for (int v = 0; v < instrument_->voiceCount(); ++v)
        pins.push_back(&Graph::inputOf(*instrument_->inner(v, name), ref, pin));
    return pins;
}

// Returns one output per voice, in voice order. A source outside the block is a single output
// repeated for each voice, so the caller can treat both cases alike.
std::vector<audio::OutputPin*> Reader::voiceOutputs(const std::string& ref) {
    const auto [name, pin] = voiceRef(ref);
    const auto count = static_cast<std::size_t>(instrument_->voiceCount());
    if (instrument_->inner(0, name) == nullptr) {
        // The name of the open instrument is already in the graph, so without this test its output
        // would pass as an outer source and loop back into its own voices.
        if (name == instrumentName_) failLine("instrument '" + name + "' cannot feed its own voices");
        return std::vector<audio::OutputPin*>(count, &graph_.output(ref));
    }
    std::vector<audio::OutputPin*> pins;
    for (int v = 0; v < instrument_->voiceCount(); ++v)
        pins.push_back(&Graph::outputOf(*instrument_->inner(v, name), ref, pin));
    return pins;
}

// Brings both sides to lists of equal length and connects them index by index, so inside a block
// voice 0 feeds voice 0, voice 1 feeds voice 1, and so on.
void Reader::connect(const Words& words) {
    std::vector<audio::OutputPin*> outputs;
    std::vector<audio::InputPin*> inputs;
    if (instrument_ != nullptr) {
        outputs = voiceOutputs(words[1]);
        inputs = voiceInputs(words[2]);
    } else {
        outputs.push_back(&graph_.output(words[1]));
        inputs = graph_.inputs(words[2]);
        // One name may stand for several input pins; the single output is repeated to match. With
        // 4 inputs the list grows from 1 entry to 4 equal ones.
        outputs.resize(inputs.size(), outputs.front());
    }
    // Checked before the first connection is made, so a refused line leaves the inputs as they
    // were.
    if (outputs.front()->source() == nullptr) failLine(words[1] + " carries no data to connect");
    for (std::size_t i = 0; i < inputs.size(); ++i) inputs[i]->connect(outputs[i]->source());
    // Connecting the same input again overwrites the entry, so a later message quotes the line now
    // in force.
    connectedAt_[words[2]] = line_;
    if (instrument_ == nullptr) {
        // end() collected the instrument's outside sources when its block closed, so a connection
        // made into it afterwards needs them collected again. Inside a block this can wait for
        // end().
        if (Instrument* in = graph_.instrument(words[2].substr(0, words[2].find('.')))) in->collectOutside();
    }
}

// VALUE may be a note name, resolved without transposition: A4 gives 440.
void Reader::constant(const Words& words) {
    const float value = parseValue(words[2]).resolve(0);
    connectedAt_[words[1]] = line_;
    if (instrument_ != nullptr) {
        const std::vector<audio::InputPin*> pins = voiceInputs(words[1]);
        // Each voice's pin is connected to data held by the instrument, with no track involved.
        for (audio::InputPin* pin : pins) pin->connect(&instrument_->constant(value));
        return;
    }
    // Written straight into the track's data, not scheduled as an action. Track::advance starts a
    // ramp from whatever that data holds.
    graph_.track(words[1]).data->value = value;
}

// Turns the line into one Action: a value or ramp on a float input's track, a message posted to a
// queue module, or a message for an input's queue. Times become seconds here, at the tempo in
// force on this line.
void Reader::at(const Words& words) {
    Action action;
    action.line = line_;
    action.time = parseTime(words[1], score_.tempo);
    const std::string& kind = words[3];
    if (kind == "value" || kind == "ramp") {
        const bool ramp = kind == "ramp";
        // The table allows 4 to 6 words for the whole family; value takes exactly 5 and ramp
        // exactly 6.
        expectWords(words, ramp ? 6 : 5, ramp ? 6 : 5,
                    ramp ? "at TIME INSTANCE.INPUT ramp VALUE DURATION" : "at TIME INSTANCE.INPUT value VALUE");
        action.kind = ramp ? Action::Kind::RAMP : Action::Kind::VALUE;
        action.track = &graph_.track(words[2]);
        // Kept unresolved, because the transposition is known only when the pattern holding this
        // action is played.
        action.value = parseValue(words[4]);
        if (ramp) action.rampSeconds = parseTime(words[5], score_.tempo);
        connectedAt_[words[2]] = line_;
    } else if (words[2].find('.') == std::string::npos) {
        // A bare instance name: a queue module, posted to as another thread would.
        action.post = dynamic_cast<audio::modules::SimpleQueue*>(&graph_.instance(words[2]));
        if (action.post == nullptr)
            failLine("'" + words[2] + "' is not a message queue; messages go to INSTANCE.INPUT");
        action.message = parseMessage(words, 3);
        action.pitchedMessage = kind == "noteon" || kind == "noteoff";
    } else {
        graph_.inputs(words[2]);  // the pin named before the message is read
        action.message = parseMessage(words, 3);
        action.pitchedMessage = kind == "noteon" || kind == "noteoff";
        action.queue = &graph_.queue(words[2]);
        connectedAt_[words[2]] = line_;
    }
    // Added last, so a refused line leaves no half-filled action behind.
    actions().push_back(action);
}

// Adds one PLAY action that stands for all the repetitions; the Timeline unrolls them while
// rendering. The pattern must be defined above this line.
void Reader::play(const Words& words) {
    const auto found = score_.patterns.find(words[1]);
    if (found == score_.patterns.end()) failLine("no pattern named '" + words[1] + "'");
    // A pattern plays only patterns defined before its own line and itself: a cycle of
    // patterns can only be one playing itself.
    if (found->second.get() == pattern_)
        failLine("pattern '" + words[1] + "' plays itself (cycle " + words[1] + " -> " + words[1] + ")");
    if (pattern_ != nullptr) {
        // Depth is one more than that of the deepest pattern played: playing one of depth 2 makes
        // this at least 3. The played pattern's depth is final, because its block has already
        // ended.
        pattern_->depth = std::max(pattern_->depth, found->second->depth + 1);
        if (pattern_->depth > Pattern::MAX_DEPTH) {
            failLine("pattern '" + patternName_ + "' nests patterns more than " + std::to_string(Pattern::MAX_DEPTH) +
                     " levels deep");
        }
    }
    Action action;
    action.line = line_;
    action.kind = Action::Kind::PLAY;
    action.pattern = found->second.get();
    action.time = parseTime(words[2], score_.tempo);
    std::size_t next = 3;
    // Half a length past the start leaves room for exactly one repetition, clear of rounding: at 8
    // s with a length of 4 s the limit is 10, so 8 plays and 12 does not.
    action.untilSeconds = action.time + action.pattern->lengthSeconds / 2;  // once
    // The word after TIME is UNTIL unless it is "transpose"; `next` then points at whatever is
    // left.
    if (next < words.size() && words[next] != "transpose") {
        action.untilSeconds = parseTime(words[next++], score_.tempo);
        if (action.untilSeconds <= action.time)
            failLine("the pattern would play until " + words[next - 1] + ", before it starts");
    }
    if (next < words.size()) {
        // Exactly two words may remain, so "transpose 5 7" is refused although the line's word
        // count passed the table.
        if (words[next] != "transpose" || next + 2 != words.size())
            failLine("usage: play PATTERN TIME [UNTIL] [transpose N]");
        action.transpose = integer(words[next + 1]);
        if (action.transpose < -48 || action.transpose > 48)
            failLine("transpose " + words[next + 1] + " is outside -48..48");
    }
    actions().push_back(action);
}

// Opens a pattern; until its end line actions() directs at and play lines into it. The name is
// compared with other patterns only, so an instance may share it.
void Reader::pattern(const Words& words) {
    if (score_.patterns.count(words[1]) != 0) failLine("pattern '" + words[1] + "' is already defined");
    auto pattern = std::make_unique<Pattern>();
    pattern->lengthSeconds = parseTime(words[2], score_.tempo);
    // A repetition has to move time forward: with length 0 the next one would start at the same
    // moment, without end.
    if (pattern->lengthSeconds < audio::BLOCK_PERIOD_D)
        failLine("pattern length " + words[2] + " is shorter than one block");
    // Moving the unique_ptr into the map below does not move the Pattern itself, so this pointer
    // stays good. The pattern is in the map while still open, which is how play() can find it and
    // refuse one that plays itself.
    pattern_ = pattern.get();
    patternName_ = words[1];
    openLine_ = line_;
    score_.patterns.emplace(words[1], std::move(pattern));
}

// Opens an instrument. The voice count must be known now, because each line of the block acts on
// all the voices at once.
void Reader::instrument(const Words& words) {
    graph_.claimName(words[1]);
    const std::int32_t voices = integer(words[2]);
    if (voices < 1 || voices > Instrument::MAX_VOICES)
        failLine("instrument '" + words[1] + "' of " + words[2] + " voices: 1.." +
                 std::to_string(Instrument::MAX_VOICES) + " voices");
    auto made = std::make_shared<Instrument>(voices);
    // The graph takes over ownership below; this pointer only marks the block as open until its
    // end line.
    instrument_ = made.get();
    instrumentName_ = words[1];
    openLine_ = line_;
    graph_.add(words[1], std::move(made), line_, "instrument " + words[2]);
}

void Reader::end(const Words&) {
    // Done once the block is complete, when the connections made inside it are known.
    if (instrument_ != nullptr) instrument_->collectOutside();
    pattern_ = nullptr;
    instrument_ = nullptr;
}

// A duration in beats uses the tempo set so far: "64b" at 120 beats per minute is 32 seconds. 0 is
// refused, 3600 is allowed, and a later line replaces an earlier one.
void Reader::seconds(const Words& words) {
    const double seconds = parseTime(words[1], score_.tempo);
    if (seconds <= 0.0 || seconds > 3600.0)
        failLine("duration " + words[1] + " is not above 0 and at most 3600 seconds");
    score_.seconds = seconds;
}

// Changes only the lines that follow, because parseTime turns beats into seconds as each line is
// read. The lower bound also keeps its division away from zero.
void Reader::tempo(const Words& words) {
    const double bpm = parseNumber(words[1]);
    if (bpm < 1.0 || bpm > 1000.0) failLine("tempo " + words[1] + " is outside 1..1000 beats per minute");
    score_.tempo = bpm;
}

}  // namespace patch
