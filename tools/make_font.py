#!/usr/bin/env python3
"""Converts an OpenType font with CFF outlines into a TrueType (glyf) font.

The game's font loader wants TrueType outlines; the font we ship comes with
cubic CFF outlines only, so they are approximated by quadratic curves here.

Its output is kept in the repository as font/comic.ttf (font/README.md says
from what); the tests make it again and compare the bytes.

Usage: make_font.py INPUT.otf OUTPUT.ttf
"""
import sys

from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

# Largest distance between a cubic and its quadratic stand-in, in font units
# (1000 to the em): well under a pixel at any size the game draws.
MAX_ERROR = 1.0

# Every character the game can show or the player can type.
LATIN_1 = list(range(32, 127)) + list(range(160, 256))


def quadratic_glyphs(font):
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in font.getGlyphOrder():
        tt_pen = TTGlyphPen(glyph_set)
        # CFF outlines run counter-clockwise, TrueType ones clockwise.
        glyph_set[name].draw(Cu2QuPen(tt_pen, MAX_ERROR, reverse_direction=True))
        glyphs[name] = tt_pen.glyph()
    return glyphs


def convert(font):
    if "CFF " not in font:
        raise SystemExit("input has no CFF outlines")
    glyph_order = font.getGlyphOrder()

    glyf = newTable("glyf")
    glyf.glyphOrder = glyph_order
    glyf.glyphs = quadratic_glyphs(font)
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    glyf.compile(font)

    # TrueType expects each glyph's left side bearing to be its xMin.
    hmtx = font["hmtx"]
    for name, glyph in glyf.glyphs.items():
        if hasattr(glyph, "xMin"):
            hmtx[name] = (hmtx[name][0], glyph.xMin)

    maxp = newTable("maxp")
    maxp.tableVersion = 0x00010000
    maxp.maxZones = 1
    maxp.maxTwilightPoints = 0
    maxp.maxStorage = 0
    maxp.maxFunctionDefs = 0
    maxp.maxInstructionDefs = 0
    maxp.maxStackElements = 0
    maxp.maxSizeOfInstructions = 0
    maxp.maxComponentElements = max(len(getattr(g, "components", [])) for g in glyf.glyphs.values())
    font["maxp"] = maxp
    maxp.compile(font)

    # Format 2 keeps the glyph names, which format 3 of the CFF font held in CFF.
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = glyph_order

    font.sfntVersion = "\x00\x01\x00\x00"


def main(argv):
    if len(argv) != 3:
        raise SystemExit(f"usage: {argv[0]} INPUT.otf OUTPUT.ttf")
    # Keeping the timestamp makes the output the same bytes on every build.
    font = TTFont(argv[1], recalcTimestamp=False)
    cmap = font.getBestCmap()
    missing = [f"U+{c:04X}" for c in LATIN_1 if c not in cmap]
    if missing:
        raise SystemExit(f"{argv[1]}: no glyph for {' '.join(missing)}")
    convert(font)
    font.save(argv[2])


if __name__ == "__main__":
    main(sys.argv)
