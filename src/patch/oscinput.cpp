// The OSC thread: poll() on the socket with a short timeout so that it notices the stop, one
// datagram at a time, liblo's parser for the messages (bundles are unpacked here: liblo 0.31
// parses only messages from memory), and the checks that answer a bad message on the spot.
#include "patch/oscinput.h"

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/audiodata.h"
#include "audio/constants.h"
#include "audio/message.h"
#include "patch/graph.h"
#include "patch/lineerror.h"
#include "patch/score.h"
#include "util/textfile.h"

namespace patch {

namespace {

// Binary search, so `table` must be sorted by name. The key stays a plain C string and is compared
// in place, which spares the audio thread a std::string. Null when the name is absent.
template <class T>
T* lookUp(const std::vector<std::pair<std::string, T*>>& table, const char* name) {
    const auto found = std::lower_bound(table.begin(), table.end(), name,
                                        [](const auto& entry, const char* key) { return entry.first < key; });
    return found != table.end() && found->first == name ? found->second : nullptr;
}

// The four OSC number types that numberOf can read. What passes here but is no 'i', 'f' or 'd' is
// taken there as a 64-bit 'h'.
bool isNumber(char type) { return type == 'i' || type == 'f' || type == 'd' || type == 'h'; }

// liblo's arguments point into the packet, 4-byte aligned only: read them by copying.
double numberOf(char type, const lo_arg* arg) {
    // The argument passed in only sets the type, and so how many bytes are copied; its value is
    // overwritten.
    const auto as = [arg](auto value) {
        std::memcpy(&value, arg, sizeof value);
        return value;
    };
    switch (type) {
    case 'i': return as(std::int32_t{});
    case 'f': return as(0.0f);
    case 'd': return as(0.0);
    default: return static_cast<double>(as(std::int64_t{}));
    }
}

// Bytes 00 00 00 14 give 20. Each goes through unsigned char first, since a plain char of 0x80 or
// more may be negative and its sign would spread over the higher bytes.
std::uint32_t bigEndian32(const char* p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 8 | static_cast<unsigned char>(p[3]);
}

}  // namespace

OscTargets::OscTargets(Graph& graph) {
    for (const std::string& name : graph.names()) {
        try {
            // lineMessageInput throws before emplace_back runs, so an instance whose message input
            // cannot be had is simply left out; a note sent to it later is answered as an unknown
            // name.
            notes_.emplace_back(name, &graph.lineMessageInput(name, "OSC"));
        } catch (const LineError&) {
        } catch (const util::Error&) {}
    }
    for (const auto& [pin, track] : graph.tracksByPin()) values_.emplace_back(pin, track);
    // lookUp's binary search relies on this order.
    std::sort(notes_.begin(), notes_.end());
    std::sort(values_.begin(), values_.end());
}

audio::MessageData* OscTargets::notes(const char* name) const { return lookUp(notes_, name); }

Track* OscTargets::value(const char* pin) const { return lookUp(values_, pin); }

OscInput::OscInput(const std::string& host, int port) : address_(host + ":" + std::to_string(port)) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    // Checked before the socket is opened, so that this throw has nothing to close.
    if (::inet_pton(AF_INET, host.c_str(), &where.sin_addr) != 1) {
        throw OscError("-osc-host " + host + " is no IPv4 address (such as 127.0.0.1 or 0.0.0.0)");
    }
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw OscError(std::string("cannot open a UDP socket for OSC: ") + std::strerror(errno));
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        // Saved first, because close() may overwrite errno. The socket is closed by hand since no
        // destructor runs for an object whose constructor throws.
        const int error = errno;
        ::close(socket_);
        throw OscError("cannot listen for OSC on " + address_ + ": " + std::strerror(error));
    }
    reader_ = std::thread([this] { readLoop(); });
}

OscInput::~OscInput() {
    // Relaxed is enough: the flag carries no other data, and join() does the synchronising. The
    // thread sees it within one poll timeout, about 50 ms. The socket is closed only after the
    // join, so the reader never polls a descriptor that is closed or already reused.
    stop_.store(true, std::memory_order_relaxed);
    reader_.join();
    ::close(socket_);
}

