#!/usr/bin/env python3
"""Measures a turn against the floor of its file traffic; see bench/README.md.

Builds the benchmark games, records a turn on each and makes its floor program
(floor.py), then runs turns and floors side by side: round after round, each
process on a fresh copy of its game in a tmpfs (the copy is not timed), in an
order shuffled anew every round. A process costs its user + system time and
its peak resident memory, both from wait4 in a small launcher (launch.c).
Prints the ratios of the medians.
"""

from __future__ import annotations

import argparse
import dataclasses
import errno
import os
import platform
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # leave the source tree as it is
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import floor  # noqa: E402

OUTBOX_INDEX = "MESSPNT.TMP"  # in any letter case
# Without this step, a turn on a game of 2.5 MB measured 4% slower than the
# same turn on a game of 0.1 MB: copying the bigger game left the kernel's
# page lists otherwise.
SETTLING = bytes(4 << 20)


@dataclasses.dataclass
class Program:
    label: str
    argv: list[str]  # "{game}" stands for the fresh copy of the game
    game: str | None  # name of the benchmark game, None for no game


@dataclasses.dataclass
class Sample:
    cpu: float  # seconds, user + system
    peak_kib: int


# --- files ------------------------------------------------------------------

def filesystem_of(path: str) -> str:
    """The type of the file system that holds path, from /proc/self/mounts."""
    path = os.path.realpath(path)
    best, kind = "", "unknown"
    try:
        with open("/proc/self/mounts", encoding="utf-8") as mounts:
            for line in mounts:
                fields = line.split()
                point = fields[1].replace("\\040", " ")
                inside = path == point or path.startswith(point.rstrip("/") + "/")
                if inside and len(point) > len(best):
                    best, kind = point, fields[2]
    except OSError:
        pass
    return kind


def copy_file(source: str, target: str) -> None:
    """Copies data only, so that a sparse file stays sparse."""
    with open(source, "rb") as src, open(target, "wb") as dst:
        size = os.fstat(src.fileno()).st_size
        offset = 0
        while offset < size:
            try:
                data = os.lseek(src.fileno(), offset, os.SEEK_DATA)
            except OSError as error:
                if error.errno == errno.ENXIO:
                    break  # only a hole is left
                raise
            hole = os.lseek(src.fileno(), data, os.SEEK_HOLE)
            position = data
            while position < hole:
                moved = os.copy_file_range(src.fileno(), dst.fileno(), hole - position, position, position)
                if moved == 0:
                    break
                position += moved
            offset = hole
        dst.truncate(size)


def copy_game(source: str, target: str) -> None:
    os.mkdir(target)
    for name in os.listdir(source):
        copy_file(os.path.join(source, name), os.path.join(target, name))


def sizes_in(directory: str) -> dict[str, int]:
    return {name: os.path.getsize(os.path.join(directory, name)) for name in sorted(os.listdir(directory))}


def outbox_count(directory: str) -> int:
    for name in os.listdir(directory):
        if name.upper() == OUTBOX_INDEX:
            with open(os.path.join(directory, name), "rb") as index:
                head = index.read(2)
            return struct.unpack("<h", head)[0] if len(head) == 2 else 0
    return 0


# --- processes --------------------------------------------------------------

def spawn(launcher: str, argv: list[str]) -> tuple[Sample, int]:
    """Runs argv through the launcher; its cost and exit status."""
    done = subprocess.run([launcher] + argv, capture_output=True, text=True, check=True)
    user_us, system_us, peak_kib, status = (int(field) for field in done.stdout.split())
    return Sample((user_us + system_us) / 1e6, peak_kib), status


def run_checked(argv: list[str], **options) -> subprocess.CompletedProcess:
    done = subprocess.run(argv, capture_output=True, text=True, **options)
    if done.returncode != 0:
        sys.exit(f"run_bench: {' '.join(argv)} failed with status {done.returncode}:\n{done.stderr}")
    return done


# --- the benchmark ----------------------------------------------------------

@dataclasses.dataclass
class Game:
    name: str
    master: str
    messages: int = 0  # sent by one turn
    traces: dict = dataclasses.field(default_factory=dict)  # kind of record: its file
    calls: dict = dataclasses.field(default_factory=dict)  # kind of record: system calls by name
    floor_calls: dict = dataclasses.field(default_factory=dict)
    floor_program: str | None = None  # linked as zorvik is
    other_floor_program: str | None = None  # linked the other way


