#!/usr/bin/env python3
"""Makes the rustle of a turning page: "res/flip.wav", PCM mono, 22050 Hz, 16 bits,
8888 samples (17776 bytes, about 0.4 s). Noise, filtered towards the high paper sound,
under an envelope that swells as the leaf lifts and fades as it lies down, with a soft
slap at the end. Deterministic: the same file on every run."""
import math
import random
import struct
import sys
import wave

RATE = 22050
COUNT = 8888


def samples():
    rng = random.Random(1729)
    out = []
    low = 0.0
    previous = 0.0
    for n in range(COUNT):
        t = n / COUNT
        white = rng.uniform(-1.0, 1.0)
        # A first-order high-pass leaves the crisp part of the noise.
        low += 0.25 * (white - low)
        crisp = white - low
        # A little low rumble keeps it from sounding like hiss.
        body = 0.6 * previous + 0.4 * white
        previous = body
        swell = math.sin(math.pi * min(1.0, t / 0.85)) ** 1.5
        flutter = 0.75 + 0.25 * math.sin(2 * math.pi * 23 * t)
        slap = math.exp(-((t - 0.9) / 0.03) ** 2)
        value = (0.7 * crisp + 0.3 * body) * swell * flutter + 0.5 * slap * white
        fade = min(1.0, (COUNT - 1 - n) / 200.0, n / 100.0)
        out.append(int(max(-1.0, min(1.0, value * 0.8 * fade)) * 32767))
    return out


def main(path):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/res/flip.wav")
