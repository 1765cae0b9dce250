#!/usr/bin/env python3
"""Makes fonts that still open and still have an advance for every character,
but draw only some of them: the outlines of the others are emptied.

    make_partial_fonts.py FONT.ttf OUTPUT_FOLDER

Writes into OUTPUT_FOLDER:
  only_period.ttf  every outline empty but that of "."
  only_A.ttf       every outline empty but that of "A"
  no_colon.ttf     only the outline of ":" empty
"""
import os
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph


def partial(source, keep):
    """The font with the outline of every glyph for which keep(name) is false emptied."""
    font = TTFont(source)
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        if not keep(name):
            glyf[name] = Glyph()
    return font


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    source, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    cmap = TTFont(source).getBestCmap()
    period, capital_a, colon = cmap[ord(".")], cmap[ord("A")], cmap[ord(":")]
    partial(source, lambda name: name == period).save(os.path.join(folder, "only_period.ttf"))
    partial(source, lambda name: name == capital_a).save(os.path.join(folder, "only_A.ttf"))
    partial(source, lambda name: name != colon).save(os.path.join(folder, "no_colon.ttf"))


if __name__ == "__main__":
    main()
