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
    parser.add_argument("--rounds", type=int, default=80)
    options = parser.parse_args()

    work = os.path.join(os.path.abspath(options.work), "zorvik-wall-clock")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    masters = []
    for number, build in enumerate(options.builds):
        master = os.path.join(work, f"master-{number}")
        subprocess.run([os.path.join(build, "bench", "bench_games"), options.game, master], check=True,
                       stdout=subprocess.DEVNULL)
        masters.append(master)
    seconds = [[], []]
    game = os.path.join(work, "game")
    for round_number in range(options.rounds):
        order = [0, 1] if round_number % 2 == 0 else [1, 0]
        for which in order:
            shutil.rmtree(game, ignore_errors=True)
            shutil.copytree(masters[which], game)
            os.sync()
            start = time.perf_counter()
            subprocess.run([os.path.join(options.builds[which], "zorvik"), game + os.sep], check=True,
                           stdout=subprocess.DEVNULL)
            seconds[which].append(time.perf_counter() - start)
    shutil.rmtree(work, ignore_errors=True)
    half = options.rounds // 2
    for which, build in enumerate(options.builds):
        times = seconds[which]
        print(f"{options.game:10} {build:45} median {statistics.median(times) * 1000:7.2f} ms"
              f"  (halves {statistics.median(times[:half]) * 1000:.2f}, {statistics.median(times[half:]) * 1000:.2f})")


if __name__ == "__main__":
    main()