void OscInput::readLoop() {
    // The largest UDP datagram.
    std::vector<char> buffer(65536);
    while (!stop_.load(std::memory_order_relaxed)) {
        pollfd ready{socket_, POLLIN, 0};
        // A timeout (0) and an error (-1) both go back to the test of stop_.
        if (::poll(&ready, 1, 50) <= 0) continue;
        const ssize_t size = ::recv(socket_, buffer.data(), buffer.size(), 0);
        // Skips a failed read (-1) and an empty datagram (0).
        if (size > 0) handle(buffer.data(), static_cast<std::size_t>(size));
    }
}

void OscInput::fault(const std::string& text) {
    std::fprintf(stderr, "qlpatch: OSC %s\n", util::printable(text).c_str());
    std::fflush(stderr);
}

void OscInput::handle(const char* data, std::size_t size) {
    // The 8 bytes compared include the string's closing NUL; with the 8-byte time tag they make
    // the 16 bytes skipped below. The time tag is not read: elements are handled as soon as they
    // arrive.
    if (size >= 16 && std::memcmp(data, "#bundle", 8) == 0) {
        // Elements, each a 32-bit size and a message or bundle, after the time tag.
        for (std::size_t at = 16; at < size;) {
            if (size - at < 4) return fault("bundle: an element's size is cut off");
            const std::uint32_t length = bigEndian32(data + at);
            // The test above guarantees size - at >= 4, so this subtraction cannot wrap. In a
            // 40-byte bundle the element at 16 may be at most 20 long, which ends exactly at 40.
            // Elements before a faulty one have already been handled.
            if (length > size - at - 4 || length % 4 != 0) return fault("bundle: an element runs past the packet");
            // An element may itself be a bundle. It is at least 20 bytes shorter than the one
            // around it, so the recursion ends.
            handle(data + at + 4, length);
            at += 4 + length;
        }
        return;
    }
    handleMessage(data, size);
}

void OscInput::handleMessage(const char* data, std::size_t size) {
    int result = 0;
    lo_message message = lo_message_deserialise(const_cast<char*>(data), size, &result);
    if (message == nullptr) return fault("packet of " + std::to_string(size) + " bytes is no OSC message (ignored)");
    const std::string path = lo_get_path(const_cast<char*>(data), static_cast<ssize_t>(size));
    const std::string types = lo_message_get_types(message);
    lo_arg** argv = lo_message_get_argv(message);  // the message's own, freed with it below

    Event event;
    // Call only after expect() has found a string in argv[0]. A long name is refused rather than
    // cut, as a cut one could match another instance.
    const auto named = [&](const char* what) {
        const char* name = reinterpret_cast<const char*>(argv[0]);
        if (std::strlen(name) > MAX_NAME) {
            fault(path + ": " + what + " of more than " + std::to_string(MAX_NAME) + " characters");
            return false;
        }
        // The event's name starts zeroed and has MAX_NAME + 1 characters, so even a name of 63
        // keeps its terminator.
        std::strncpy(event.name.data(), name, MAX_NAME);
        return true;
    };
    // Only the length of `shape` counts: "snn" accepts "sif" as well as "sdh". Sizes are compared
    // first, so an empty type string never reaches types[0] or begin() + 1.
    const auto expect = [&](const char* usage, const std::string& shape) {
        const bool fits = types.size() == shape.size() && (types[0] == 's' || types[0] == 'S') &&
                          std::all_of(types.begin() + 1, types.end(), isNumber);
        if (!fits) fault(path + ": expected " + usage + ", got types '" + types + "'");
        return fits;
    };
    bool ok = false;
    if (path == "/note/on") {
        if (expect("NAME note velocity (a string and two numbers)", "snn") && named("a name")) {
            const double note = numberOf(types[1], argv[1]);
            const double velocity = numberOf(types[2], argv[2]);
            // Written as a negated range so that a NaN, which fails every comparison, is refused
            // too. Rounding afterwards stays within 0..127: 126.7 becomes 127.
            if (!(note >= 0 && note <= 127) || !(velocity >= 0 && velocity <= 127)) {
                fault(path + ": note and velocity must be 0..127");
            } else {
                event.kind = Event::NOTE_ON;
                event.note = static_cast<int>(std::lround(note));
                event.velocity = static_cast<int>(std::lround(velocity));
                ok = true;
            }
        }
    } else if (path == "/note/off") {
        if (expect("NAME note (a string and a number)", "sn") && named("a name")) {
            const double note = numberOf(types[1], argv[1]);
            if (!(note >= 0 && note <= 127)) {
                fault(path + ": note must be 0..127");
            } else {
                event.kind = Event::NOTE_OFF;
                event.note = static_cast<int>(std::lround(note));
                ok = true;
            }
        }
    } else if (path == "/set") {
        if (expect("NAME.PIN value (a string and a number)", "sn") && named("a pin")) {
            event.kind = Event::SET;
            event.value = static_cast<float>(numberOf(types[1], argv[1]));
            // The comma expression reports the fault and yields false.
            ok = std::isfinite(event.value) || (fault(path + ": the value must be finite"), false);
        }
    } else if (path == "/ramp") {
        if (expect("NAME.PIN value seconds (a string and two numbers)", "snn") && named("a pin")) {
            event.kind = Event::RAMP;
            event.value = static_cast<float>(numberOf(types[1], argv[1]));
            const double seconds = numberOf(types[2], argv[2]);
            if (!std::isfinite(event.value) || !(seconds >= 0 && seconds <= 3600)) {
                fault(path + ": expected a finite value and 0..3600 seconds");
            } else {
                event.seconds = static_cast<float>(seconds);
                ok = true;
            }
        }
    } else {
        fault("unknown address " + path + " (/note/on, /note/off, /set, /ramp)");
    }
    // No branch above returns early, so the message is freed on every path. The event holds copies
    // and does not need it any more.
    lo_message_free(message);
    if (ok && !events_.push(event)) fault(path + ": more messages than a second of blocks takes; dropped");
}

