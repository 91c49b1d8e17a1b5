#!/usr/bin/env python3
"""Times Pillow's LANCZOS resize of a BMP file, for comparison with bench_PictureBench.

usage: pillow_resize.py FILE WIDTH HEIGHT [REPEAT]
Prints one line per run: the seconds of that resize (loading the file is not timed).
"""
import sys
import time

from PIL import Image


def main() -> int:
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    repeat = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    image = Image.open(path)
    image.load()
    for _ in range(repeat):
        start = time.perf_counter()
        image.resize((width, height), Image.LANCZOS)
        print(f"{time.perf_counter() - start:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
