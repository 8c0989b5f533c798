"""The floor of a turn: the file traffic that the rules require, and nothing else.

From the record of a turn's system calls (written by trace_turn), this makes a
straight-line C program that repeats the turn's file traffic at its least:

- every open and close of a game file that the turn made, in the same order
  and with the same files open at the same time; an open is a plain
  open(O_RDWR | O_CREAT), as every open of the rules creates a missing file;
- per open, the bytes that the turn read there in at most one pread, and the
  bytes it wrote there in at most one pwrite, each covering all the bytes
  touched; only ranges further than MERGE_GAP apart stay separate calls, as
  when a new entry goes at the end of a 240 KB outbox index behind its count
  at byte 0: the count and the previous entry are read one after the other,
  because where the entry lies depends on the count;
- removals, renames and cuts, where the turn made them;
- nothing else: no status call, no directory listing, no failed open of a
  name that is not there as written, no lock, no sync, nothing on the journal
  ZORVIK.JNL, no rule logic; offsets and lengths are constants taken from the
  record.

Started with -s, the floor also makes one fstat after every open, as the
program's opens do: the difference shows what those calls cost.

The floor is thus what a program that knew the game in advance would have to
do to leave every file with the same size, and the same bytes at the places
the turn wrote (it writes whatever it read; the content does not change the
cost).
"""

from __future__ import annotations

import dataclasses
import os

MERGE_GAP = 4096
JOURNAL = {"ZORVIK.JNL", "ZORVIK.JN~"}
# Calls that are the program's own cost, never the rules' traffic.
NOT_TRAFFIC = {"list", "status", "syncDirectory", "lock", "unlock", "sync", "modificationTime", "currentDirectory"}
ENOENT = 2


@dataclasses.dataclass
class Call:
    operation: str
    descriptor: int
    path: str
    offset: int
    length: int
    result: int
    error: int
    detail: str


def read_trace(path: str) -> list[Call]:
    calls = []
    with open(path, encoding="utf-8", errors="surrogateescape") as trace:
        for line in trace:
            fields = line.rstrip("\n").split("\t")
            op, descriptor, name, offset, length, result, error = fields[:7]
            calls.append(Call(op, int(descriptor), name, int(offset), int(length), int(result), int(error),
                              fields[7] if len(fields) > 7 else ""))
    return calls


def is_journal(path: str) -> bool:
    return os.path.basename(path).upper() in JOURNAL


def merge(ranges: list[tuple[int, int, int]]) -> list[tuple[int, int, int]]:
    """(offset, end, first event) ranges, merged where they lie close together."""
    merged: list[list[int]] = []
    for offset, end, event in sorted(ranges):
        if merged and offset <= merged[-1][1] + MERGE_GAP:
            merged[-1][1] = max(merged[-1][1], end)
            merged[-1][2] = min(merged[-1][2], event)
        else:
            merged.append([offset, end, event])
    return [(offset, end, event) for offset, end, event in merged]


@dataclasses.dataclass
class OpenFile:
    path: str
    slot: int
    reads: list = dataclasses.field(default_factory=list)
    writes: list = dataclasses.field(default_factory=list)


@dataclasses.dataclass
class Floor:
    source: str
    calls: dict  # system calls of the floor by name


def c_string(text: str) -> str:
    escaped = text.replace("\\", "\\\\").replace('"', '\\"')
    return '"' + escaped + '"'