class Bench:
    def __init__(self, build_dir: str, work: str):
        self.build_dir = build_dir
        self.work = work
        self.scratch = os.path.join(work, "run")
        self.games: dict[str, Game] = {}
        # How zorvik is linked ("static" or "shared"), and so the floor too:
        # a dynamic program starts about 0.1 ms slower than a static one.
        with open(self.binary("bench", "runtime-link")) as link:
            self.runtime = link.read().strip()

    def compile_floor(self, source: str, program: str, runtime: str) -> None:
        link = ["-static"] if runtime == "static" else []
        run_checked([shutil.which("cc") or "cc", "-O2", *link, "-o", program, source])

    def binary(self, *parts: str) -> str:
        return os.path.join(self.build_dir, *parts)

    def has(self, *parts: str) -> bool:
        return os.access(self.binary(*parts), os.X_OK)

    def prepare(self, name: str, with_floor: bool) -> Game:
        """Writes the game, records a turn on it and, if asked, makes its floor."""
        master = os.path.join(self.work, "games", name)
        run_checked([self.binary("bench", "bench_games"), name, master])
        game = Game(name, master)
        self.games[name] = game

        # The rules' own traffic, from which the floor is made, and the
        # whole turn, journal and lock included.
        rules_dir = self.trace(game, "rules", ["--rules"])
        turn_dir = self.trace(game, "turn", [])
        self.expect_same_sizes(rules_dir, turn_dir, f"the turn on {name}")
        played = os.path.join(self.work, "played-" + name)
        copy_game(master, played)
        run_checked([self.binary("zorvik"), played], cwd=self.work)
        self.expect_same_sizes(rules_dir, played, f"zorvik on {name}")
        shutil.rmtree(played)

        if with_floor:
            result = floor.floor_of(floor.read_trace(game.traces["rules"]), rules_dir)
            source = os.path.join(self.work, name + "-floor.c")
            with open(source, "w", encoding="utf-8") as out:
                out.write(result.source)
            program = os.path.join(self.work, name + "-floor")
            self.compile_floor(source, program, self.runtime)
            floored = os.path.join(self.work, "floored-" + name)
            copy_game(master, floored)
            run_checked([program, floored])
            self.expect_same_sizes(rules_dir, floored, f"the floor of {name}")
            shutil.rmtree(floored)
            game.floor_program = program
            if name == "typical":
                game.other_floor_program = program + "-other"
                self.compile_floor(source, game.other_floor_program,
                                   "shared" if self.runtime == "static" else "static")
            game.floor_calls = result.calls
        shutil.rmtree(rules_dir)
        shutil.rmtree(turn_dir)
        return game

    def trace(self, game: Game, kind: str, options: list[str]) -> str:
        """Records a turn of kind on a fresh copy; returns the copy."""
        directory = os.path.join(self.work, f"{kind}-{game.name}")
        copy_game(game.master, directory)
        path = os.path.join(self.work, f"{game.name}.{kind}.trace")
        before = outbox_count(directory)
        console = run_checked([self.binary("bench", "trace_turn")] + options + [path, directory],
                              cwd=self.work).stdout
        if "ok." not in console or "Error nr." in console:
            sys.exit(f"run_bench: the {kind} of {game.name} did not complete:\n{console}")
        game.messages = outbox_count(directory) - before
        game.traces[kind] = path
        counts: dict[str, int] = {}
        for call in floor.read_trace(path):
            key = call.operation if call.error == 0 else "failed " + call.operation
            counts[key] = counts.get(key, 0) + 1
        game.calls[kind] = counts
        return directory

    @staticmethod
    def expect_same_sizes(expected_dir: str, actual_dir: str, what: str) -> None:
        expected, actual = sizes_in(expected_dir), sizes_in(actual_dir)
        if expected != actual:
            sys.exit(f"run_bench: {what} leaves other files or sizes than the recorded turn:\n"
                     f"  recorded: {expected}\n  now:      {actual}")

    def settle(self) -> None:
        """Writes and removes SETTLING bytes, so that every process starts with
        the kernel's free memory in the same state, whatever its game's size."""
        path = os.path.join(self.work, "settling")
        with open(path, "wb") as out:
            out.write(SETTLING)
        os.remove(path)

    def measure(self, programs: list[Program], rounds: int, seed: int = 9) -> dict[str, list[Sample]]:
        samples: dict[str, list[Sample]] = {program.label: [] for program in programs}
        order = list(programs)
        shuffle = random.Random(seed)
        for _ in range(rounds):
            shuffle.shuffle(order)
            for program in order:
                argv = list(program.argv)
                if program.game is not None:
                    copy_game(self.games[program.game].master, self.scratch)
                    argv = [self.scratch if part == "{game}" else part for part in argv]
                self.settle()
                sample, status = spawn(self.binary("bench", "bench_launch"), argv)
                if status != 0:
                    sys.exit(f"run_bench: {program.label} ended with status {status}")
                samples[program.label].append(sample)
                if program.game is not None:
                    shutil.rmtree(self.scratch)
        return samples


