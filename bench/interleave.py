#!/usr/bin/env python3
"""Times commands alternating run by run, the order flipped every round, and prints the median of
each: on a shared machine, timing all runs of one command and then all of the other lets the
machine drift between the batches.

Usage: interleave.py ROUNDS -- COMMAND... [-- COMMAND...]..."""
import statistics
import subprocess
import sys
import time

rounds = int(sys.argv[1])
commands, current = [], None
for word in sys.argv[2:]:
    if word == "--":
        current = []
        commands.append(current)
    else:
        current.append(word)
times = [[] for _ in commands]
for i in range(rounds):
    order = range(len(commands)) if i % 2 == 0 else reversed(range(len(commands)))
    for k in order:
        start = time.perf_counter()
        subprocess.run(commands[k], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[k].append(time.perf_counter() - start)
for command, t in zip(commands, times):
    print("%8.3f ms median  %s" % (statistics.median(t) * 1000, " ".join(command)))
