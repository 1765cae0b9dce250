#!/usr/bin/python3
"""Makes the fuzz corpus: the fuzz targets' seed inputs in fuzz/corpus/<target>/.

Usage: /usr/bin/python3 fuzz/make_corpus.py GAME_FONT_TTF
GAME_FONT_TTF is the game's font, font/comic.ttf; fontTools cuts it down to a few glyphs.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def record(name, score):
    return name + b"\r\n" + struct.pack("<i", score)


def highscore_seeds():
    default = b"".join(record(b"NOBODY", 50 - 5 * i) for i in range(9))
    assert len(default) == 108
    write("highscores", "default", default)
    write("highscores", "cut-inside-score", default[:50])
    write("highscores", "empty", b"")
    # Line ends and bytes the reader treats specially, scores at the edges of int32.
    odd = (b"LF only\n" + struct.pack("<i", -1)
           + b"A\rB\r\n" + struct.pack("<i", 2**31 - 1)
           + b"nul ends\0" + struct.pack("<i", -2**31)
           + bytes(range(0x80, 0x100)) + b"\r\n" + struct.pack("<i", 0x0A0D0A0D)
           + b"\r\n" + struct.pack("<i", 0)
           + b"x" * 300 + b"\r\n" + struct.pack("<i", 7)
           + b"".join(record(b"NOBODY", 3) for _ in range(3))
           + b"trailing bytes after the ninth record")
    write("highscores", "odd-bytes", odd)


def png(width, height, bit_depth, colour_type, rows, extra_chunks=(), interlace=0):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, interlace)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + b"".join(chunk(kind, body) for kind, body in extra_chunks)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def png_seeds():
    # Four 100 by 100 cells side by side, as the arrow sheet is laid out.
    colours = [(255, 0, 0, 255), (255, 255, 0, 255), (0, 255, 0, 128), (0, 0, 0, 0)]
    row = b"".join(bytes(c) * 100 for c in colours)
    write("png", "sheet-rgba", png(400, 100, 8, 6, [row] * 100))
    # RGB with pure black pixels, the case masking turns transparent.
    write("png", "rgb-black", png(3, 2, 8, 2, [bytes([0, 0, 0, 255, 255, 255, 0, 0, 1]),
                                               bytes([0, 0, 0, 10, 20, 30, 0, 0, 0])]))
    # Palette with a transparent entry, 4 bits a pixel.
    palette = bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
    write("png", "palette-trns", png(4, 4, 4, 3, [bytes([0x01, 0x23])] * 4,
                                     [(b"PLTE", palette), (b"tRNS", bytes([0, 128]))]))
    # 16-bit grey with alpha, interlaced: the row filter bytes are per pass, so one pixel keeps it simple.
    write("png", "grey16-alpha-interlaced", png(1, 1, 16, 4, [bytes([0x12, 0x34, 0xFF, 0xFF])], interlace=1))


def font_seeds(game_font):
    from fontTools import subset
    from fontTools.ttLib import TTFont

    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = []
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="Aaéß#")
    font = TTFont(game_font)
    subsetter.subset(font)
    path = os.path.join(HERE, "corpus", "font", "comic-subset.ttf")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    font.save(path)
    assert os.path.getsize(path) < 20000


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    highscore_seeds()
    png_seeds()
    font_seeds(sys.argv[1])
