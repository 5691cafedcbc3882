#!/usr/bin/env python3
"""Writes the peer benchmark's workloads for each renderer into a folder.

The saws: 64 naive saws at 220 * 2^(0.0005 * c) Hz (c = 0..63), summed, one RBJ low-pass at
2 kHz, Q 0.707, to stereo, SECONDS at 44100 Hz, rendered offline. Files written:
  saws.patch  qlpatch: a TestSynth note 57 (63 saw voices in unison) -> Splitter -> LP12 -> Doubler
  saws.pd     Pd: 64 phasor~ made into saws, one biquad~, writesf~ 2, quits after SECONDS
  saws.osc    scsynth -N score: the compiled synth definition (64 LFSaw, BLowPass, Out) and its run

The chords: a 16-voice instrument whose voice is a saw at the note's pitch, times an ADSR
envelope (attack 10 ms, decay 200 ms to 0.5, release 300 ms), through its own RBJ low-pass at
2 kHz, Q 0.707; the sum of the voices at 0.08, to stereo. It plays a four-note chord every
0.5 s, each note held 1 s (CHORDS below, in turn), so that twelve voices sound at once; a voice
costs nothing once its release is over. The idle run is the same instrument for SECONDS without
a note. Files written:
  chords.patch, idle.patch   qlpatch: an instrument block of 16 voices (Saw, HQEnvelope, LP12)
  chords.pd, idle.pd         Pd: poly 16 into clone 16 of voice.pd (phasor~, vline~, biquad~; each
                             clone switched off by switch~ while its voice is silent), with the
                             notes in chords.qlist; idle.pd writes no file (see pd_chords)
  chords.osc, idle.osc       scsynth -N score: a synth per note (LFSaw, EnvGen of Env.adsr freed
                             at its end, BLowPass, Out), started by /s_new, released by /n_set
  empty.patch                qlpatch: no module, the cost of a render's start and its file

usage: workload.py OUTDIR [SECONDS]
"""
import math
import os
import struct
import sys

RATE = 44100
VOICES = 64
CUTOFF = 2000.0
Q = 0.707


def frequencies():
    return [220.0 * 2.0 ** (0.0005 * c) for c in range(VOICES)]


def rbj_lowpass():
    """(b0, b1, b2, a1, a2), normalised by a0."""
    w0 = 2.0 * math.pi * CUTOFF / RATE
    alpha = math.sin(w0) / (2.0 * Q)
    cosw = math.cos(w0)
    a0 = 1.0 + alpha
    return ((1.0 - cosw) / 2.0 / a0, (1.0 - cosw) / a0, (1.0 - cosw) / 2.0 / a0,
            -2.0 * cosw / a0, (1.0 - alpha) / a0)


def ours(seconds):
    return "\n".join([
        "# The peer benchmark's workload: 63 unison saws (note 57, A3 = 220 Hz, 0.6 cent apart),",
        "# one low-pass at 2 kHz, Q 0.707, to stereo.",
        "module synth TestSynth",
        "module split Splitter",
        "module filter LP12",
        "module out Doubler",
        "connect synth.OUT split.IN",
        "connect split.LEFT filter.IN",
        f"const filter.CUTOFF {CUTOFF:g}",
        f"const filter.Q {Q:g}",
        "connect filter.OUT out.IN",
        "connect out.OUT dac.IN",
        "at 0 synth.CMD noteon 57 127",
        f"seconds {seconds:g}",
        ""])


