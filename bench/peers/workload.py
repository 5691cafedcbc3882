#!/usr/bin/env python3
"""Writes the peer benchmark's workload for each renderer into a folder.

The workload: 64 naive saws at 220 * 2^(0.0005 * c) Hz (c = 0..63), summed, one RBJ low-pass
at 2 kHz, Q 0.707, to stereo, SECONDS at 44100 Hz, rendered offline. Files written:
  saws.patch  qlpatch: a TestSynth note 57 (63 saw voices in unison) -> Splitter -> LP12 -> Doubler
  saws.pd     Pd: 64 phasor~ made into saws, one biquad~, writesf~ 2, quits after SECONDS
  saws.osc    scsynth -N score: the compiled synth definition (64 LFSaw, BLowPass, Out) and its run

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


if __name__ == "__main__":
    main()
