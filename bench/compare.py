#!/usr/bin/env python3
"""Runs the real game and the floor (a window that only clears and presents,
paced and rendered as the game is) interleaved under X, and compares them:
CPU time per second of steady running, start-up time to the mapped window and
to the first presented frame, peak resident memory and frames per second. The
machine's load average is printed beside each run.

    bench/compare.py [--build BUILD_DIR] [--rounds 3] [--warm-up 2] [--window 10]
                     [--no-play] [--together] [--opengl-floor]

The game runs in its menu with the pointer in the window (two trail sparks a
frame) and in a play where every arrow is answered at once (bursts of 16 sparks). Each round runs every program once,
starting with another one each round. With --together each game run has a floor
running beside it over the same seconds, so both see the same load on the
machine. With --opengl-floor the floor also runs on SDL's OpenGL renderer, to
show what the game's choice of SDL's own software renderer saves.

Needs the build's bin/vorbel67 and bin/floor_window and, in BUILD_DIR/bench,
present_log.so (frame times), map_probe (start-up) and autoplay; xdotool; starts
its own Xvfb when DISPLAY is unset. Exit code 1 when a target is missed.
"""

import argparse
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

GAME_CAPTION = "Vorbel#67"
FLOOR_CAPTION = "floor_window"
# Where the pointer rests in the menu: over no button, so the trail is drawn there.
POINTER = (150, 60)
FRAME_RATE = 1000 / 16
# Most the game may cost against the floor, by figure; CPU by the game's kind of run.
CPU_TARGETS = {"menu": 1.25, "play": 1.3}
TARGETS = (("start-up", "startup_ms", 1.25), ("first frame", "present_ms", 1.25), ("peak memory", "peak_mb", 1.35))
FPS_TOLERANCE = 0.001


def monotonic_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def cpu_ns(pid):
    """Time on the CPU of every thread of the process, from the scheduler's own count."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended between listing and reading
    return total


def load_average():
    """The machine's load average over the last minute."""
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"{field} missing for {pid}")


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        sys.exit("compare: Xvfb did not start")
    return xvfb, ":" + number


def game_copy(build, root):
    """A private copy of the game's folder, so its table file lands there."""
    folder = os.path.join(root, "game")
    os.makedirs(folder)
    shutil.copy2(os.path.join(build, "bin", "vorbel67"), folder)
    for sub in ("gfx", "font"):
        shutil.copytree(os.path.join(build, "bin", sub), os.path.join(folder, sub))
    return folder