def pd(seconds, wav):
    objects, connections = [], []

    def obj(text):
        objects.append(f"#X obj 10 {10 + 20 * len(objects)} {text};")
        return len(objects) - 1

    def connect(a, outlet, b, inlet):
        connections.append(f"#X connect {a} {outlet} {b} {inlet};")

    gain = obj(f"*~ {2.0 / VOICES!r}")  # sum of (phase - 0.5) * 2 / voices: saws in [-1, 1)
    b0, b1, b2, a1, a2 = rbj_lowpass()
    # biquad~ takes fb1 fb2 ff1 ff2 ff3: w = x + fb1 w1 + fb2 w2, y = ff1 w + ff2 w1 + ff3 w2.
    lowpass = obj(f"biquad~ {-a1!r} {-a2!r} {b0!r} {b1!r} {b2!r}")
    writer = obj("writesf~ 2")
    connect(gain, 0, lowpass, 0)
    connect(lowpass, 0, writer, 0)
    connect(lowpass, 0, writer, 1)
    for f in frequencies():
        phasor = obj(f"phasor~ {f!r}")
        centre = obj("-~ 0.5")
        connect(phasor, 0, centre, 0)
        connect(centre, 0, gain, 0)
    start = obj("loadbang")
    opener = len(objects)
    objects.append(f"#X msg 200 10 open -bytes 2 {wav} \\, start;")
    connect(start, 0, opener, 0)
    connect(opener, 0, writer, 0)
    dsp = len(objects)
    objects.append("#X msg 200 30 \\; pd dsp 1;")
    connect(start, 0, dsp, 0)
    timer = obj(f"delay {seconds * 1000.0:g}")
    connect(start, 0, timer, 0)
    order = obj("t b b")  # fires right to left: stop the file, then quit
    connect(timer, 0, order, 0)
    stop = len(objects)
    objects.append("#X msg 200 50 stop;")
    connect(order, 1, stop, 0)
    connect(stop, 0, writer, 0)
    quit_ = len(objects)
    objects.append("#X msg 200 70 \\; pd quit;")
    connect(order, 0, quit_, 0)
    return "#N canvas 0 0 600 400 10;\n" + "\n".join(objects + connections) + "\n"


# OSC encoding for the score.
def _pad(data):
    return data + b"\0" * (4 - len(data) % 4)


def _string(text):
    return _pad(text.encode())


def _blob(data):
    return struct.pack(">i", len(data)) + data + b"\0" * (-len(data) % 4)


def _message(address, *args):
    tags, body = ",", b""
    for a in args:
        if isinstance(a, bytes):
            tags, body = tags + "b", body + _blob(a)
        elif isinstance(a, int):
            tags, body = tags + "i", body + struct.pack(">i", a)
        elif isinstance(a, float):
            tags, body = tags + "f", body + struct.pack(">f", a)
        else:
            tags, body = tags + "s", body + _string(a)
    return _string(address) + _string(tags) + body


def _bundle(seconds, *messages):
    whole = int(seconds)
    frac = int((seconds - whole) * 2 ** 32)
    data = b"#bundle\0" + struct.pack(">II", whole, frac)
    for m in messages:
        data += struct.pack(">i", len(m)) + m
    return struct.pack(">i", len(data)) + data


def synthdef(name):
    """A compiled synth definition (format version 2) of the workload."""
    constants = []

    def const(value):
        if value not in constants:
            constants.append(value)
        return (-1, constants.index(value))

    AUDIO = 2
    ugens = []  # (class, rate, inputs, outputs, special)

    def ugen(cls, inputs, outputs=1, special=0):
        ugens.append((cls, AUDIO, inputs, outputs, special))
        return (len(ugens) - 1, 0)

    signals = [ugen("LFSaw", [const(f), const(0.0)]) for f in frequencies()]
    while len(signals) > 1:  # Sum4 tree, as the language's Mix builds it
        signals = [ugen("Sum4", signals[i:i + 4]) for i in range(0, len(signals), 4)]
    scaled = ugen("BinaryOpUGen", [signals[0], const(1.0 / VOICES)], special=2)  # *
    lowpass = ugen("BLowPass", [scaled, const(CUTOFF), const(1.0 / Q)])
    ugen("Out", [const(0.0), lowpass, lowpass], outputs=0)

    data = b"SCgf" + struct.pack(">iH", 2, 1)
    data += bytes([len(name)]) + name.encode()
    data += struct.pack(">i", len(constants)) + b"".join(struct.pack(">f", c) for c in constants)
    data += struct.pack(">ii", 0, 0)  # no parameters, no parameter names
    data += struct.pack(">i", len(ugens))
    for cls, rate, inputs, outputs, special in ugens:
        data += bytes([len(cls)]) + cls.encode() + struct.pack(">biih", rate, len(inputs), outputs, special)
        for source, index in inputs:
            data += struct.pack(">ii", source, index)
        data += bytes([rate]) * outputs
    data += struct.pack(">H", 0)  # no variants
    return data


def score(seconds):
    return (_bundle(0.0, _message("/d_recv", synthdef("saws")))
            + _bundle(0.0, _message("/s_new", "saws", 1000, 0, 0))
            + _bundle(float(seconds), _message("/c_set", 0, 0)))  # the score's end


