#!/usr/bin/env python3
"""Times commands alternating run by run, the order flipped every round, and prints the median of
each: on a shared machine, timing all runs of one command and then all of the other lets the
machine drift between the batches.

Usage: interleave.py [--cold] [--md] ROUNDS -- [NAME=VALUE...] COMMAND... [-- ...]...

Leading NAME=VALUE words set the command's environment, as env would, without starting env: a
cold run would otherwise also time loading env and its libraries from the disk.

--cold  drops the page cache (sync, then 3 into /proc/sys/vm/drop_caches) before every run, so
        each run reads the tree from the disk; exits with 77 and a note when that is not
        permitted (not root, or a container).
--md    prints a Markdown table: median, min-max and runs of each command, and the first
        command's median divided by each one's."""
import os
import statistics
import subprocess
import sys
import time

args = sys.argv[1:]
cold = "--cold" in args
markdown = "--md" in args
args = [a for a in args if a not in ("--cold", "--md")]
rounds = int(args[0])
commands, current = [], None
for word in args[1:]:
    if word == "--":
        current = []
        commands.append(current)
    else:
        current.append(word)


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


if cold:
    try:
        drop_caches()
    except OSError as e:
        print("interleave.py: cannot drop the page cache (%s): cold mode skipped" % e,
              file=sys.stderr)
        sys.exit(77)

environments = []
for command in commands:
    env = dict(os.environ)
    while command and "=" in command[0] and not command[0].startswith("="):
        name, value = command.pop(0).split("=", 1)
        env[name] = value
    environments.append(env)
labels = [" ".join(c) for c in commands]
for k, env in enumerate(environments):
    changed = ["%s=%s" % (n, v) for n, v in env.items() if os.environ.get(n) != v]
    if changed:
        labels[k] = " ".join(changed) + " " + labels[k]

times = [[] for _ in commands]
statuses = [[] for _ in commands]
for i in range(rounds):
    order = range(len(commands)) if i % 2 == 0 else reversed(range(len(commands)))
    for k in order:
        if cold:
            drop_caches()
        start = time.perf_counter()
        done = subprocess.run(commands[k], env=environments[k], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        times[k].append(time.perf_counter() - start)
        statuses[k].append(done.returncode)

# A run that ended otherwise than most runs of its command (a start that failed, a crash) did not
# do the work the others did: it is left out of the figures, and said.
for k, (t, st) in enumerate(zip(times, statuses)):
    usual = statistics.mode(st)
    odd = [i for i, s in enumerate(st) if s != usual]
    if odd:
        print("interleave.py: %d of %d runs of `%s` ended with another status than %d (%s) and "
              "are left out" % (len(odd), len(st), labels[k], usual,
                                ", ".join(str(st[i]) for i in odd)), file=sys.stderr)
        times[k] = [x for i, x in enumerate(t) if st[i] == usual]

if not markdown:
    for label, t in zip(labels, times):
        print("%8.3f ms median  %s" % (statistics.median(t) * 1000, label))
    sys.exit(0)
first = statistics.median(times[0])
print("| command | median ms | min–max ms | runs | first ÷ this |")
print("|---|---|---|---|---|")
for label, t in zip(labels, times):
    m = statistics.median(t)
    print("| `%s` | %.2f | %.2f–%.2f | %d | %.2f |" % (
        label, m * 1000, min(t) * 1000, max(t) * 1000, len(t), first / m))