void OscInput::deliver(const OscTargets& targets) {
    // peek() leaves the event in the queue until drop(), so returning in between keeps it for the
    // next call.
    while (const Event* event = events_.peek()) {
        if (event->kind == Event::NOTE_ON || event->kind == Event::NOTE_OFF) {
            audio::MessageData* input = targets.notes(event->name.data());
            if (input == nullptr) {
                unknown_.push(*event);
            } else {
                // Stops everything, not just this instance: later events wait behind this one,
                // which keeps their order.
                if (input->size() >= audio::MessageData::CAPACITY - 1) return;  // the next block
                input->push(event->kind == Event::NOTE_ON
                                ? audio::Message::withInts(audio::Message::NOTE_ON, event->note, event->velocity)
                                : audio::Message::withInts(audio::Message::NOTE_OFF, event->note));
            }
        } else if (Track* track = targets.value(event->name.data())) {
            // A ramp of 0 seconds rounds to 0 blocks and is raised to 1; a /set passes 0, the same
            // as a score's plain value change in Patch::perform.
            const auto blocks = event->kind == Event::RAMP
                                    ? std::max<std::int64_t>(1, std::llround(event->seconds / audio::BLOCK_PERIOD_D))
                                    : 0;
            track->start(event->value, blocks);
        } else {
            // The event is handed on as it is; takeFaults() builds the text on the control thread,
            // so no string is allocated here.
            unknown_.push(*event);
        }
        performed_.fetch_add(1, std::memory_order_relaxed);
        events_.drop();
    }
}

std::vector<std::string> OscInput::takeFaults() {
    std::vector<std::string> faults;
    Event event;
    while (unknown_.pop(event)) {
        const std::string name = event.name.data();
        switch (event.kind) {
        case Event::NOTE_ON:
        case Event::NOTE_OFF:
            faults.push_back(std::string(event.kind == Event::NOTE_ON ? "/note/on " : "/note/off ") + name +
                             ": the patch has no instance of that name with a message input free to play");
            break;
        // Only SET and RAMP come here.
        default:
            faults.push_back(std::string(event.kind == Event::SET ? "/set " : "/ramp ") + name +
                             ": the patch gives no value to that input (a const, at or midi cc line would)");
        }
    }
    return faults;
}

}  // namespace patch