# The chords' schedule: one chord every CHORD_EVERY seconds, its notes held NOTE_LENGTH. A chord
# shares no note with the next (A minor, F, C, G), so that no note is struck while it sounds.
CHORDS = [(57, 60, 64, 69), (53, 65, 72, 77), (48, 52, 55, 67), (50, 59, 62, 74)]
CHORD_EVERY = 0.5
NOTE_LENGTH = 1.0
CHORD_VOICES = 16
VELOCITY = 100
LEVEL = 0.08
ATTACK_MS, DECAY_MS, SUSTAIN, RELEASE_MS = 10.0, 200.0, 0.5, 300.0


def notes(seconds):
    """(seconds, note, on) of every note on and note off before `seconds`, in time order."""
    events = []
    k = 0
    while k * CHORD_EVERY < seconds:
        start = k * CHORD_EVERY
        for n in CHORDS[k % len(CHORDS)]:
            events.append((start, n, True))
            if start + NOTE_LENGTH < seconds:
                events.append((start + NOTE_LENGTH, n, False))
        k += 1
    return sorted(events, key=lambda e: (e[0], e[2]))  # note offs before the note ons of their time


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def ours_chords(seconds, idle):
    lines = [
        "# The peer benchmark's chords: a 16-voice instrument of saw, envelope and low-pass.",
        f"instrument pad {CHORD_VOICES}",
        "  module env HQEnvelope",
        "  connect voice.CMD env.CMD",
        f"  const env.ATT {ATTACK_MS:g}",
        f"  const env.DEC {DECAY_MS:g}",
        f"  const env.SUS {SUSTAIN:g}",
        f"  const env.REL {RELEASE_MS:g}",
        "  module osc Saw",
        "  connect voice.FREQ osc.FREQ",
        "  connect env.OUT osc.GAIN",
        "  module filter LP12",
        "  connect osc.OUT filter.IN",
        f"  const filter.CUTOFF {CUTOFF:g}",
        f"  const filter.Q {Q:g}",
        "  connect filter.OUT voice.OUT",
        "end",
        "module level StereoMixer 1",
        "connect pad.OUT level.CH0",
        f"const level.GAIN0 {LEVEL:g}",
        "connect level.OUT dac.IN",
    ]
    if idle:
        lines.append("at 0 pad.CMD noteoff 0")  # nothing sounds: a note off of no note
    else:
        for t, n, on in notes(seconds):
            lines.append(f"at {t:g} pad.CMD " + (f"noteon {n} {VELOCITY}" if on else f"noteoff {n}"))
    lines += [f"seconds {seconds:g}", ""]
    return "\n".join(lines)


class PdCanvas:
    """A Pd patch built object by object: obj and msg answer the new box's index."""

    def __init__(self):
        self.boxes, self.connections = [], []

    def obj(self, text):
        self.boxes.append(f"#X obj 10 {10 + 20 * len(self.boxes)} {text};")
        return len(self.boxes) - 1

    def msg(self, text):
        self.boxes.append(f"#X msg 200 {10 + 20 * len(self.boxes)} {text};")
        return len(self.boxes) - 1

    def connect(self, a, outlet, b, inlet):
        self.connections.append(f"#X connect {a} {outlet} {b} {inlet};")

    def text(self):
        return "#N canvas 0 0 600 400 10;\n" + "\n".join(self.boxes + self.connections) + "\n"