# --- figures ----------------------------------------------------------------

def median_ms(samples: list[Sample]) -> float:
    return 1000 * statistics.median(sample.cpu for sample in samples)


def halves(samples: list[Sample]) -> tuple[list[Sample], list[Sample]]:
    middle = len(samples) // 2
    return samples[:middle], samples[middle:]


def ratio_text(numerator: list[Sample], denominator: list[Sample]) -> str:
    """The ratio of the medians, and the same ratio in each half of the rounds."""
    whole = median_ms(numerator) / median_ms(denominator)
    if len(numerator) < 4:
        return f"{whole:5.2f}x"
    (first_n, second_n), (first_d, second_d) = halves(numerator), halves(denominator)
    first = median_ms(first_n) / median_ms(first_d)
    second = median_ms(second_n) / median_ms(second_d)
    return f"{whole:5.2f}x  ({first:.2f}x, {second:.2f}x)"


def spread_text(samples: list[Sample]) -> str:
    times = sorted(1000 * sample.cpu for sample in samples)
    if len(times) < 4:
        return f"{median_ms(samples):7.3f} ms"
    quartiles = statistics.quantiles(times, n=4)
    return f"{median_ms(samples):7.3f} ms [{quartiles[0]:.3f}-{quartiles[2]:.3f}]"


def machine_text(work: str) -> str:
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as info:
            for line in info:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return (f"{model}, {os.cpu_count()} CPUs, Linux {platform.release()}; "
            f"game files on {filesystem_of(work)} ({work})")


def stripped_size(path: str, work: str) -> int | None:
    strip = shutil.which("strip")
    if strip is None:
        return None
    target = os.path.join(work, os.path.basename(path) + ".stripped")
    subprocess.run([strip, "-o", target, path], check=True)
    return os.path.getsize(target)


# --- main -------------------------------------------------------------------

