#!/usr/bin/env python3
"""Runs the real game and the floor (a window that only clears and presents)
side by side, interleaved, and compares CPU time, start-up time, peak memory
and frame rate. Needs the build's bin/vorbel67, bin/floor_window and the tools
in bench/ (present_log.so, map_probe, autoplay); starts its own Xvfb when
DISPLAY is unset.

    bench/compare.py [--build BUILD_DIR] [--rounds 3] [--warm-up 2] [--window 10]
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
TARGETS = {"cpu": 1.5, "startup": 1.5, "memory": 2.0}
FPS_TOLERANCE = 0.002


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


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"{field} missing for {pid}")


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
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


def run_once(kind, args, tools, game_folder, work, xvfb_pid):
    """One run: start, wait for the window, warm up, measure a window of steady running, end."""
    if kind == "floor":
        command, caption, warm_up = [tools["floor"]], FLOOR_CAPTION, args.warm_up
    else:
        command, caption = [os.path.join(game_folder, "vorbel67")], GAME_CAPTION
        # A play starts with three seconds of countdown before the first arrow.
        warm_up = args.warm_up + (3 if kind == "play" else 0)
    log = os.path.join(work, f"{kind}-presents.bin")
    env = dict(os.environ, LD_PRELOAD=tools["present_log"], PRESENT_LOG=log)

    probe = subprocess.Popen([tools["map_probe"], caption, "20"], stdout=subprocess.PIPE, text=True)
    if probe.stdout.readline().strip() != "ready":
        sys.exit("compare: map_probe did not start")
    with open(os.path.join(work, f"{kind}-stderr.txt"), "w") as err:
        started = monotonic_ns()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=err,
                                   cwd=os.path.dirname(command[0]))
    line = probe.stdout.readline().split()
    probe.wait()
    if len(line) != 4 or line[0] != "mapped":
        process.kill()
        sys.exit(f"compare: no window for {kind}")
    window, mapped = line[1], int(line[2])
    if int(line[3]) not in (0, process.pid):
        sys.exit(f"compare: the {caption} window belongs to another process")

    player = None
    if kind == "play":
        player = subprocess.Popen([tools["autoplay"], game_folder, str(process.pid),
                                   str(warm_up + args.window + 1)], stdout=subprocess.PIPE, text=True)
    else:
        subprocess.run(["xdotool", "mousemove", "--window", window, *map(str, POINTER)], check=True)

    time.sleep(max(0, (mapped + warm_up * 1e9 - monotonic_ns()) / 1e9))
    first_cpu, first_time = cpu_ns(process.pid), monotonic_ns()
    first_server = cpu_ns(xvfb_pid) if xvfb_pid else 0
    time.sleep(args.window)
    last_cpu, last_time = cpu_ns(process.pid), monotonic_ns()
    last_server = cpu_ns(xvfb_pid) if xvfb_pid else 0
    peak_kb = status_kb(process.pid, "VmHWM")
    if process.poll() is not None:
        sys.exit(f"compare: {kind} ended during the measurement")

    answered = ""
    if player:
        answered = player.communicate()[0].strip()
    # SDL turns SIGTERM into a quit request: both programs end their loop and exit normally.
    process.send_signal(signal.SIGTERM)
    try:
        code = process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit(f"compare: {kind} did not end on SIGTERM")
    if code != 0:
        sys.exit(f"compare: {kind} exited with {code}")

    with open(log, "rb") as f:
        data = f.read()
    times = [int.from_bytes(data[i:i + 8], "little", signed=True) for i in range(0, len(data), 8)]
    inside = [t for t in times if first_time <= t <= last_time]
    span = (last_time - first_time) / 1e9
    fps = (len(inside) - 1) / ((inside[-1] - inside[0]) / 1e9) if len(inside) > 1 else 0.0
    return {
        "cpu_ms_per_s": (last_cpu - first_cpu) / 1e6 / span,
        "startup_ms": (mapped - started) / 1e6,
        "peak_mb": peak_kb / 1024,
        "fps": fps,
        "frames": len(inside),
        "span_s": span,
        "xvfb_ms_per_s": (last_server - first_server) / 1e6 / span,
        "note": answered,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(here), "build"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--warm-up", type=float, default=2.0)
    parser.add_argument("--window", type=float, default=10.0)
    parser.add_argument("--no-play", action="store_true", help="measure the game in its menu only")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    tools = {
        "floor": os.path.join(build, "bin", "floor_window"),
        "present_log": os.path.join(build, "bench", "present_log.so"),
        "map_probe": os.path.join(build, "bench", "map_probe"),
        "autoplay": os.path.join(build, "bench", "autoplay"),
    }
    for name in ("floor", "present_log", "map_probe"):
        if not os.path.exists(tools[name]):
            sys.exit(f"compare: {tools[name]} is missing; build the targets of bench/ first")
    kinds = ["floor", "menu"]
    if not args.no_play:
        if os.path.exists(tools["autoplay"]):
            kinds.append("play")
        else:
            print("compare: no autoplay tool, the play is left out", file=sys.stderr)

    xvfb = None
    if not os.environ.get("DISPLAY"):
        xvfb, display = start_xvfb()
        os.environ["DISPLAY"] = display
    work = tempfile.mkdtemp(prefix="vorbel-compare-")
    try:
        game_folder = game_copy(build, work)
        results = {kind: [] for kind in kinds}
        for round_number in range(args.rounds):
            # Each round starts with another program, so none always runs first.
            order = kinds[round_number % len(kinds):] + kinds[:round_number % len(kinds)]
            for kind in order:
                result = run_once(kind, args, tools, game_folder, work, xvfb.pid if xvfb else None)
                results[kind].append(result)
                print(f"round {round_number + 1} {kind:5}: cpu {result['cpu_ms_per_s']:6.2f} ms/s, "
                      f"start-up {result['startup_ms']:6.1f} ms, peak {result['peak_mb']:5.1f} MB, "
                      f"{result['fps']:.4f} fps ({result['frames']} frames in {result['span_s']:.2f} s), "
                      f"Xvfb {result['xvfb_ms_per_s']:.2f} ms/s {result['note']}", flush=True)
        report(results, kinds)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


def report(results, kinds):
    def median(kind, key):
        return statistics.median(r[key] for r in results[kind])

    print()
    print(f"medians of {len(results['floor'])} runs each")
    header = f"{'':24}" + "".join(f"{kind:>12}" for kind in kinds)
    print(header)
    rows = [("CPU ms per second", "cpu_ms_per_s", "{:12.2f}"),
            ("CPU ms per frame", None, "{:12.3f}"),
            ("start-up ms", "startup_ms", "{:12.1f}"),
            ("peak memory MB", "peak_mb", "{:12.1f}"),
            ("frames per second", "fps", "{:12.4f}"),
            ("Xvfb CPU ms per second", "xvfb_ms_per_s", "{:12.2f}")]
    for title, key, form in rows:
        if key is None:
            values = [median(k, "cpu_ms_per_s") / median(k, "fps") for k in kinds]
        else:
            values = [median(k, key) for k in kinds]
        print(f"{title:24}" + "".join(form.format(v) for v in values))

    print()
    failed = False
    for kind in kinds[1:]:
        for title, key, target in (("CPU", "cpu_ms_per_s", TARGETS["cpu"]),
                                   ("start-up", "startup_ms", TARGETS["startup"]),
                                   ("peak memory", "peak_mb", TARGETS["memory"])):
            ratio = median(kind, key) / median("floor", key)
            ok = ratio <= target
            failed |= not ok
            print(f"{kind:5} {title:12} game/floor {ratio:5.2f}  (target at most {target})  {'ok' if ok else 'MISSED'}")
        fps = median(kind, "fps")
        deviation = abs(fps / FRAME_RATE - 1)
        ok = deviation <= FPS_TOLERANCE
        failed |= not ok
        print(f"{kind:5} frame rate   {fps:.4f} fps, {deviation * 100:.3f}% from 62.5  "
              f"(target within {FPS_TOLERANCE * 100:.1f}%)  {'ok' if ok else 'MISSED'}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