def pd_voice():
    """voice.pd: one voice, fed "pitch velocity"; velocity 0 releases it. Its DSP is switched on
    at the note on and off once the release is over."""
    c = PdCanvas()
    inlet = c.obj("inlet")
    split = c.obj("unpack f f")
    c.connect(inlet, 0, split, 0)
    pitch = c.obj("mtof")
    c.connect(split, 0, pitch, 0)
    phasor = c.obj("phasor~")
    c.connect(pitch, 0, phasor, 0)
    centre = c.obj("-~ 0.5")
    c.connect(phasor, 0, centre, 0)
    # Velocity: 0 releases, anything else starts the envelope (the notes' order is right to left
    # out of unpack: the velocity, then the pitch).
    choose = c.obj("sel 0")
    c.connect(split, 1, choose, 0)
    on = c.obj("t b b b")
    c.connect(choose, 1, on, 0)
    attack = c.msg(f"1 {ATTACK_MS:g} \\, {SUSTAIN:g} {DECAY_MS:g} {ATTACK_MS:g}")
    release = c.msg(f"0 {RELEASE_MS:g}")
    envelope = c.obj("vline~")
    c.connect(attack, 0, envelope, 0)
    c.connect(release, 0, envelope, 0)
    switch = c.obj("switch~")
    dsp_on = c.msg("1")
    dsp_off = c.msg("0")
    c.connect(dsp_on, 0, switch, 0)
    c.connect(dsp_off, 0, switch, 0)
    done = c.obj(f"delay {RELEASE_MS + 10:g}")
    stop = c.msg("stop")
    c.connect(stop, 0, done, 0)
    c.connect(done, 0, dsp_off, 0)
    c.connect(on, 2, stop, 0)
    c.connect(on, 1, dsp_on, 0)
    c.connect(on, 0, attack, 0)
    off = c.obj("t b b")
    c.connect(choose, 0, off, 0)
    c.connect(off, 1, release, 0)
    c.connect(off, 0, done, 0)
    gain = c.obj("*~")
    c.connect(centre, 0, gain, 0)
    c.connect(envelope, 0, gain, 1)
    b0, b1, b2, a1, a2 = rbj_lowpass()
    lowpass = c.obj(f"biquad~ {-a1!r} {-a2!r} {b0!r} {b1!r} {b2!r}")
    c.connect(gain, 0, lowpass, 0)
    outlet = c.obj("outlet~")
    c.connect(lowpass, 0, outlet, 0)
    start_off = c.obj("loadbang")  # a clone is silent until its first note
    c.connect(start_off, 0, dsp_off, 0)
    return c.text()


def pd_chords(seconds, wav, qlist):
    """The instrument and its notes; with wav None, no file is written: an idle Pd quits before its
    writer thread has even opened the file, so the idle run only computes."""
    c = PdCanvas()
    # The saws of voice.pd run from -0.5 to 0.5: twice LEVEL gives the others' level.
    voices = c.obj(f"clone -s 1 voice {CHORD_VOICES}")
    level = c.obj(f"*~ {2.0 * LEVEL!r}")
    c.connect(voices, 0, level, 0)
    writer = c.obj("writesf~ 2" if wav else "print~")  # print~ prints only when banged
    c.connect(level, 0, writer, 0)
    if wav:
        c.connect(level, 0, writer, 1)
    notes_in = c.obj("r notes")
    poly = c.obj(f"poly {CHORD_VOICES} 1")
    c.connect(notes_in, 0, poly, 0)
    pack = c.obj("pack f f f")
    c.connect(poly, 0, pack, 0)
    c.connect(poly, 1, pack, 1)
    c.connect(poly, 2, pack, 2)
    c.connect(pack, 0, voices, 0)
    start = c.obj("loadbang")
    if wav:
        opener = c.msg(f"open -bytes 2 {wav} \\, start")
        c.connect(start, 0, opener, 0)
        c.connect(opener, 0, writer, 0)
    dsp = c.msg("\\; pd dsp 1")
    c.connect(start, 0, dsp, 0)
    player = c.obj("qlist")
    play = c.msg(f"read {qlist} \\, bang")
    c.connect(start, 0, play, 0)
    c.connect(play, 0, player, 0)
    timer = c.obj(f"delay {seconds * 1000.0:g}")
    c.connect(start, 0, timer, 0)
    order = c.obj("t b b")  # fires right to left: stop the file, then quit
    c.connect(timer, 0, order, 0)
    if wav:
        stop = c.msg("stop")
        c.connect(order, 1, stop, 0)
        c.connect(stop, 0, writer, 0)
    quit_ = c.msg("\\; pd quit")
    c.connect(order, 0, quit_, 0)
    return c.text()


def pd_qlist(seconds, idle):
    """The notes for qlist: each line waits its delay in milliseconds, then sends to "notes"."""
    lines, last = [], 0.0
    for t, n, on in ([] if idle else notes(seconds)):
        lines.append(f"{(t - last) * 1000.0:g} notes {n} {VELOCITY if on else 0};")
        last = t
    return "\n".join(lines) + "\n"