def floor_of(calls: list[Call], game_directory: str) -> Floor:
    prefix = game_directory if game_directory.endswith("/") else game_directory + "/"

    def path_of(path: str) -> str:
        if path.startswith(prefix):
            return f"inGame({c_string(path[len(prefix):])})"
        return c_string(path)

    # Statements in the turn's order: (kind of call, C text); a read or write
    # leaves a gap that gets its merged range once its file is closed.
    statements: list[tuple[str, str] | None] = []
    ranges_at: dict[int, tuple[str, str]] = {}
    open_files: dict[int, OpenFile] = {}
    free_slots: list[int] = []
    slot_count = 0
    largest = 1
    for call in calls:
        if call.operation in NOT_TRAFFIC or is_journal(call.path):
            continue
        if call.error != 0:
            if call.operation == "open" and call.error == ENOENT:
                continue  # a name looked for as written, before the look-up
            raise ValueError(f"the turn failed at {call.operation} {call.path} (errno {call.error}); "
                             "a floor is made from a completed turn")
        if call.operation == "open":
            if free_slots:
                slot = free_slots.pop()
            else:
                slot, slot_count = slot_count, slot_count + 1
            open_files[call.descriptor] = OpenFile(call.path, slot)
            statements.append(("open", f"openAs({slot}, {path_of(call.path)});"))
        elif call.operation in ("read", "write"):
            file = open_files[call.descriptor]
            if call.length > 0:
                ranges = file.reads if call.operation == "read" else file.writes
                ranges.append((call.offset, call.offset + call.length, len(statements)))
            statements.append(None)
        elif call.operation == "close":
            file = open_files.pop(call.descriptor)
            for direction, ranges in (("read", file.reads), ("write", file.writes)):
                for offset, end, first in merge(ranges):
                    largest = max(largest, end - offset)
                    ranges_at[first] = ("p" + direction, f"{direction}At({file.slot}, {end - offset}, {offset});")
            free_slots.append(file.slot)
            free_slots.sort(reverse=True)
            statements.append(("close", f"closeSlot({file.slot});"))
        elif call.operation == "truncate":
            statements.append(("other", f"cutTo({open_files[call.descriptor].slot}, {call.offset});"))
        elif call.operation == "remove":
            statements.append(("other", f"removeFile({path_of(call.path)});"))
        elif call.operation == "rename":
            statements.append(("other", f"renameFile({path_of(call.path)}, {path_of(call.detail)});"))
        else:
            raise ValueError(f"unknown call in the trace: {call.operation}")
    if open_files:
        raise ValueError("the trace ends with files open")

    body = []
    counts = {"open": 0, "pread": 0, "pwrite": 0, "close": 0, "other": 0}
    for index, statement in enumerate(statements):
        for emitted in (statement, ranges_at.get(index)):
            if emitted is not None:
                counts[emitted[0]] += 1
                body.append(emitted[1])
    source = FLOOR_TEMPLATE.format(buffer=largest, slots=max(slot_count, 1), paths=2 * 4096,
                                   body="\n  ".join(body))
    return Floor(source, counts)


FLOOR_TEMPLATE = """\
/* The file traffic of one turn at its floor, made by bench/floor.py from the
   record of the turn's system calls. Usage: floor [-s] GAME_DIRECTORY
   -s: also look at every file opened (fstat), to show what that costs. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned char buffer[{buffer}];
static char gamePath[{paths}], secondPath[{paths}];
static size_t prefix;
static int fd[{slots}];
static int inSecond;
static int withStatus;

static void fail(const char *what) {{ perror(what); exit(1); }}

/* The game directory's file name; two may be in use at once (a rename). */
static const char *inGame(const char *name) {{
  char *path = (inSecond ^= 1) ? secondPath : gamePath;
  if (path != gamePath) memcpy(path, gamePath, prefix);
  if (prefix + strlen(name) >= sizeof gamePath) fail(name);
  strcpy(path + prefix, name);
  return path;
}}

static void openAs(int slot, const char *path) {{
  fd[slot] = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd[slot] < 0) fail(path);
  if (withStatus) {{
    struct stat status;
    if (fstat(fd[slot], &status) != 0) fail(path);
  }}
}}

static void readAt(int slot, size_t count, off_t offset) {{
  if (pread(fd[slot], buffer, count, offset) < 0) fail("pread");
}}

static void writeAt(int slot, size_t count, off_t offset) {{
  if (pwrite(fd[slot], buffer, count, offset) != (ssize_t)count) fail("pwrite");
}}

static void cutTo(int slot, off_t size) {{
  if (ftruncate(fd[slot], size) != 0) fail("ftruncate");
}}

static void closeSlot(int slot) {{
  if (close(fd[slot]) != 0) fail("close");
}}

static void removeFile(const char *path) {{
  if (unlink(path) != 0) fail(path);
}}

static void renameFile(const char *from, const char *to) {{
  if (rename(from, to) != 0) fail(from);
}}

int main(int argc, char **argv) {{
  withStatus = argc == 3 && strcmp(argv[1], "-s") == 0;
  if (argc != 2 + withStatus) {{
    fputs("usage: floor [-s] GAME_DIRECTORY\\n", stderr);
    return 2;
  }}
  const char *directory = argv[argc - 1];
  prefix = strlen(directory);
  if (prefix + 2 >= sizeof gamePath) fail(directory);
  memcpy(gamePath, directory, prefix);
  if (prefix == 0 || gamePath[prefix - 1] != '/') gamePath[prefix++] = '/';

  {body}
  return 0;
}}
"""