FULL_GAMES = ["worst", "typical", "worst-300", "worst-lower", "worst-lower-300", "typical-log", "typical-outbox"]
WITH_FLOOR = {"worst", "typical"}
LABELS = {
    "worst": "worst case",
    "typical": "typical game",
    "worst-300": "worst case, 300 other files",
    "worst-lower": "worst case, host files in lower case",
    "worst-lower-300": "worst case, lower case, 300 other files",
    "typical-log": "typical game, 1 GiB ZORVIK.LOG",
    "typical-outbox": "typical game, 30,000 messages in the outbox",
}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True, help="the CMake build directory (holds zorvik and bench/)")
    parser.add_argument("--rounds", type=int, default=200, help="samples of every process (default 200)")
    parser.add_argument("--quick", action="store_true", help="the typical game only, 3 rounds: checks, no figures")
    parser.add_argument("--work", default="/dev/shm" if os.path.isdir("/dev/shm") else None,
                        help="where the games go; a tmpfs (default /dev/shm)")
    parser.add_argument("--cpu", type=int, default=None,
                        help="run everything on this CPU (default: the last one; -1 for no pinning)")
    options = parser.parse_args()
    build_dir = os.path.abspath(options.build_dir)
    rounds = 3 if options.quick else options.rounds

    cpu = options.cpu if options.cpu is not None else max(os.sched_getaffinity(0))
    if cpu >= 0:
        os.sched_setaffinity(0, {cpu})

    work = tempfile.mkdtemp(prefix="zorvik-bench-", dir=options.work)
    try:
        bench = Bench(build_dir, work)
        names = ["typical"] if options.quick else FULL_GAMES
        for name in names:
            bench.prepare(name, name in WITH_FLOOR)
        return report(bench, names, rounds, cpu)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def report(bench: Bench, names: list[str], rounds: int, cpu: int) -> int:
    turn = bench.binary("zorvik")
    programs = [Program(name, [turn, "{game}"], name) for name in names]
    for name in names:
        if bench.games[name].floor_program:
            floor_program = bench.games[name].floor_program
            programs.append(Program(name + " floor", [floor_program, "{game}"], name))
            programs.append(Program(name + " floor -s", [floor_program, "-s", "{game}"], name))
    programs.append(Program("empty", [bench.binary("bench", "empty_program")], None))
    # zorvik and the empty program are linked alike; the "other" pair has the
    # C++ runtime linked the other way.
    runtime = bench.runtime
    other_runtime = "shared" if runtime == "static" else "static"
    other_turn = bench.binary("bench", "zorvik_other_runtime")
    other_empty = bench.binary("bench", "empty_program_other_runtime")
    has_other = bench.has("bench", "zorvik_other_runtime") and bench.has("bench", "empty_program_other_runtime")
    if has_other:
        programs.append(Program("typical other", [other_turn, "{game}"], "typical"))
        programs.append(Program("empty other", [other_empty], None))
        if bench.games["typical"].other_floor_program:
            programs.append(Program("typical floor other", [bench.games["typical"].other_floor_program, "{game}"],
                                    "typical"))
    samples = bench.measure(programs, rounds)

    print(f"Machine: {machine_text(bench.work)}")
    pinned = f", pinned to CPU {cpu}" if cpu >= 0 else ""
    print(f"{rounds} rounds{pinned}; a figure is the median of user + system time [quartiles]; "
          "a ratio is of medians (and in the first and second half of the rounds)")
    if filesystem_of(bench.work) != "tmpfs":
        print("warning: the games are not on a tmpfs; the figures include the disk")

    print("\nA turn against its floor")
    for name in names:
        game = bench.games[name]
        if not game.floor_program:
            continue
        label = f"{LABELS[name]} ({game.messages} messages)"
        print(f"  {label:48} turn {spread_text(samples[name])}   floor {spread_text(samples[name + ' floor'])}"
              f"   turn/floor {ratio_text(samples[name], samples[name + ' floor'])}")
        with_status = samples[name + " floor -s"]
        print(f"  {'  the floor with one fstat per open':48}      {spread_text(with_status)}"
              f"   against the floor {ratio_text(with_status, samples[name + ' floor'])}")

    comparisons = [("worst-lower", "worst"), ("worst-lower-300", "worst-300"), ("worst-lower-300", "worst"),
                   ("typical-log", "typical"), ("typical-outbox", "typical")]
    shown = [(a, b) for a, b in comparisons if a in samples and b in samples]
    if shown:
        print("\nA turn against the same turn on another form of the game")
        for a, b in shown:
            print(f"  {LABELS[a]:48} {spread_text(samples[a])}   against {LABELS[b]:28} "
                  f"{ratio_text(samples[a], samples[b])}")

    print(f"\nPeak memory (largest resident set, KiB; the C++ runtime {runtime} in both)")
    empty_peak = max(sample.peak_kib for sample in samples["empty"])
    for name in names:
        peak = max(sample.peak_kib for sample in samples[name])
        print(f"  {LABELS[name]:48} {peak:6d}   empty C++ program {empty_peak:6d}   difference {peak - empty_peak:6d}")

    if has_other:
        shared, static = ("", " other") if runtime == "shared" else (" other", "")
        print("\nStart-up: the program linked fully static (-static) or against the shared libraries"
              f" (zorvik is built {runtime})")
        for label, key in (("typical turn", "typical"), ("empty C++ program", "empty")):
            print(f"  {label:48} shared {spread_text(samples[key + shared])}   "
                  f"static {spread_text(samples[key + static])}   saved "
                  f"{median_ms(samples[key + shared]) - median_ms(samples[key + static]):.3f} ms")
        if "typical floor other" in samples:
            print(f"  {'typical turn, ' + other_runtime + ', against a ' + other_runtime + ' floor':48} "
                  f"{ratio_text(samples['typical other'], samples['typical floor other'])}")
        for label, path in ((runtime, turn), (other_runtime, other_turn)):
            stripped = stripped_size(path, bench.work)
            print(f"  zorvik, {label:8} {os.path.getsize(path):9d} bytes as built, {stripped} stripped")
        peaks = {label: max(sample.peak_kib for sample in samples[label])
                 for label in ("typical", "typical other", "empty", "empty other")}
        print(f"  peak memory, KiB: typical turn {runtime} {peaks['typical']}, {other_runtime} "
              f"{peaks['typical other']}; empty C++ program {runtime} {peaks['empty']}, {other_runtime} "
              f"{peaks['empty other']}")

    print("\nSystem calls of one turn through the program's file-system seam (each open also looks at what"
          " it opened), of the rules alone (no journal, no lock), and of the floor")
    for name in names:
        game = bench.games[name]
        for kind in ("turn", "rules"):
            calls = ", ".join(f"{count} {call}" for call, count in sorted(game.calls[kind].items()))
            print(f"  {name if kind == 'turn' else '':16} {kind + ':':7} {calls}")
        if game.floor_calls:
            floor_calls = ", ".join(f"{count} {call}" for call, count in game.floor_calls.items() if count)
            print(f"  {'':16} floor:  {floor_calls}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