def voice_synthdef(name):
    """A compiled synth definition of one voice, with parameters freq and gate."""
    constants = []

    def const(value):
        if value not in constants:
            constants.append(value)
        return (-1, constants.index(value))

    CONTROL, AUDIO = 1, 2
    ugens = []

    def ugen(cls, inputs, outputs=1, special=0, rate=AUDIO):
        ugens.append((cls, rate, inputs, outputs, special))
        return (len(ugens) - 1, 0)

    ugen("Control", [], outputs=2, rate=CONTROL)  # freq, gate
    freq, gate = (0, 0), (0, 1)
    saw = ugen("LFSaw", [freq, const(0.0)])
    # Env.adsr: levels 0, 1, SUSTAIN, 0; the release node is the sustain's; curve -4 (shape 5).
    shape, curve = 5.0, -4.0
    envelope = [const(0.0), const(3.0), const(2.0), const(-99.0),
                const(1.0), const(ATTACK_MS / 1000.0), const(shape), const(curve),
                const(SUSTAIN), const(DECAY_MS / 1000.0), const(shape), const(curve),
                const(0.0), const(RELEASE_MS / 1000.0), const(shape), const(curve)]
    done_free_self = 2.0
    env = ugen("EnvGen", [gate, const(1.0), const(0.0), const(1.0), const(done_free_self)] + envelope)
    shaped = ugen("BinaryOpUGen", [saw, env], special=2)  # *
    lowpass = ugen("BLowPass", [shaped, const(CUTOFF), const(1.0 / Q)])
    scaled = ugen("BinaryOpUGen", [lowpass, const(LEVEL)], special=2)
    ugen("Out", [const(0.0), scaled, scaled], outputs=0)

    data = b"SCgf" + struct.pack(">iH", 2, 1)
    data += bytes([len(name)]) + name.encode()
    data += struct.pack(">i", len(constants)) + b"".join(struct.pack(">f", c) for c in constants)
    data += struct.pack(">i", 2) + struct.pack(">ff", 440.0, 1.0)  # initial values
    data += struct.pack(">i", 2)
    for index, parameter in enumerate(("freq", "gate")):
        data += bytes([len(parameter)]) + parameter.encode() + struct.pack(">i", index)
    data += struct.pack(">i", len(ugens))
    for cls, rate, inputs, outputs, special in ugens:
        data += bytes([len(cls)]) + cls.encode() + struct.pack(">biih", rate, len(inputs), outputs, special)
        for source, index in inputs:
            data += struct.pack(">ii", source, index)
        data += bytes([rate]) * outputs
    data += struct.pack(">H", 0)
    return data


def chords_score(seconds, idle):
    """A synth per note: node 1000 + k for the k-th note on, released by its note off."""
    bundles = [_bundle(0.0, _message("/d_recv", voice_synthdef("voice")))]
    sounding, next_node = {}, 1000
    for t, n, on in ([] if idle else notes(seconds)):
        if on:
            sounding[n] = next_node
            bundles.append(_bundle(t, _message("/s_new", "voice", next_node, 0, 0, "freq", midi_hz(n))))
            next_node += 1
        else:
            bundles.append(_bundle(t, _message("/n_set", sounding.pop(n), "gate", 0.0)))
    bundles.append(_bundle(float(seconds), _message("/c_set", 0, 0)))  # the score's end
    return b"".join(bundles)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) == 3 else 60.0
    with open(os.path.join(out, "saws.patch"), "w") as f:
        f.write(ours(seconds))
    with open(os.path.join(out, "saws.pd"), "w") as f:
        f.write(pd(seconds, os.path.join(out, "pd.wav")))
    with open(os.path.join(out, "saws.osc"), "wb") as f:
        f.write(score(seconds))
    with open(os.path.join(out, "voice.pd"), "w") as f:
        f.write(pd_voice())
    with open(os.path.join(out, "empty.patch"), "w") as f:
        f.write(f"# Nothing but the output: what a render costs without a graph.\nseconds {seconds:g}\n")
    for name, idle in (("chords", False), ("idle", True)):
        with open(os.path.join(out, f"{name}.patch"), "w") as f:
            f.write(ours_chords(seconds, idle))
        qlist = os.path.join(out, f"{name}.qlist")
        with open(qlist, "w") as f:
            f.write(pd_qlist(seconds, idle))
        with open(os.path.join(out, f"{name}.pd"), "w") as f:
            f.write(pd_chords(seconds, None if idle else os.path.join(out, f"pd-{name}.wav"), qlist))
        with open(os.path.join(out, f"{name}.osc"), "wb") as f:
            f.write(chords_score(seconds, idle))


if __name__ == "__main__":
    main()
