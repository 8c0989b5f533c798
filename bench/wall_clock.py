#!/usr/bin/env python3
"""Wall-clock time of whole turns of two builds, side by side, in a directory
of your choice (a disk-backed one shows what the syncs cost, which the
benchmark's user + system time does not).

    python3 bench/wall_clock.py --work DIR BUILD_A BUILD_B [--game typical] [--rounds 80]

BUILD_A and BUILD_B are build directories with zorvik and bench/bench_games
(the `default` preset's, for instance, of two checkouts). Each round plays
one turn of each build, in alternating order, each on a fresh copy of the
game written once by that build's bench_games; the copy is synced before the
clock starts. Prints the median and the medians of both halves of the rounds.

With --floor, each round also plays the durable floor (bench/durable_floor
of the first build) on a fresh copy: the least a crash-safe turn of the same
bytes does (each file opened once and read, one journal write, sync and
directory sync, the new bytes in place, one sync per changed file, the
journal removed and the directory synced), and each build is given as a
ratio to it. Its plan is the difference a turn of the first build makes.

With --second-game, BUILD_B plays that game instead, so that one build can be
timed on two forms of a game (give the same build twice), for instance
--game worst-300 --second-game worst-lower-300; the last line gives the
second's median against the first's.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import time


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs=2)
    parser.add_argument("--work", required=True, help="where the games are played (a folder of its own is made there)")
    parser.add_argument("--game", default="typical")
    parser.add_argument("--second-game", help="the game BUILD_B plays (default: --game)")
    parser.add_argument("--rounds", type=int, default=80)
    parser.add_argument("--floor", action="store_true", help="also play the durable floor, and give ratios to it")
    options = parser.parse_args()

    work = os.path.join(os.path.abspath(options.work), "zorvik-wall-clock")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    games = [options.game, options.second_game or options.game]
    masters = []
    for number, build in enumerate(options.builds):
        master = os.path.join(work, f"master-{number}")
        subprocess.run([os.path.join(build, "bench", "bench_games"), games[number], master], check=True,
                       stdout=subprocess.DEVNULL)
        masters.append(master)
    game = os.path.join(work, "game")
    commands = [[os.path.join(build, "zorvik"), game + os.sep] for build in options.builds]
    sources = list(masters)
    if options.floor:
        plan = os.path.join(work, "plan")
        write_plan(masters[0], commands[0], game, plan)
        commands.append([os.path.join(options.builds[0], "bench", "durable_floor"), plan, game])
        sources.append(masters[0])
    seconds = [[] for _ in commands]
    for round_number in range(options.rounds):
        order = list(range(len(commands)))
        if round_number % 2 == 1:
            order.reverse()
        for which in order:
            shutil.rmtree(game, ignore_errors=True)
            shutil.copytree(sources[which], game)
            os.sync()
            start = time.perf_counter()
            subprocess.run(commands[which], check=True, stdout=subprocess.DEVNULL)
            seconds[which].append(time.perf_counter() - start)
    shutil.rmtree(work, ignore_errors=True)
    half = options.rounds // 2
    labels = list(options.builds) + (["durable floor"] if options.floor else [])
    names = games + ([options.game] if options.floor else [])
    floor = statistics.median(seconds[-1]) if options.floor else None
    for which, label in enumerate(labels):
        times = seconds[which]
        ratio = f"  {statistics.median(times) / floor:.2f}x the floor" if floor else ""
        print(f"{names[which]:15} {label:45} median {statistics.median(times) * 1000:7.2f} ms"
              f"  (halves {statistics.median(times[:half]) * 1000:.2f}, {statistics.median(times[half:]) * 1000:.2f})"
              f"{ratio}")
    if games[0] != games[1]:
        print(f"{games[1]} against {games[0]}: {statistics.median(seconds[1]) / statistics.median(seconds[0]):.3f}x")


def changed_ranges(old: bytes, new: bytes):
    """The runs of bytes that differ (gaps under 64 bytes joined), and what was appended."""
    ranges = []
    start = None
    last = -1000
    for at in range(len(new)):
        if at < len(old) and old[at] == new[at]:
            continue
        if start is not None and at - last <= 64:
            last = at
            continue
        if start is not None:
            ranges.append((start, last + 1))
        start = last = at
    if start is not None:
        ranges.append((start, last + 1))
    return ranges


def write_plan(master: str, command, game: str, plan: str) -> None:
    shutil.rmtree(game, ignore_errors=True)
    shutil.copytree(master, game)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    with open(plan, "wb") as out:
        names = sorted(name for name in os.listdir(game) if not name.upper().startswith("ZORVIK.JN"))
        for name in names:
            out.write(f"R {name}\n".encode())
        for name in names:
            before_path = os.path.join(master, name)
            old = open(before_path, "rb").read() if os.path.exists(before_path) else b""
            new = open(os.path.join(game, name), "rb").read()
            for start, end in changed_ranges(old, new):
                out.write(f"W {name} {start} {end - start}\n".encode())
                out.write(new[start:end])


if __name__ == "__main__":
    main()
