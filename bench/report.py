#!/usr/bin/env python3
"""Prints the benchmark table (Markdown) from the results folder that bench/run fills.

Each ratio is the median time of z_subprg divided by the median time of the other command, both
from the same hyperfine invocation; a target over several typical hops uses the median of their
ratios."""
import json
import os
import platform
import statistics
import sys

out, commit = sys.argv[1], sys.argv[2]


def read(name, default=""):
    path = os.path.join(out, name)
    return open(path).read().strip() if os.path.exists(path) else default


def ms(result):
    t = [x * 1000 for x in result["times"]]
    return "%.2f [%.2f–%.2f] ×%d" % (statistics.median(t), min(t), max(t), len(t))


def median(result):
    return statistics.median(result["times"])


def rss(value):
    return "%s" % value if value else "–"


scenarios = read("scenarios").split()
rows, ratios, targets = [], [], []
typical_floor, typical_lookup = [], []
stat_ok = True
stat_notes = []
for name in scenarios:
    kind = read(name + ".kind")
    results = json.load(open(os.path.join(out, name + ".json")))["results"]
    cmds = read(name + ".cmds").splitlines()
    listings = len(read(name + ".list").splitlines())
    counts = dict(zip(*[iter(read(name + ".count").split())] * 2))
    lookups = int(counts.get("lookups", "0"))
    entry_stats = int(read(name + ".entrystats", "0") or 0)
    rsses = [read("%s.rss.%d" % (name, i)) for i in range(len(cmds))]
    answer = read(name + ".answer") or "(not found)"
    if kind == "all":
        paths = [p for p in answer.split("\0") if p]
        answer = "%d paths, the first %s" % (len(paths), paths[0] if paths else "(none)")
    times = [ms(r) for r in results]
    lookup = times[3] if len(times) > 3 else "–"
    rows.append("| %s | %s | %d | %s | %s | %s | %s | %s | %s | %s | %s |" % (
        name, " ".join(cmds[0].split()[1:]), listings, times[0], times[1], times[2], lookup,
        rss(rsses[0]), rss(rsses[1]), rss(rsses[2]), rss(rsses[3]) if len(rsses) > 3 else "–"))
    z = median(results[0])
    r_floor = z / median(results[1])
    r_find = z / median(results[2])
    r_lookup = z / median(results[3]) if len(results) > 3 else None
    ratios.append("| %s | %d | %.2f | %.3f | %s | %s |" % (
        name, listings, r_floor, r_find, "%.3f" % r_lookup if r_lookup else "–", answer))
    # Links and entries of unknown type are looked at only when their name is admitted.
    if entry_stats > lookups:
        stat_ok = False
    stat_notes.append("%s %d/%d" % (name, entry_stats, lookups))
    if kind == "typical":
        typical_floor.append(r_floor)
        typical_lookup.append(r_lookup)
        if listings > 200:
            stat_notes.append("(%s lists %d > 200 directories: not a typical hop)" % (name, listings))
    elif kind == "budget":
        targets.append(("Budget-exhausting run (%d listings) vs floor" % listings, "%.2f×" % r_floor,
                        "≤ 1.15×", r_floor <= 1.15))
        peak = int(rsses[0]) if rsses[0] else 0
        targets.append(("Peak resident memory of that run", "%.2f MB" % (peak / 1024), "≤ 4 MB",
                        0 < peak <= 4096))
    elif kind == "all":
        found = read(name + ".answer").count("\0")
        targets.append(("Every match, `%s` (%d listings, %d paths), vs floor" % (
            " ".join(cmds[0].split()[1:]), listings, found), "%.2f×" % r_floor,
                        "≤ 1.3×", r_floor <= 1.3))
    elif kind == "span":
        targets.append(("`**` spanning levels, `%s` (%d listings), vs floor" % (
            " ".join(cmds[0].split()[1:]), listings), "%.2f×" % r_floor, "≤ 1.2×", r_floor <= 1.2))
        if not read(name + ".answer"):  # nothing found: the whole budget
            peak = int(rsses[0]) if rsses[0] else 0
            targets.append(("Peak resident memory of `%s`" % " ".join(cmds[0].split()[1:]),
                            "%.2f MB" % (peak / 1024), "≤ 4 MB", 0 < peak <= 4096))
    elif kind == "anydepth":
        targets.append(("Words at any depth after a miss, `%s` (%d listings), vs floor" % (
            " ".join(cmds[0].split()[1:]), listings), "%.2f×" % r_floor, "≤ 1.3×", r_floor <= 1.3))
    elif kind == "big":
        targets.append(("100,000 subdirectories, `%s` (%d listings), vs floor" % (
            " ".join(cmds[0].split()[1:]), listings), "%.2f×" % r_floor,
                        "≤ 1.5×", r_floor <= 1.5))

head = []
if typical_floor:
    m = statistics.median(typical_floor)
    head.append(("Typical hop vs floor (median of %d hops)" % len(typical_floor), "%.2f×" % m,
                 "≤ 1.3×", m <= 1.3))
    measured = [r for r in typical_lookup if r is not None]
    m = statistics.median(measured) if measured else None
    if m is None:
        head.append(("Typical hop vs `zoxide query`", "not measured: the tool is absent", "≤ 0.5×",
                     None))
    else:
        head.append(("Typical hop vs `zoxide query` (median of %d hops)" % len(typical_lookup),
                     "%.3f×" % m, "≤ 0.5×", m <= 0.5))
targets = head + targets
targets.append(("No `stat` on an entry of known type (entry lookups / link-or-unknown entries)",
                ", ".join(stat_notes), "at most", stat_ok))

print("## Results: commit %s, %d cores (`nproc`), %s %s" % (
    commit, os.cpu_count(), platform.system(), platform.release()))
print()
print("### Targets")
print()
print("| target | measured | limit | met |")
print("|---|---|---|---|")
for what, figure, limit, ok in targets:
    met = "–" if ok is None else "yes" if ok else "**no**"
    print("| %s | %s | %s | %s |" % (what, figure, limit, met))
print()
print("### Whole-process time, ms: median [min–max] ×runs (hyperfine), peak RSS in KB (`/usr/bin/time -v`)")
print()
print("| scenario | arguments | listings | z_subprg | floor | find | zoxide query | RSS z_subprg | RSS floor | RSS find | RSS zoxide |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
for r in rows:
    print(r)
print()
print("### Ratios: median time of z_subprg / median time of the other command")
print()
print("| scenario | listings | ÷ floor | ÷ find | ÷ zoxide query | answer |")
print("|---|---|---|---|---|---|")
for r in ratios:
    print(r)

micro = os.path.join(out, "micro.json")
try:
    data = json.load(open(micro)) if os.path.exists(micro) else None
except ValueError:  # a filter that matched nothing leaves an empty file
    data = None
if data:
    print()
    print("### Micro-benchmarks (Google Benchmark, real time per iteration)")
    print()
    print("| benchmark | time | iterations | counters |")
    print("|---|---|---|---|")
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            print("| %s | skipped: %s | | |" % (b["name"], b.get("error_message", "")))
            continue
        counters = ", ".join("%s %.0f" % (k, b[k]) for k in ("admitted", "directories", "entries")
                             if k in b)
        if "items_per_second" in b:
            counters += (", " if counters else "") + "%.1f M names/s" % (b["items_per_second"] / 1e6)
        print("| %s | %.3f %s | %d | %s |" % (b["name"], b["real_time"], b["time_unit"],
                                              b["iterations"], counters))

extra = read("readahead.md")
if extra:
    print()
    print(extra)
