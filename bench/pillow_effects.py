#!/usr/bin/env python3
"""Times Pillow doing the photo editor's effects to a picture file, for bench_PhotoEffectBench.

usage: pillow_effects.py FILE REPEAT
Loads the picture once, then prints one line per effect: its name and the seconds of
each of REPEAT runs (loading is not timed). The effects are those of the photo editor at
the strengths the benchmark uses: brightness +51 per channel, contrast 1.2 about the
middle, grey, sepia, a 7 x 7 box blur and unsharp masking of amount 2 over 3 x 3.
"""
import sys
import time

from PIL import Image, ImageFilter, ImageOps

SEPIA = (0.393, 0.769, 0.189, 0,
         0.349, 0.686, 0.168, 0,
         0.272, 0.534, 0.131, 0)

EFFECTS = {
    "Helligkeit": lambda im: im.point(lambda v: min(255, v + 51)),
    "Kontrast": lambda im: im.point(lambda v: max(0, min(255, 128 + (v - 128) * 120 // 100))),
    "Graustufen": lambda im: ImageOps.grayscale(im).convert("RGB"),
    "Sepia": lambda im: im.convert("RGB", SEPIA),
    "Weichzeichnen": lambda im: im.filter(ImageFilter.BoxBlur(3)),
    "Schärfen": lambda im: im.filter(ImageFilter.UnsharpMask(radius=1, percent=200, threshold=0)),
}


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    image = Image.open(sys.argv[1]).convert("RGB")
    image.load()
    repeat = int(sys.argv[2])
    for name, effect in EFFECTS.items():
        times = []
        for _ in range(repeat):
            start = time.perf_counter()
            effect(image).load()
            times.append(time.perf_counter() - start)
        print(name, " ".join(f"{t:.6f}" for t in times))
    return 0


if __name__ == "__main__":
    sys.exit(main())