class Run:
    """One program under measurement, from its start to its end."""

    def __init__(self, kind, context):
        self.kind = kind
        self.context = context
        tools = context["tools"]
        if kind == "floor":
            self.command, self.caption = [tools["floor"]], FLOOR_CAPTION
        elif kind == "floor_gl":
            self.command, self.caption = [tools["floor"], "0", "opengl"], FLOOR_CAPTION
        else:
            self.command, self.caption = [os.path.join(context["game_folder"], "vorbel67")], GAME_CAPTION
        # A play starts with three seconds of countdown before the first arrow.
        self.warm_up = context["warm_up"] + (3 if kind == "play" else 0)
        self.log = os.path.join(context["work"], f"{kind}-presents.bin")
        self.player = None
        # Seconds the program has to end after SIGTERM: its frame must finish first.
        self.quit_timeout = 5

    def launch(self):
        """Starts the program and waits until its window is mapped."""
        tools = self.context["tools"]
        probe = subprocess.Popen([tools["map_probe"], self.caption, "20"], stdout=subprocess.PIPE, text=True)
        if probe.stdout.readline().strip() != "ready":
            sys.exit("compare: map_probe did not start")
        env = dict(os.environ, LD_PRELOAD=tools["present_log"], PRESENT_LOG=self.log)
        with open(os.path.join(self.context["work"], f"{self.kind}-stderr.txt"), "w") as err:
            self.started = monotonic_ns()
            self.process = subprocess.Popen(self.command, env=env, stdout=subprocess.DEVNULL, stderr=err,
                                            cwd=os.path.dirname(self.command[0]))
        line = probe.stdout.readline().split()
        probe.wait()
        if len(line) != 4 or line[0] != "mapped":
            self.process.kill()
            sys.exit(f"compare: no window for {self.kind}")
        if int(line[3]) not in (0, self.process.pid):
            sys.exit(f"compare: the {self.caption} window belongs to another process")
        self.window, self.mapped = line[1], int(line[2])

    def engage(self, duration):
        """Moves the pointer into the window, or starts the player for a play."""
        if self.kind == "play":
            self.player = subprocess.Popen([self.context["tools"]["autoplay"], self.context["game_folder"],
                                            str(self.process.pid), str(duration)], stdout=subprocess.PIPE, text=True)
            return
        moved = subprocess.run(["xdotool", "mousemove", "--window", self.window, *map(str, POINTER)])
        if moved.returncode != 0:
            self.process.kill()
            sys.exit(f"compare: the pointer could not be moved into the {self.kind} window")

    def move_aside(self):
        """Out of the way of a game window centred on the screen."""
        subprocess.run(["xdotool", "windowmove", self.window, "0", "0"])

    def finish(self, cpu, times, server):
        """Ends the program and works out its figures over the measured seconds."""
        peak_kb = status_kb(self.process.pid, "VmHWM")
        if self.process.poll() is not None:
            sys.exit(f"compare: {self.kind} ended during the measurement")
        note = self.player.communicate()[0].strip() if self.player else ""
        # SDL turns SIGTERM into a quit request: both programs end their loop and exit normally.
        self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(timeout=self.quit_timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            sys.exit(f"compare: {self.kind} did not end on SIGTERM")
        if code != 0:
            sys.exit(f"compare: {self.kind} exited with {code}")

        with open(self.log, "rb") as f:
            data = f.read()
        presents = [int.from_bytes(data[i:i + 8], "little", signed=True) for i in range(0, len(data), 8)]
        inside = [t for t in presents if times[0] <= t <= times[1]]
        span = (times[1] - times[0]) / 1e9
        fps = (len(inside) - 1) / ((inside[-1] - inside[0]) / 1e9) if len(inside) > 1 else 0.0
        return {
            "cpu_ms_per_s": (cpu[1] - cpu[0]) / 1e6 / span,
            "startup_ms": (self.mapped - self.started) / 1e6,
            "present_ms": (presents[0] - self.started) / 1e6 if presents else float("nan"),
            "peak_mb": peak_kb / 1024,
            "fps": fps,
            "frames": len(inside),
            "span_s": span,
            "xvfb_ms_per_s": (server[1] - server[0]) / 1e6 / span,
            "load": load_average(),
            "note": note,
        }


def measure(runs, context):
    """Warms up, then measures every run over the same seconds, then ends them."""
    window = context["window"]
    xvfb_pid = context["xvfb_pid"]
    for run in runs:
        run.engage(run.warm_up + window + 1)
    start = max(run.mapped + run.warm_up * 1e9 for run in runs)
    time.sleep(max(0, (start - monotonic_ns()) / 1e9))
    first = [cpu_ns(run.process.pid) for run in runs]
    first_time = monotonic_ns()
    first_server = cpu_ns(xvfb_pid) if xvfb_pid else 0
    time.sleep(window)
    last = [cpu_ns(run.process.pid) for run in runs]
    last_time = monotonic_ns()
    last_server = cpu_ns(xvfb_pid) if xvfb_pid else 0
    return [run.finish((first[i], last[i]), (first_time, last_time), (first_server, last_server))
            for i, run in enumerate(runs)]


def show(round_number, label, result):
    print(f"round {round_number + 1} {label:13}: load {result['load']:5.2f}, cpu {result['cpu_ms_per_s']:6.2f} ms/s, "
          f"start-up {result['startup_ms']:6.1f} ms, first frame {result['present_ms']:6.1f} ms, "
          f"peak {result['peak_mb']:5.1f} MB, "
          f"{result['fps']:.4f} fps ({result['frames']} frames in {result['span_s']:.2f} s), "
          f"Xvfb {result['xvfb_ms_per_s']:.2f} ms/s {result['note']}", flush=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(here), "build"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--warm-up", type=float, default=2.0, help="seconds after the window is mapped")
    parser.add_argument("--window", type=float, default=10.0, help="seconds measured")
    parser.add_argument("--no-play", action="store_true", help="measure the game in its menu only")
    parser.add_argument("--together", action="store_true", help="run a floor beside each game run")
    parser.add_argument("--opengl-floor", action="store_true", help="also run the floor on SDL's OpenGL renderer")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    tools = {
        "floor": os.path.join(build, "bin", "floor_window"),
        "present_log": os.path.join(build, "bench", "present_log.so"),
        "map_probe": os.path.join(build, "bench", "map_probe"),
        "autoplay": os.path.join(build, "bench", "autoplay"),
    }
    for name in ("floor", "present_log", "map_probe", "autoplay"):
        if not os.path.exists(tools[name]):
            sys.exit(f"compare: {tools[name]} is missing; build the targets of bench/ first")
    games = ["menu"] if args.no_play else ["menu", "play"]

    xvfb = None
    if not os.environ.get("DISPLAY"):
        xvfb, display = start_xvfb()
        os.environ["DISPLAY"] = display
    work = tempfile.mkdtemp(prefix="vorbel-compare-")
    try:
        context = {"tools": tools, "game_folder": game_copy(build, work), "work": work, "warm_up": args.warm_up,
                   "window": args.window, "xvfb_pid": xvfb.pid if xvfb else None}
        # Results by game kind: the game's runs, and the floor runs it is compared with.
        floors = {"floor": [], "floor_gl": []}
        # Apart, every game kind is compared with the same floor runs.
        results = {kind: {"game": [], "floor": [] if args.together else floors["floor"]} for kind in games}
        floor_kinds = ["floor"] + (["floor_gl"] if args.opengl_floor else [])
        for round_number in range(args.rounds):
            if args.together:
                for kind in games:
                    # The floor starts first in one round, the game in the next.
                    game, floor = Run(kind, context), Run("floor", context)
                    order = [floor, game] if round_number % 2 == 0 else [game, floor]
                    for run in order:
                        run.launch()
                    floor.move_aside()
                    floor_result, game_result = measure([floor, game], context)
                    results[kind]["game"].append(game_result)
                    results[kind]["floor"].append(floor_result)
                    show(round_number, kind, game_result)
                    show(round_number, f"floor ({kind})", floor_result)
                for kind in floor_kinds[1:]:
                    run = Run(kind, context)
                    run.launch()
                    floors[kind].append(measure([run], context)[0])
                    show(round_number, kind, floors[kind][-1])
            else:
                kinds = floor_kinds + games
                # Each round starts with another program, so none always runs first.
                shift = round_number % len(kinds)
                for kind in kinds[shift:] + kinds[:shift]:
                    run = Run(kind, context)
                    run.launch()
                    result = measure([run], context)[0]
                    if kind in floors:
                        floors[kind].append(result)
                    else:
                        results[kind]["game"].append(result)
                    show(round_number, kind, result)
        sys.exit(report(results, floors, args))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


def report(results, floors, args):
    """Prints medians and ratios; returns 1 when a target was missed."""
    def median(runs, key):
        return statistics.median(r[key] for r in runs)

    columns = []
    for kind, runs in results.items():
        columns.append((kind, runs["game"]))
        if args.together:
            columns.append((f"floor({kind})", runs["floor"]))
    if not args.together:
        columns.insert(0, ("floor", floors["floor"]))
    if floors["floor_gl"]:
        columns.append(("floor_gl", floors["floor_gl"]))

    print()
    print(f"medians of {args.rounds} runs each; Xvfb's CPU is the X server's, counted apart")
    print(f"{'':24}" + "".join(f"{name:>13}" for name, _ in columns))
    rows = (("CPU ms per second", "cpu_ms_per_s", "{:13.2f}"), ("CPU ms per frame", None, "{:13.3f}"),
            ("start-up ms", "startup_ms", "{:13.1f}"), ("first frame ms", "present_ms", "{:13.1f}"),
            ("peak memory MB", "peak_mb", "{:13.1f}"),
            ("frames per second", "fps", "{:13.4f}"), ("Xvfb CPU ms per second", "xvfb_ms_per_s", "{:13.2f}"),
            ("load average", "load", "{:13.2f}"))
    for title, key, form in rows:
        if key is None:
            values = [median(runs, "cpu_ms_per_s") / median(runs, "fps") for _, runs in columns]
        else:
            values = [median(runs, key) for _, runs in columns]
        print(f"{title:24}" + "".join(form.format(v) for v in values))
    print()

    if floors["floor_gl"]:
        for title, key in (("CPU", "cpu_ms_per_s"),) + tuple((title, key) for title, key, _ in TARGETS):
            ratio = median(floors["floor_gl"], key) / median(floors["floor"] or results["menu"]["floor"], key)
            print(f"floor on OpenGL / floor on SDL's software renderer, {title}: {ratio:.2f}")
        print()

    # Runs are paired by round: side by side, or the floor run of the same round.
    missed = False
    for kind, runs in results.items():
        for title, key, target in (("CPU", "cpu_ms_per_s", CPU_TARGETS[kind]),) + TARGETS:
            ratio = median(runs["game"], key) / median(runs["floor"], key)
            ok = ratio <= target
            missed |= not ok
            pairs = sorted(g[key] / f[key] for g, f in zip(runs["game"], runs["floor"]))
            print(f"{kind:5} {title:12} game/floor {ratio:5.2f}, paired min/median/max "
                  f"{pairs[0]:.2f}/{statistics.median(pairs):.2f}/{pairs[-1]:.2f}  (target at most {target})  "
                  f"{'ok' if ok else 'MISSED'}")
        rates = sorted(r["fps"] for r in runs["game"])
        fps = statistics.median(rates)
        deviation = abs(fps / FRAME_RATE - 1)
        ok = deviation <= FPS_TOLERANCE
        missed |= not ok
        print(f"{kind:5} frame rate   {fps:.4f} fps (min {rates[0]:.4f}, max {rates[-1]:.4f}), "
              f"{deviation * 100:.3f}% from 62.5  (target within {FPS_TOLERANCE * 100:.1f}%)  {'ok' if ok else 'MISSED'}")
    loads = sorted(r["load"] for runs in results.values() for r in runs["game"])
    print(f"load average during the game runs: {loads[0]:.2f} to {loads[-1]:.2f}")
    return 1 if missed else 0


if __name__ == "__main__":
    main()
