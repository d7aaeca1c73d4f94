#!/usr/bin/env python3
"""stage-start-check.py <banner.png> <after.png> <play.png>: checks the first stage's start
as captured by the player. The first frame shows the stage banner's band across the middle
of the screen (a row at the centre mostly of the band's dark blue) with its caption's white
glyphs at the centre, the second frame no band there, the third the craft (its light blue)
somewhere on the screen. Exit 0 when all
three hold, 1 otherwise, printing what was found."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from importlib import import_module  # noqa: E402

read_rows = import_module("frame-not-black").read_rows


def pixels(path):
    width, height, channels, rows = read_rows(path)
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


def band_share(path):
    """The share of the centre row's pixels in the band's colour (dark, blue above red)."""
    width, height, at = pixels(path)
    hits = 0
    for x in range(width):
        r, g, b = at(x, height // 2 + 10)
        if 10 <= b <= 120 and b > r + 8 and r < 80:
            hits += 1
    return hits / width


def caption_pixels(path):
    """White pixels in the band's middle, where the caption is drawn."""
    width, height, at = pixels(path)
    return sum(1 for y in range(height // 2 - 25, height // 2 + 25) for x in range(width // 2 - 150, width // 2 + 150)
               if min(at(x, y)) > 200)


def craft_pixels(path):
    width, height, at = pixels(path)
    return sum(1 for y in range(0, height, 2) for x in range(0, width, 2)
               if abs(at(x, y)[0] - 120) < 30 and abs(at(x, y)[1] - 200) < 30 and at(x, y)[2] > 220)


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    shown, after, craft = band_share(sys.argv[1]), band_share(sys.argv[2]), craft_pixels(sys.argv[3])
    caption = caption_pixels(sys.argv[1])
    print(f"band share {shown:.2f} with {caption} caption pixels at the banner, {after:.2f} after it; "
          f"{craft} craft pixels in play")
    return 0 if shown >= 0.6 and caption >= 200 and after <= 0.05 and craft > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
