#!/usr/bin/env python3
"""Times Pillow doing the photo editor's effects to a picture file, for bench_PhotoEffectBench.

usage: pillow_effects.py FILE REPEAT SAMPLES
Loads the picture once, then prints one line per effect:

    NAME SECONDS... ; R G B R G B ...

the seconds of each of REPEAT runs (loading is not timed), then the result's pixels at
SAMPLES places (the same places the benchmark reads from its own results, see
SamplePlace there). Each effect runs once untimed before its timed runs, and Pillow keeps
the memory blocks of the pictures it let go for the next one (its block cache), so its
results go into memory it reuses, as the program's do.

The effects are those of the photo editor at the strengths the benchmark uses, each as
one Pillow operation that does the same arithmetic: brightness +51 per channel, contrast
1.2 about the middle (each a table of 256 values per channel), colour saturation 1.2 away
from the grey of the pixel, grey and sepia (each a 3 x 3 colour matrix), the mean of
7 x 7 pixels, and 3 x the pixel less 2 x the mean of its 3 x 3 neighbourhood.
"""
import sys
import time

from PIL import Image, ImageFilter

LUMA = (0.299, 0.587, 0.114)
SEPIA = (0.393, 0.769, 0.189, 0,
         0.349, 0.686, 0.168, 0,
         0.272, 0.534, 0.131, 0)
GREY = LUMA + (0,) + LUMA + (0,) + LUMA + (0,)


def saturation(factor):
    """The matrix of grey + (channel - grey) * factor."""
    rows = []
    for channel in range(3):
        for k in range(3):
            rows.append((factor if k == channel else 0) + (1 - factor) * LUMA[k])
        rows.append(0)
    return tuple(rows)


def truncate(value):
    """C's integer division: towards zero."""
    return int(value)


EFFECTS = {
    "Weichzeichnen": lambda im: im.filter(ImageFilter.BoxBlur(3)),
    "Schärfen": lambda im: im.filter(ImageFilter.Kernel((3, 3), (-2, -2, -2, -2, 25, -2, -2, -2, -2), scale=9)),
    "Helligkeit": lambda im: im.point([min(255, v + 51) for v in range(256)] * 3),
    "Kontrast": lambda im: im.point([max(0, min(255, 128 + truncate((v - 128) * 120 / 100))) for v in range(256)] * 3),
    "Farbsättigung": lambda im: im.convert("RGB", saturation(1.2)),
    "Graustufen": lambda im: im.convert("RGB", GREY),
    "Sepia": lambda im: im.convert("RGB", SEPIA),
}


def sample_places(width, height, count):
    """Places away from the edges, spread over the picture (as the benchmark's)."""
    return [(4 + (i * 7919) % (width - 8), 4 + (i * 104729) % (height - 8)) for i in range(count)]


def main() -> int:
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    # Enough cached blocks for a result of this size (Pillow keeps RGB in four bytes a pixel).
    Image.core.set_blocks_max(64)
    image = Image.open(sys.argv[1]).convert("RGB")
    image.load()
    repeat = int(sys.argv[2])
    places = sample_places(image.width, image.height, int(sys.argv[3]))
    for name, effect in EFFECTS.items():
        result = effect(image)
        result.load()
        samples = []
        for place in places:
            samples.extend(result.getpixel(place))
        del result
        times = []
        for _ in range(repeat):
            start = time.perf_counter()
            result = effect(image)
            result.load()
            times.append(time.perf_counter() - start)
            del result
        print(name, " ".join(f"{t:.6f}" for t in times), ";", " ".join(str(v) for v in samples), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
