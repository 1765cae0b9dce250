#!/usr/bin/env python3
"""Runs the real game in its menu with spark pictures (gfx/Particle.png) of
several sizes, all pixels blank, and prints its frames a second and peak
memory for each: what a big picture costs through the copies made for drawing
it between whole pixels.

    bench/spark_sizes.py [--build BUILD_DIR] [--sizes 16,64,256,1024,4096]
                         [--warm-up 2] [--window 10] [--rounds 1]

Measured as compare.py measures the menu (the pointer in the window, away
from the buttons, two trail sparks a frame), with its tools: the build's
bin/vorbel67, and bench/present_log.so and bench/map_probe; xdotool; starts
its own Xvfb when DISPLAY is unset. Exit code 1 when a size's frame rate
(median of the rounds) is more than 2 % from 62.5.
"""

import argparse
import os
import shutil
import statistics
import struct
import sys
import tempfile
import zlib

import compare

TOLERANCE = 0.02


def blank_png(path, side):
    """A side by side RGBA picture, every pixel transparent."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    row = b"\0" * (1 + 4 * side)  # filter byte, then the pixels
    compressor = zlib.compressobj(9)
    data = b"".join(compressor.compress(row) for _ in range(side)) + compressor.flush()
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", data))
        f.write(chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(here), "build"))
    parser.add_argument("--sizes", default="16,64,256,1024,4096", help="sides of the spark picture, comma-separated")
    parser.add_argument("--warm-up", type=float, default=2.0, help="seconds after the window is mapped")
    parser.add_argument("--window", type=float, default=10.0, help="seconds measured")
    parser.add_argument("--rounds", type=int, default=1)
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    tools = {
        "present_log": os.path.join(build, "bench", "present_log.so"),
        "map_probe": os.path.join(build, "bench", "map_probe"),
    }
    for path in list(tools.values()) + [os.path.join(build, "bin", "vorbel67")]:
        if not os.path.exists(path):
            sys.exit(f"spark_sizes: {path} is missing; build the game and the targets of bench/ first")
    sizes = [int(size) for size in args.sizes.split(",")]

    xvfb = None
    if not os.environ.get("DISPLAY"):
        xvfb, display = compare.start_xvfb()
        os.environ["DISPLAY"] = display
    work = tempfile.mkdtemp(prefix="vorbel-sparks-")
    try:
        context = {"tools": tools, "game_folder": compare.game_copy(build, work), "work": work,
                   "warm_up": args.warm_up, "window": args.window, "xvfb_pid": xvfb.pid if xvfb else None}
        results = {size: [] for size in sizes}
        for round_number in range(args.rounds):
            for size in sizes:
                blank_png(os.path.join(context["game_folder"], "gfx", "Particle.png"), size)
                run = compare.Run("menu", context)
                run.quit_timeout = 60  # a frame of a big picture drawn from copies can take seconds
                run.launch()
                results[size].append(compare.measure([run], context)[0])
                compare.show(round_number, f"{size}x{size}", results[size][-1])
        return report(results, args)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


def report(results, args):
    print()
    print(f"medians of {args.rounds} run(s) of {args.window:g} s each")
    print("| spark picture | frames per second | peak memory MB | CPU ms per second |")
    print("|---|---|---|---|")
    missed = False
    for size, runs in results.items():
        fps = statistics.median(r["fps"] for r in runs)
        peak = statistics.median(r["peak_mb"] for r in runs)
        cpu = statistics.median(r["cpu_ms_per_s"] for r in runs)
        ok = abs(fps / compare.FRAME_RATE - 1) <= TOLERANCE
        missed |= not ok
        print(f"| {size} by {size} | {fps:.2f}{'' if ok else ' (MISSED)'} | {peak:.1f} | {cpu:.1f} |")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
