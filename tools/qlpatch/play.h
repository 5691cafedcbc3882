// qlpatch -play: a patch played in real time through the sound device, with the engine's own SDL
// output, optionally read again whenever its file changes and played from the keyboard.
#pragma once

#include <string>

namespace qlpatch {

struct PlayOptions {
    std::string patch;
    double seconds = 0.0;  // 0: the patch's duration; with watch or keys, until interrupted
    bool watch = false;
    std::string keys;         // INSTANCE or INSTANCE.PIN the keyboard plays, or none
    int bufferFrames = 1024;  // the SDL device's own default (play.cpp checks that they agree)
    // Through JACK rather than the SDL sound device: the client's name, and whether its outputs
    // go to the first two physical playback ports.
    bool jack = false;
    std::string jackName = "qlpatch";
    bool connect = true;
    std::string midi;        // INSTANCE or INSTANCE.PIN that MIDI plays, or none
    std::string midiRecord;  // a MIDI file for every MIDI message played, on its block, or none
    int oscPort = 0;         // UDP port of OSC, or 0 for none
    std::string oscHost = "127.0.0.1";
};

// Plays until the end, SIGINT or SIGTERM (or the key window's closing); prints a status line
// with the position and, at the end, the count of buffer underruns (JACK's xruns). Returns the
// exit status: 0, or 1 after a message on the standard error stream (a faulty patch, no sound
// device or JACK server, a JACK server gone while playing).
int play(const PlayOptions& options);

// What -play runs: play() in the qlpatch-play program; in qlpatch, which leaves the live player
// out, qlpatch-play from the same folder with the same command line (argv). Returns the exit
// status, 1 after a message when qlpatch-play cannot be started.
int playLive(const PlayOptions& options, char** argv);

}  // namespace qlpatch
