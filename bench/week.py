#!/usr/bin/env python3
"""A simulated week of jumps on the benchmark home tree: how often one or two words land where the
user means, with siblings visited as often as the destinations, half the moves by a plain cd.

Usage: week.py [--no-memory] Z_SUBPRG HOME STATE [SEED]

HOME is the home tree of gen_trees.py; STATE a folder for the memory (emptied first). Thirty
destinations are drawn from the tree (each with a last name of 4 letters or more, none hidden),
and for each a sibling: a directory whose last name starts as the destination's does, else one
beside it. The user's words for a destination are the first 5 letters of the longest part of its
last name (one word; no two destinations share it), then the first 3 of its parent's longest part
and those (two words). Each day, every sibling is entered with a
plain cd (`z_subprg --memory add`, as the shell's hook records it), and every destination is
reached once: on alternate days half of them by a plain cd, the others by a jump from the home
directory with one word, then two; a jump that lands elsewhere is corrected at once with a cd.
Day one starts with nothing remembered. Prints, for each day, the jumps that landed with one word
and with one or two words. --no-memory: the same week with DIRHOP_MEMORY=0, the live search
alone.
"""
import os
import random
import shutil
import subprocess
import sys

args = sys.argv[1:]
memory = "--no-memory" not in args
args = [a for a in args if a != "--no-memory"]
z, home, state = args[0], os.path.realpath(args[1]), args[2]
seed = int(args[3]) if len(args) > 3 else 7
rng = random.Random(seed)

shutil.rmtree(state, ignore_errors=True)
os.makedirs(state, mode=0o700)
os.chmod(state, 0o700)
env = dict(os.environ, DIRHOP_MEMORY="1" if memory else "0", DIRHOP_INTERACTIVE="1", DIRHOP_OUTPUT="path",
           DIRHOP_GLOBSTAR="1", DIRHOP_DRIVE_H=home, DIRHOP_DRIVE_C="/", XDG_STATE_HOME=state,
           DIRHOP_QUIET="1")

dirs = []
for root, subdirs, _ in os.walk(home):
    subdirs[:] = [d for d in subdirs if not d.startswith(".") and d != "node_modules"]
    for d in subdirs:
        dirs.append(os.path.join(root, d))
dirs.sort()


def letters(name):
    return "".join(c for c in name.lower() if c.isalnum())


def longest_part(name):
    """The longest run of letters and digits of a name, lower-cased: the word a person types."""
    parts = "".join(c if c.isalnum() else " " for c in name.lower()).split()
    return max(parts, key=len) if parts else ""


by_start = {}
for d in dirs:
    by_start.setdefault(longest_part(os.path.basename(d))[:4], []).append(d)

candidates = [d for d in dirs
              if len(longest_part(os.path.basename(d))) >= 4 and d.count("/") - home.count("/") >= 2]
rng.shuffle(candidates)
destinations, typed = [], set()
for d in candidates:
    word = longest_part(os.path.basename(d))[:5]
    if word in typed:  # a person means one place by one word
        continue
    typed.add(word)
    destinations.append(d)
    if len(destinations) == 30:
        break
siblings = []
for d in destinations:
    alike = [o for o in by_start[longest_part(os.path.basename(d))[:4]] if o != d]
    beside = [o for o in dirs if os.path.dirname(o) == os.path.dirname(d) and o != d]
    pool = alike or beside
    if pool:
        siblings.append(rng.choice(pool))


def words(d):
    last = longest_part(os.path.basename(d))[:5]
    parent = longest_part(os.path.basename(os.path.dirname(d)))[:3]
    return [[last], [parent, last] if parent else [last]]


def jump(ws):
    r = subprocess.run([z, "h:", "c:", *ws], cwd=home, env=env, capture_output=True, text=True)
    return r.stdout.rstrip("/") if r.returncode == 0 else ""


def cd(d):
    if memory:
        subprocess.run([z, "--memory", "add", d], env=env, check=True)


print(f"home: {len(dirs)} directories (none hidden); {len(destinations)} destinations, "
      f"{len(siblings)} siblings")
print("| day | jumps | one word | one or two words |")
print("|---|---|---|---|")
for day in range(1, 8):
    for s in siblings:
        cd(s)
    one = two = jumps = 0
    for i, d in enumerate(destinations):
        if day > 1 and (i + day) % 2 == 0:
            cd(d)  # a plain cd
            continue
        jumps += 1
        first, second = words(d)
        landed = jump(first)
        if landed == d:
            one += 1
            two += 1
            continue
        if landed:
            cd(d)  # corrected at once
        landed = jump(second)
        if landed == d:
            two += 1
        elif landed:
            cd(d)
    print(f"| {day} | {jumps} | {one} | {two} |")
