#!/usr/bin/env python3
"""Measures the tuning of the soundtrack's plucked strings against the notes its score means.

For each string (ks1, ks2) the score is rendered with that string alone on the left channel and,
on the right, a sine that the score's own lines tune to the note named (the line
`at 0 ks1.DELAY value A4ms` also sets the sine to A4, transposed as the line is). Each pluck (a run
of samples of magnitude exactly 1: the line refilled) is measured from 20 ms after it to the next
pluck: the string's period by the normalised correlation of the stretch with itself shifted, the
sine's by its zero crossings. Prints the cents of each note's plucks against the note.

usage: scripts/pluck-tuning.py [QLPATCH [SCORE]]   (default: build/qlpatch, the soundtrack)
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_wav(path):
    """The channels of a 16-bit or float WAV file, as lists of floats."""
    data = open(path, "rb").read()
    at, fmt, body = 12, None, b""
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[at + 8:at + 24])
        elif kind == b"data":
            body = data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    channels = fmt[1]
    if fmt[0] == 3:
        samples = struct.unpack(f"<{len(body) // 4}f", body[:len(body) // 4 * 4])
    else:
        samples = [v / 32768 for v in struct.unpack(f"<{len(body) // 2}h", body[:len(body) // 2 * 2])]
    return [samples[c::channels] for c in range(channels)]


def period(x, start, length, expected):
    """x's period over [start, start + length): the lag within 10 % of expected where the normalised
    correlation peaks, refined by a parabola through it and its neighbours."""
    def correlation(lag):
        a, b = x[start:start + length], x[start + lag:start + lag + length]
        return sum(p * q for p, q in zip(a, b)) / math.sqrt(sum(p * p for p in a) * sum(q * q for q in b))
    lags = range(int(expected * 0.9), int(expected * 1.1) + 2)
    values = {lag: correlation(lag) for lag in lags}
    best = max(values, key=values.get)
    before, peak, after = correlation(best - 1), values[best], correlation(best + 1)
    return best + 0.5 * (before - after) / (before - 2 * peak + after)


def measure(qlpatch, text, string, folder):
    """(time s, sine Hz, cents) of each pluck of `string`."""
    probed = re.sub(rf"^(\s*at (\S+) {string}\.DELAY value (\S+)ms)$",
                    lambda m: f"{m.group(1)}\n  at {m.group(2)} probe.FREQ value {m.group(3)}", text, flags=re.M)
    probed = re.sub(r"^pattern ", "module probe Sine\npattern ", probed, count=1, flags=re.M)
    probed = probed.replace("connect out.OUT dac.IN", f"module tap Merger\nconnect {string}.OUT tap.LEFT\n"
                            "connect probe.OUT tap.RIGHT\nconnect tap.OUT dac.IN")
    patch, wav = os.path.join(folder, "probed.patch"), os.path.join(folder, "probed.wav")
    with open(patch, "w") as f:
        f.write(probed)
    run = subprocess.run([qlpatch, "-float", "-o", wav, patch], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(run.stderr)
    x, probe = read_wav(wav)
    plucks, i = [], 1
    while i < len(x) - 8:
        if abs(x[i - 1]) != 1.0 and all(abs(v) == 1.0 for v in x[i:i + 8]):
            plucks.append(i)
            i += 100
        else:
            i += 1
    found = []
    for k, at in enumerate(plucks):
        end = plucks[k + 1] if k + 1 < len(plucks) else min(len(x), at + RATE // 4)
        start = at + RATE // 50
        ups = [j + probe[j] / (probe[j] - probe[j + 1]) for j in range(start, end - 1) if probe[j] < 0 <= probe[j + 1]]
        if len(ups) < 3:
            continue
        meant = (ups[-1] - ups[0]) / (len(ups) - 1)
        length = int(min(end - start - 1.2 * meant - 2, max(3 * meant, RATE / 20)))
        if length < 2 * meant:
            continue
        found.append((at / RATE, RATE / meant, 1200 * math.log2(meant / period(x, start, length, meant))))
    return found


def main():
    qlpatch = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "qlpatch")
    score = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "music", "drefin_orange_guy.patch")
    text = open(score).read()
    with tempfile.TemporaryDirectory() as folder:
        found = sorted(p for s in ("ks1", "ks2") for p in measure(qlpatch, text, s, folder))
    if not found:
        sys.exit("pluck-tuning: no pluck found")
    names = "C C# D D# E F F# G G# A A# B".split()
    by_note = {}
    for _, hz, cents in found:
        by_note.setdefault(round(12 * math.log2(hz / 440) + 69), []).append(cents)
    print(f"{len(found)} plucks; cents against the note the score means")
    print("note   plucks     mean      lowest   highest")
    for note in sorted(by_note):
        c = by_note[note]
        print(f"{names[note % 12]}{note // 12 - 1:<4} {len(c):6d} {sum(c) / len(c):+9.2f} {min(c):+9.2f} {max(c):+9.2f}")
    every = [c for _, _, c in found]
    print(f"all    {len(every):6d} {sum(every) / len(every):+9.2f} {min(every):+9.2f} {max(every):+9.2f}")


if __name__ == "__main__":
    main()
